/*
 * Drives the project from the main window: menu actions, tree events and dialogs end up as calls
 * on TMainForm::project, and the project calls back through the ProjectHost overrides for editors,
 * messages and the debugger. After a change projectChanged redraws the tree and sets the actions'
 * enabled state from the project. Opening, creating or closing a project from the menu goes
 * through whenNoBuild, so it can happen later than the click. The project's prj_state is shared by
 * several handlers: 1 is set after a save, 2 after an options change.
 */
#include "main_form_project.hpp"

#include "active_language.hpp"
#include "build_controller.hpp"
#include "cut_off_save_offer.hpp"
#include "file_dialogs.hpp"
#include "lang_table.hpp"
#include "library_form.hpp"
#include "main_form.hpp"
#include "main_form_debug.hpp"
#include "message_box.hpp"
#include "new_project_form.hpp"
#include "project.hpp"
#include "project_options_form.hpp"
#include "project_paths.hpp"
#include "project_texts.hpp"
#include "project_tree.hpp"
#include "regular_file_reader.hpp"
#include "tmdi_child.hpp"
#include "todo_form.hpp"

#include <QAction>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

using tarn::project::kAdded;
using tarn::project::kRootNode;
using tarn::project::Project;
using tarn::project::ProjectText;
using tarn::project::ProjectTree;

namespace {

// Keys in the main window's storage, read by newProjectOptions and newProjectCpu.
const QString kNewPrjOptions = QStringLiteral("\\MainForm.rsMainPropSaver\\NewPrjOptions");
const QString kNewPrjCpu = QStringLiteral("\\MainForm.rsMainPropSaver\\NewPrjCPU");

}  // namespace

ProjectMenu::ProjectMenu(TMainForm* form) : QObject(form), form_(form) {
  Project& p = project();
  // The host and the settings store are set first, because the dialogs below are built from
  // p.settings_store.
  p.setHost(this);
  p.settings_store = &form_->rsMainStorage.storage();
  tree_ = new ProjectTree(form_->ProjTreeView, p, this);
  connect(tree_, &ProjectTree::fileActivated, this, &ProjectMenu::ProjTreeViewDblClick);
  connect(tree_, &ProjectTree::nodeEdited, this, &ProjectMenu::ProjTreeViewEdited);
  connect(tree_, &ProjectTree::moveRequested, this, &ProjectMenu::MoveProjectFile);
  connect(tree_, &ProjectTree::filesDropped, this, &ProjectMenu::FilesDropped);
  connect(tree_, &ProjectTree::contextMenuRequested, this, &ProjectMenu::showContextMenu);

  // The library dialog comes before the project options dialog, which takes a pointer to it. It
  // starts on the settings store; NewProject later points it at the project's own storage.
  library_form_ = new TLibraryForm(p.settings_store, form_->program_folder, form_);
  new_proj_form_ = new TNewProjForm(form_);
  prj_opt_form_ = new TPrjOptForm(&p.rsProjStorage, library_form_, form_);
  prj_opt_form_->libraries_changed = [this] {
    project().MarkModified();
    projectChanged();
  };
  todo_form_ = new TTodoForm(
      p.todo_items, p.settings_store, [this] { project().TodoListEdited(); }, form_);

  buildActions();
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          &ProjectMenu::retranslate);
  retranslate();
  UpdateActions();
}

// The dialogs go in reverse order of creation, so the options dialog is gone before the library
// dialog it points to, and the to-do window is gone before the host is taken off the project.
ProjectMenu::~ProjectMenu() {
  delete todo_form_;
  delete prj_opt_form_;
  delete new_proj_form_;
  delete library_form_;
  project().setHost(nullptr);
}

Project& ProjectMenu::project() const {
  return form_->project;
}

void ProjectMenu::buildActions() {
  // Creates one action and connects it to a member function. The object name lets other code find
  // the action with findChild, the way showContextMenu finds actions it does not own. The slots
  // take no argument; Qt drops the checked flag of triggered.
  auto make = [this](const char* name, auto slot) {
    auto* action = new QAction(form_);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  NewProj1 = make("NewProj1", &ProjectMenu::NewProj1Execute);
  OpenPrj1 = make("OpenPrj1", &ProjectMenu::OpenPrj1Execute);
  SavePrj1 = make("SavePrj1", &ProjectMenu::SavePrj1Execute);
  SaveAsPrj1 = make("SaveAsPrj1", &ProjectMenu::SaveAsPrj1Execute);
  ClosePrj1 = make("ClosePrj1", &ProjectMenu::ClosePrj1Execute);
  Todo1 = make("Todo1", &ProjectMenu::Todo1Execute);
  AddPrj1 = make("AddPrj1", &ProjectMenu::AddPrj1Execute);
  AddNewPrj1 = make("AddNewPrj1", &ProjectMenu::AddNewPrj1Execute);
  DelPrj1 = make("DelPrj1", &ProjectMenu::DelPrj1Execute);
  Rename1 = make("Rename1", &ProjectMenu::Rename1Execute);
  PrjRename1 = make("PrjRename1", &ProjectMenu::PrjRename1Execute);
  MoveUp1 = make("MoveUp1", &ProjectMenu::MoveUp1Execute);
  MoveDown1 = make("MoveDown1", &ProjectMenu::MoveDown1Execute);
  OptionsPrj1 = make("OptionsPrj1", &ProjectMenu::OptionsPrj1Execute);

  menu_ = new QMenu(form_);
  menu_->setObjectName(QStringLiteral("ProjectMenu"));
  menu_->addActions({NewProj1, OpenPrj1, SavePrj1, SaveAsPrj1, ClosePrj1});
  menu_->addSeparator();
  menu_->addActions({AddPrj1, AddNewPrj1, OptionsPrj1});
  menu_->addSeparator();
  menu_->addAction(Todo1);
  // After the File menu.
  const QList<QAction*> bar = form_->menuBar()->actions();
  // Inserting before the second entry puts the menu right after the first. With one menu or none
  // the null action makes insertMenu append.
  form_->menuBar()->insertMenu(bar.size() > 1 ? bar.at(1) : nullptr, menu_);
  connect(menu_, &QMenu::aboutToShow, this, &ProjectMenu::UpdateActions);

  // Both context menus stay empty here; showContextMenu fills them each time one is opened.
  root_menu_ = new QMenu(form_);
  root_menu_->setObjectName(QStringLiteral("dxBarPopupMenu1"));
  file_menu_ = new QMenu(form_);
  file_menu_->setObjectName(QStringLiteral("dxBarPopupMenu2"));
}

void ProjectMenu::retranslate() {
  struct Caption {
    QAction* action;
    const char* german;
    const char* english;
  };
  const Caption captions[] = {
      {NewProj1, "Neues Projekt...", "New Project..."},
      {OpenPrj1, "Projekt öffnen...", "Open Project..."},
      {SavePrj1, "Projekt speichern", "Save Project"},
      {SaveAsPrj1, "Projekt speichern unter...", "Save Project As..."},
      {ClosePrj1, "Projekt schließen", "Close Project"},
      {Todo1, "To Do Liste", "To Do List"},
      {AddPrj1, "Datei Hinzufügen", "Add File"},
      {AddNewPrj1, "Datei Neu hinzufügen", "Add New File"},
      {DelPrj1, "Entfernen", "Remove"},
      {Rename1, "Umbenennen", "Rename"},
      {PrjRename1, "Umbenennen", "Rename"},
      {MoveUp1, "Nach Oben", "Move Up"},
      {MoveDown1, "Nach unten", "Move Down"},
      {OptionsPrj1, "Optionen", "Options"},
  };
  for (const Caption& c : captions) c.action->setText(LangPick(c.german, c.english));
  menu_->setTitle(LangPick("&Projekt", "&Project"));
}

void ProjectMenu::UpdateActions() {
  const bool open = project().isOpen();
  // New, Open and the to-do action are left out because they do not depend on an open project.
  for (QAction* a :
       {SavePrj1, SaveAsPrj1, ClosePrj1, AddPrj1, AddNewPrj1, DelPrj1, OptionsPrj1, PrjRename1})
    a->setEnabled(open);
  todo_form_->setProjectOpen(open);
  // Compile follows the project state and stays off while a build runs; the debugger's
  // actions need an open project too.
  if (form_->build_controller) form_->build_controller->updateActions();
  if (form_->debug_controller) form_->debug_controller->updateActions();
}

// `then` may run long after this call has returned, so callers capture paths and names by value,
// not by reference.
void ProjectMenu::whenNoBuild(std::function<void()> then) {
  if (form_->build_controller)
    form_->build_controller->afterBuild(std::move(then));
  else
    then();
}

QString ProjectMenu::selectedProjectFile() const {
  const int index = tree_->selectedIndex();
  // The root and "no selection" have negative indexes, and the upper bound catches an index beyond
  // the current file list.
  return index >= 0 && index < project().prj_files.size() ? project().prj_files[index] : QString();
}

// ---- lifecycle

void ProjectMenu::LoadProject(const QString& path) {
  // A file that is not there is told by name, the open project stays, and the recent list lets
  // it go.
  if (const tarn::storage::RegularFileRead regular = tarn::storage::checkRegularFile(path);
      !regular.ok) {
    // A named pipe, a device or a folder is named for what it is; it is never read.
    ShowMessageBox(regular.missing ? ProjectText("IDS_148").replace(QLatin1String("%s"), path)
                                   : regular.reason,
                   mtError, mbOK);
    // The entry is removed under WholePath(path), not under the path as it was passed in.
    form_->dxBarMRUListItem2.remove(WholePath(path));
    form_->rebuildRecentMenus();
    return;
  }
  // A running build keeps its project until it has ended.
  whenNoBuild([this, path] {
    // Comes before the load, so the project is read only after the offer has been dealt with.
    OfferCutOffSave(path);
    project().LoadProject(path);
    addRecentProject(path);
    todo_form_->reload();
    UpdateActions();
  });
}

// The to-do list and the actions are refreshed whether or not the project closed; the result tells
// the caller which it was.
bool ProjectMenu::CloseProject() {
  const bool closed = project().CloseProject();
  todo_form_->reload();
  UpdateActions();
  return closed;
}

bool ProjectMenu::closeQuery() {
  if (project().SaveProjectIfModified()) return true;
  if (ShowMessageBox(ProjectText("PRJ_CLOSE_UNSAVED"), mtWarning, mbYes | mbNo) != mrYes)
    return false;
  // 1 is also the state a successful save sets, so the dropped changes no longer count as unsaved.
  project().prj_state = 1;  // the user let the changes go
  return true;
}

void ProjectMenu::NewProject(const QString& name) {
  project().NewProject(name);
  // The library dialog now works on the project's selection.
  library_form_->rsPropSaver1().SetStorage(&project().rsProjStorage);
  todo_form_->reload();
  UpdateActions();
}

void ProjectMenu::NewProj1Execute() {
  // The dialog object is reused, so the name from its last use is cleared first.
  new_proj_form_->setProjectName(QString());
  if (new_proj_form_->exec() != QDialog::Accepted) return;
  // The name is copied out of the dialog now, since a running build may delay the call until the
  // dialog has been used again.
  whenNoBuild([this, name = new_proj_form_->projectName()] { NewProject(name); });
}

void ProjectMenu::OpenPrj1Execute() {
  const QStringList chosen =
      ExecuteOpenDialog(form_, ProjectText("IDS_110"), 0, QString(), QStringLiteral("tprj"),
                        tarn::project::ProjectFileFilter());
  if (chosen.isEmpty()) return;
  LoadProject(chosen.first());
}

void ProjectMenu::SavePrj1Execute() {
  if (!project().isOpen()) return;
  // A failed save leaves prj_state as it was, so the changes still count as unsaved.
  if (project().SaveProject()) project().prj_state = 1;
  projectChanged();
}

QString ProjectMenu::chooseProjectFile(const QString& suggested) {
  QString name = suggested;
  for (;;) {
    const QString path =
        ExecuteSaveDialog(form_, ProjectText("IDS_102"), name, QStringLiteral("tprj"),
                          tarn::project::ProjectFileFilter());
    if (path.isEmpty()) return {};
    // Writing over another file (a source picked by mistake) only after Yes; No chooses again.
    const QString full = QFileInfo(path).absoluteFilePath();
    // Both sides are made absolute before comparing, so the project's own file is recognised
    // however its path was written and is saved over without a question.
    const bool own =
        !project().prj_path.isEmpty() && QFileInfo(project().prj_path).absoluteFilePath() == full;
    if (own || !QFileInfo::exists(full) ||
        ShowMessageBox(ProjectText("IDS_264"), mtWarning, mbYes | mbNo) == mrYes)
      return path;
    // After No the dialog opens again with the bare file name: refusing to overwrite
    // "/work/main.tc" suggests "main.tc".
    name = QFileInfo(full).fileName();
  }
}

void ProjectMenu::SaveAsPrj1Execute() {
  if (!project().isOpen()) return;
  const QString path = chooseProjectFile(QString());
  if (path.isEmpty()) return;
  const QString before = project().prj_path;
  // SaveProject takes no path, so the new one has to be in prj_path before the call. If saving
  // fails, the old path is put back and the project stays tied to its earlier file.
  project().prj_path = QFileInfo(path).absoluteFilePath();
  if (project().SaveProject()) {
    project().prj_state = 1;
  } else {
    project().prj_path = before;
  }
  projectChanged();
}

void ProjectMenu::ClosePrj1Execute() {
  whenNoBuild([this] { CloseProject(); });
}

void ProjectMenu::Todo1Execute() {
  todo_form_->show();
  todo_form_->raise();
  todo_form_->activateWindow();
}

// ---- the file list

void ProjectMenu::AddPrj1Execute() {
  if (!project().isOpen()) return;
  const QStringList paths =
      ExecuteOpenDialog(form_, ProjectText("IDS_36"), odMultiSelect, project().prj_folder,
                        QStringLiteral("tc"), tarn::project::AddFilesFilter());
  // Files are added one by one; one that is not accepted does not stop the rest.
  for (const QString& path : paths) project().AddFileToProject(path);
}

void ProjectMenu::AddNewPrj1Execute() {
  if (!project().isOpen()) return;
  // The dialog opens in the project's folder, where the new file belongs.
  const QString suggested =
      project().prj_path.isEmpty()
          ? project().prj_name
          : QFileInfo(project().prj_path).absoluteDir().filePath(project().prj_name);
  const QString path = ExecuteSaveDialog(form_, ProjectText("IDS_142"), suggested,
                                         QStringLiteral("tc"), tarn::project::NewFileFilter());
  if (path.isEmpty()) return;
  // This check stands before the removal below: a file that already belongs to the project is
  // refused and not deleted from disk.
  if (project().ContainsFile(path)) {
    ShowMessageBox(ProjectText("IDS_146"), mtError, mbOK);
    return;
  }
  if (QFileInfo::exists(path)) {
    if (ShowMessageBox(ProjectText("IDS_264"), mtWarning, mbYes | mbNo) != mrYes) return;
    // With the old file gone, the editor opened below has no earlier text to load from this path.
    QFile::remove(path);
  }
  if (project().AddFileToProject(path) != kAdded) return;
  // Saving at once puts the new file on disk instead of leaving it only as a project entry and an
  // open editor.
  if (TMDIChild* child = form_->OpenEditor(path)) child->SaveFile(path);
}

void ProjectMenu::DelPrj1Execute() {
  // Only a file node that is still shown: never the root, never a node of an older tree.
  const int index = tree_->contextIndex();
  if (index < 0) return;
  project().RemoveFile(index);
}

void ProjectMenu::Rename1Execute() {
  const int index = tree_->selectedIndex();
  // Just kNoNode is turned away, so a selected root passes and its name is edited. The entered
  // text comes back through nodeEdited to ProjTreeViewEdited.
  if (index == tarn::project::kNoNode) return;
  tree_->startRename(index);
}

void ProjectMenu::PrjRename1Execute() {
  if (!project().isOpen()) return;
  tree_->startRename(kRootNode);
}

void ProjectMenu::MoveProjectFile(bool up) {
  const int index = tree_->selectedIndex();
  if (index < 0) return;
  const int to = project().MoveProjectFile(index, up);
  // The selection follows the file to its new index, so repeated Move Up keeps moving the same
  // file: from 2 to 1, then from 1 to 0. A negative result means there is nothing to select.
  if (to >= 0) tree_->select(to);
}

void ProjectMenu::OptionsPrj1Execute() {
  if (!project().isOpen()) return;
  // The dialog is filled from the project before it is shown, and the options and chip are written
  // back only after OK; Cancel leaves both alone.
  prj_opt_form_->FormShow(project().prj_options, project().prj_chip);
  if (prj_opt_form_->exec() != QDialog::Accepted) return;
  prj_opt_form_->SaveTexts();
  prj_opt_form_->GetOptions(project().prj_options, project().prj_chip);
  // 2 marks the project as modified, so the new options are saved with it.
  project().prj_state = 2;
  projectChanged();
}

void ProjectMenu::FilesDropped(const QStringList& paths) {
  if (!project().isOpen()) return;
  for (const QString& path : paths) project().AddFileToProject(path);
}

void ProjectMenu::ProjTreeViewDblClick(int index) {
  // Turns away the root, whose index is negative, and indexes past the end of the file list.
  if (index < 0 || index >= project().prj_files.size()) return;
  const QString path = project().prj_files[index];
  // An open editor is looked for before the disk is checked, so a file deleted meanwhile can still
  // be brought to the front while its editor is open.
  if (TMDIChild* child = form_->FindEditor(path)) {
    if (auto* window = qobject_cast<QMdiSubWindow*>(child->parentWidget())) {
      // showNormal is called just for a minimized window; a maximized one would lose its size.
      if (window->isMinimized()) window->showNormal();
    }
    form_->activateEditor(child);
    return;
  }
  if (QFileInfo(path).isFile()) {
    form_->OpenEditor(path);
    return;
  }
  ShowMessageBox(ProjectText("IDS_148").replace(QLatin1String("%s"), path), mtError, mbOK);
}

void ProjectMenu::ProjTreeViewEdited(int index, const QString& text) {
  // An edit can be reported when there is no tree or project left to apply it to.
  if (tree_->root() == nullptr || !project().isOpen()) return;
  if (index == kRootNode) {
    if (text == project().prj_name) return;
    // The name is checked first, so the confirmation is asked only for a name that can be used.
    if (project().CheckProjectName(text) &&
        ShowMessageBox(ProjectText("IDS_204"), mtConfirmation, mbYes | mbNo) == mrYes) {
      project().RenameProject(text);
    }
    projectChanged();  // No: the node shows the project's name again
    return;
  }
  if (index < 0 || index >= project().prj_files.size()) return;
  // The node shows the file name without its folder, so that is what the text is compared with. An
  // unchanged text ends here without a rename.
  if (text == tarn::project::FileNameOf(project().prj_files[index])) return;
  project().RenameFile(index, text);
  // Redraws the node from the project's list, so it shows the stored name even if the rename did
  // not go through.
  projectChanged();
}

void ProjectMenu::showContextMenu(int index, const QPoint& pos) {
  QMenu* menu = index == kRootNode ? root_menu_ : file_menu_;
  // clear() deletes just the actions the menu itself owns, such as its separators. The shared
  // actions belong to the main window and survive being taken out and added again.
  menu->clear();
  auto extra = [this](const char* name) {
    // Compile1 and OpenPath1 are not members of this class, so they are found by object name; if
    // one does not exist, its entry is left out.
    return form_->findChild<QAction*>(QString::fromLatin1(name));
  };
  if (index == kRootNode) {
    menu->addActions({AddPrj1, AddNewPrj1, PrjRename1});
    menu->addSeparator();
    if (QAction* compile = extra("Compile1")) menu->addAction(compile);
    menu->addAction(OptionsPrj1);
  } else {
    menu->addActions({MoveUp1, MoveDown1, Rename1});
    if (QAction* open_path = extra("OpenPath1")) menu->addAction(open_path);
    menu->addSeparator();
    menu->addActions({DelPrj1, OptionsPrj1});
  }
  // popup returns at once, so the enabled states are brought up to date before the menu appears.
  UpdateActions();
  menu->popup(pos);
}

// ---- ProjectHost

bool ProjectMenu::closeProjectEditors(const QStringList& paths) {
  // Every window is asked before any closes, so that a Cancel at one keeps them all.
  QList<TMDIChild*> asked;
  for (TMDIChild* child : form_->editors()) {
    if (!paths.contains(child->path)) continue;
    // With three matching editors, a Cancel at the third sends CloseAborted to the first two,
    // which had already agreed, and no window closes. The one that refused is not in the list yet
    // and gets no such call.
    if (!child->FormCloseQuery()) {
      for (TMDIChild* confirmed : asked) confirmed->CloseAborted();
      return false;
    }
    asked << child;
  }
  for (TMDIChild* child : asked)
    if (auto* window = qobject_cast<QMdiSubWindow*>(child->parentWidget())) window->close();
  return true;
}

void ProjectMenu::showProjectMessage(const QString& text, int kind) {
  ShowMessageBox(text, kind, mbOK);
}

// Called by the project as its host and by the handlers here. It rebuilds the view from the
// project's state, which also undoes a node text the project did not take.
void ProjectMenu::projectChanged() {
  tree_->refresh();
  UpdateActions();
}

void ProjectMenu::addRecentProject(const QString& path) {
  form_->addRecentProject(path);
}

void ProjectMenu::openProjectSource(const QString& path) {
  form_->OpenEditor(path);
}

void ProjectMenu::projectFileRenamed(const QString& old_path, const QString& new_path) {
  if (TMDIChild* child = form_->FindEditor(old_path)) {
    child->SetFileName(new_path);
    // The lexer is chosen again because a rename can change the file's extension.
    child->ApplyLexerFor(new_path);
  }
}

std::optional<QString> ProjectMenu::chooseNewProjectFile(const QString& suggested) {
  const QString path = chooseProjectFile(suggested);
  // An empty path means the dialog was cancelled; the project gets nullopt instead of an empty
  // name.
  if (path.isEmpty()) return std::nullopt;
  return path;
}

int ProjectMenu::newProjectOptions() {
  // 0 is used when the storage has no value under this key; newProjectCpu falls back to 1 in the
  // same case.
  return form_->rsMainStorage.readInteger(kNewPrjOptions, 0);
}

int ProjectMenu::newProjectCpu() {
  return form_->rsMainStorage.readInteger(kNewPrjCpu, 1);
}

QString ProjectMenu::programFolder() {
  return form_->program_folder;
}

void ProjectMenu::loadSymbolFile(const QString& path) {
  // This and the three calls below hand the project's requests to the main window's debugger, so
  // the project needs no access to the debugger itself.
  form_->debugger().LoadSymbolData(path);
}

void ProjectMenu::closeArrayWindows() {
  form_->debugger().CloseArrayWindows();
}

void ProjectMenu::clearBreakpoints() {
  form_->debugger().ClearBreakpoints();
}

void ProjectMenu::clearDebugInfo() {
  form_->debugger().ClearDebugInfo();
}
