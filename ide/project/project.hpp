#pragma once
// The open project of the environment: its state, its project file and the rules of its file
// list. At most one project is open at a time; the main window holds the one Project.
//
// State (read freely; change through the methods, except prj_state after a change of options):
//   prj_state    0 no project open, 1 open and saved, 2 open and modified
//   prj_name     project name; root of the project tree; base name of every build file. A loaded
//                file may hold a name that is no plain file name (IsPlainProjectName): callers
//                that name files after it must check it first.
//   prj_path     full path of the project file
//   prj_folder   folder of prj_path with a trailing "/"; empty until the first load or save
//   prj_options  compile options word; prj_chip the project CPU (1 to 4)
//   prj_files    full paths of the project's files in project order
//   todo_items   the project's to-do list
//   rsProjStorage the project's key store (the project file's content): the library selection
//                (library_selection.hpp) and the project-options texts live in it
//
// The project file (an XML key store):
//   \Projects\Proj1: PrjName, PrjOptions, PrjChip
//   \Projects\Proj1\Files: 0, 1, 2, ... the files relative to prj_folder, "/" separated
//   \TodoList: the to-do stream (todo_stream.hpp) while the list has entries; a stored stream
//                that cannot be read whole is reported and kept until the list is edited
//   \IDEVersion: the environment's version (major * 256 + minor)

#include "project_host.hpp"
#include "todo_item.hpp"
#include "trs_storage.hpp"
#include "trs_xml_data.hpp"

#include <QString>
#include <QStringList>

namespace tarn::project {

enum class LoadResult {
  Opened,     // the project is open (prj_state 1)
  NoProject,  // missing, empty or without a project section: nothing open, nothing reported
  Failed,     // the file does not parse: reported, nothing open, the file left as it is
  Refused,    // the open project could not be closed (its save failed): it stays open
};

enum AddResult { kAdded = 0, kNoProject = 1, kAlreadyInProject = 2 };

class Project {
 public:
  explicit Project(ProjectHost* host = nullptr);
  ~Project();
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  int prj_state = 0;
  QString prj_name;
  QString prj_path;
  QString prj_folder;
  int prj_options = 0;
  int prj_chip = 1;
  QStringList prj_files;
  TodoList todo_items;

  // Set by the holder.
  int ide_version = 0;                   // written as "\IDEVersion"
  TrsStorage* settings_store = nullptr;  // the environment's settings (library defaults)

  TrsStorage rsProjStorage;
  TrsXMLData rsXMLData1;

  bool isOpen() const { return prj_state != 0; }
  void setHost(ProjectHost* host);
  ProjectHost& host() const { return *host_; }

  // --- lifecycle
  // Starts a new project named `name` (which must be plain: else reported, false). The host
  // chooses its file first; cancelled: false, and the open project stays open. Then the open
  // project is closed (refused: false, it stays). True when the new project is open (state 2,
  // nothing written yet); it selects only the environment's libraries that are there.
  bool NewProject(const QString& name);
  LoadResult LoadProject(const QString& path);
  // Writes the project file; a failure is reported and gives false. prj_state is not changed.
  bool SaveProject();
  // Saves when modified; state 1 only after the save succeeded. False when the save failed.
  bool SaveProjectIfModified();
  // Closes the project: editors asked, array windows closed, saved when modified, breakpoints
  // cleared, everything emptied (prj_name, prj_path and prj_folder stay). False, with nothing
  // closed, when the user cancelled at an editor's question; false, with nothing closed but the
  // editors and array windows, when the save failed.
  bool CloseProject();
  // False when the user cancelled at one editor: every editor stays open.
  bool CloseProjectEditors();

  // --- file list
  // 0 added at the end, 1 no project open, 2 already in it (case-blind; reported).
  int AddFileToProject(const QString& path);
  // True when `path` is in the list without regard to case.
  bool ContainsFile(const QString& path) const;
  int IndexOfFile(const QString& path) const;  // exact; -1 when missing
  bool RemoveFile(int index);
  // Moves entry `index` one place up or down; the new index, or -1 when it did not move.
  int MoveProjectFile(int index, bool up);
  // Renames file `index` on disk to new_name (a file name without folder) in the same folder.
  // Refused (IDS_206) for a name with a separator, an empty name, a missing file, an existing
  // target or a failed rename. True when renamed (and the project saved).
  bool RenameFile(int index, const QString& new_name);
  // Reports and returns false when `name` is not plain.
  bool CheckProjectName(const QString& name);
  // Renames the project (after the user agreed): the project section is written anew.
  bool RenameProject(const QString& name);
  // Marks the project modified (state 2) when one is open.
  void MarkModified();
  // The user changed the to-do list: it is written at the next save (also over a stored list
  // that could not be read), and the project is modified.
  void TodoListEdited();
  // The stored to-do list could not be read whole: the saves leave it as the file holds it.
  bool todoListKept() const { return todo_kept_; }

 private:
  void report(const QString& text, int kind);
  void clearAll();

  ProjectHost* host_;
  bool todo_kept_ = false;
};

}  // namespace tarn::project
