#pragma once
// The main window's project side: the project menu and its actions, the project tree in the
// left panel, the project dialogs and the to-do window. It serves the project (tarn_project) as
// its host: editors, messages, file dialogs and the debugger's part in a project's life.
//
// The main window makes one in its constructor; the project state itself is TMainForm::project.

#include "project_host.hpp"

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class TLibraryForm;
class TMainForm;
class TNewProjForm;
class TPrjOptForm;
class TTodoForm;

namespace tarn::project {
class Project;
class ProjectTree;
}  // namespace tarn::project

class ProjectMenu : public QObject, public tarn::project::ProjectHost {
  Q_OBJECT

 public:
  explicit ProjectMenu(TMainForm* form);
  ~ProjectMenu() override;

  // --- the project's life, as the main window's callers see it
  void LoadProject(const QString& path);
  bool CloseProject();
  // Before the main window closes: saves a modified project; when that fails, asks whether to
  // close without it. False keeps the window open.
  bool closeQuery();
  void NewProject(const QString& name);

  // --- the actions
  void NewProj1Execute();
  void OpenPrj1Execute();
  void SavePrj1Execute();
  void SaveAsPrj1Execute();
  void ClosePrj1Execute();
  void Todo1Execute();
  void AddPrj1Execute();
  void AddNewPrj1Execute();
  void DelPrj1Execute();
  void Rename1Execute();
  void PrjRename1Execute();
  void MoveUp1Execute() { MoveProjectFile(true); }
  void MoveDown1Execute() { MoveProjectFile(false); }
  void OptionsPrj1Execute();
  // The tree's events.
  void ProjTreeViewDblClick(int index);
  void ProjTreeViewEdited(int index, const QString& text);
  void MoveProjectFile(bool up);
  void FilesDropped(const QStringList& paths);
  // Enables the actions by the project state.
  void UpdateActions();

  // The full path of the selected file node (empty for the root or none).
  QString selectedProjectFile() const;

  // --- ProjectHost
  bool closeProjectEditors(const QStringList& paths) override;
  void showProjectMessage(const QString& text, int kind) override;
  void projectChanged() override;
  void addRecentProject(const QString& path) override;
  void openProjectSource(const QString& path) override;
  void projectFileRenamed(const QString& old_path, const QString& new_path) override;
  std::optional<QString> chooseNewProjectFile(const QString& suggested) override;
  int newProjectOptions() override;
  int newProjectCpu() override;
  QString programFolder() override;
  void loadSymbolFile(const QString& path) override;
  void closeArrayWindows() override;
  void clearBreakpoints() override;
  void clearDebugInfo() override;

  tarn::project::ProjectTree* tree() const { return tree_; }
  TNewProjForm* newProjForm() const { return new_proj_form_; }
  TPrjOptForm* prjOptForm() const { return prj_opt_form_; }
  TLibraryForm* libraryForm() const { return library_form_; }
  TTodoForm* todoForm() const { return todo_form_; }
  QMenu* menu() const { return menu_; }

  QAction* NewProj1 = nullptr;
  QAction* OpenPrj1 = nullptr;
  QAction* SavePrj1 = nullptr;
  QAction* SaveAsPrj1 = nullptr;
  QAction* ClosePrj1 = nullptr;
  QAction* Todo1 = nullptr;
  QAction* AddPrj1 = nullptr;
  QAction* AddNewPrj1 = nullptr;
  QAction* DelPrj1 = nullptr;
  QAction* Rename1 = nullptr;
  QAction* PrjRename1 = nullptr;
  QAction* MoveUp1 = nullptr;
  QAction* MoveDown1 = nullptr;
  QAction* OptionsPrj1 = nullptr;

 private:
  void buildActions();
  void retranslate();
  void showContextMenu(int index, const QPoint& pos);
  // The save dialog for a project file; an existing file other than the project's own is taken
  // only after the user agreed to write over it. Empty when cancelled.
  QString chooseProjectFile(const QString& suggested);
  // Runs `then` at once, or after the running build has ended.
  void whenNoBuild(std::function<void()> then);
  tarn::project::Project& project() const;

  TMainForm* form_;
  tarn::project::ProjectTree* tree_ = nullptr;
  QMenu* menu_ = nullptr;
  QMenu* root_menu_ = nullptr;  // dxBarPopupMenu1
  QMenu* file_menu_ = nullptr;  // dxBarPopupMenu2
  TNewProjForm* new_proj_form_ = nullptr;
  TPrjOptForm* prj_opt_form_ = nullptr;
  TLibraryForm* library_form_ = nullptr;
  TTodoForm* todo_form_ = nullptr;
};
