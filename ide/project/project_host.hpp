#pragma once
// What a project asks of the window that holds it (the main window). Every call has a default
// that does nothing, so tests and tools can hold a project without windows.

#include <QString>
#include <QStringList>

#include <optional>

namespace tarn::project {

class ProjectHost {
 public:
  virtual ~ProjectHost() = default;

  // Closes the editor windows that show one of the paths, after asking about each modified one;
  // false when the user cancelled at one of them: then every window stays open.
  virtual bool closeProjectEditors(const QStringList& paths) {
    (void)paths;
    return true;
  }
  // A message with the button OK; kind is a MsgDlgType (mtWarning, mtError, ...).
  virtual void showProjectMessage(const QString& text, int kind) {
    (void)text;
    (void)kind;
  }
  // The name, the state or the file list changed: the project tree shows them again.
  virtual void projectChanged() {}
  // A project file was written or opened: the recent-project list takes it.
  virtual void addRecentProject(const QString& path) { (void)path; }
  // Opens a source file of a project just loaded in an editor window.
  virtual void openProjectSource(const QString& path) { (void)path; }
  // An editor window that shows old_path now shows new_path (after a rename on disk).
  virtual void projectFileRenamed(const QString& old_path, const QString& new_path) {
    (void)old_path;
    (void)new_path;
  }
  // The file of a new project: the save dialog, suggesting name + ".tprj". None: cancelled.
  virtual std::optional<QString> chooseNewProjectFile(const QString& suggested) {
    (void)suggested;
    return std::nullopt;
  }
  // Presets of a new project (options window: "NewPrjOptions", "NewPrjCPU").
  virtual int newProjectOptions() { return 0; }
  virtual int newProjectCpu() { return 1; }
  // The program folder, whose "Libraries" holds the libraries named without a folder.
  virtual QString programFolder() { return {}; }

  // The debugger's part in the project's life.
  virtual void loadSymbolFile(const QString& path) { (void)path; }
  virtual void closeArrayWindows() {}
  virtual void clearBreakpoints() {}
  virtual void clearDebugInfo() {}
};

}  // namespace tarn::project
