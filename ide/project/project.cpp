#include "project.hpp"

#include "library_selection.hpp"
#include "message_buttons.hpp"
#include "project_name.hpp"
#include "project_paths.hpp"
#include "project_texts.hpp"
#include "todo_stream.hpp"
#include "trs_exception.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarn::project {

namespace {

const QString kProjects = QStringLiteral("\\Projects");
const QString kSection = QStringLiteral("\\Projects\\Proj1");
const QString kFiles = QStringLiteral("\\Projects\\Proj1\\Files");
const QString kTodoList = QStringLiteral("\\TodoList");
const QString kIdeVersion = QStringLiteral("\\IDEVersion");

QString key(const QString& section, const char* name) {
  return section + QLatin1Char('\\') + QLatin1String(name);
}

// Reads that take a value of the wrong kind as missing: a damaged file never stops a load.
QString readString(TrsStorage& store, const QString& k, const QString& def) {
  try {
    return store.ReadString(k, def);
  } catch (const TrsException&) {
    return def;
  }
}

int readInteger(TrsStorage& store, const QString& k, int def) {
  try {
    return store.ReadInteger(k, def);
  } catch (const TrsException&) {
    return def;
  }
}

// The bytes of a binary key at the top of the store: empty when it is missing, none when the
// file holds a value there that is no hex text (an odd number of digits, a pair that is no hex
// number), which a string read would turn into the bytes of its characters.
std::optional<QByteArray> readTopBinary(TrsStorage& store, const QString& name) {
  const auto keys = store.KeyRange(0);
  for (int i = keys.first; i < keys.second; ++i) {
    const TrsKeyItem& item = store.Keys().at(size_t(i));
    if (TrsCompareNames(item.Name, name) != 0) continue;
    if (item.Value.kvType == kvEmpty) return QByteArray();
    if (item.Value.kvType == kvString) return std::nullopt;
    return trs::ToBytes(item.Value);
  }
  return QByteArray();
}

bool isSourceFile(const QString& path) {
  const QString lower = path.toLower();
  return lower.endsWith(QLatin1String(".tc")) || lower.endsWith(QLatin1String(".tbas"));
}

QString absolutePath(const QString& path) {
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

ProjectHost& quietHost() {
  static ProjectHost none;
  return none;
}

}  // namespace

Project::Project(ProjectHost* host) : host_(host != nullptr ? host : &quietHost()) {
  TrsXMLData::ConfigureProjectFile(rsXMLData1);
  rsXMLData1.Extension.clear();  // the project file is the path as given, with or without suffix
  rsProjStorage.Options = 0;     // written by SaveProject only
  rsProjStorage.SetStorageData(&rsXMLData1);
}

Project::~Project() {
  rsProjStorage.SetStorageData(nullptr);
}

void Project::setHost(ProjectHost* host) {
  host_ = host != nullptr ? host : &quietHost();
}

void Project::report(const QString& text, int kind) {
  host_->showProjectMessage(text, kind);
}

void Project::MarkModified() {
  if (prj_state != 0) prj_state = 2;
}

void Project::TodoListEdited() {
  todo_kept_ = false;
  MarkModified();
}

// ---- lifecycle

bool Project::NewProject(const QString& name) {
  if (!CheckProjectName(name)) return false;
  // The file first: a Cancel there leaves the open project as it is.
  const std::optional<QString> path = host_->chooseNewProjectFile(name + QStringLiteral(".tprj"));
  if (!path || path->isEmpty()) return false;
  if (!CloseProject()) return false;
  prj_name = name;
  prj_folder.clear();
  prj_path = absolutePath(*path);
  prj_options = 0;
  // The environment's library selection becomes the project's, without the libraries that are
  // not there.
  if (settings_store != nullptr) {
    LibrarySelection selection = LoadLibrarySelection(*settings_store);
    FillDefaults(selection);
    UnselectMissing(selection, host_->programFolder());
    SaveLibrarySelection(rsProjStorage, selection);
  }
  prj_options = host_->newProjectOptions();
  prj_chip = host_->newProjectCpu();
  todo_items.clear();
  prj_state = 2;
  host_->projectChanged();
  return true;
}

LoadResult Project::LoadProject(const QString& path) {
  if (!CloseProject()) return LoadResult::Refused;
  prj_path = absolutePath(path);
  rsXMLData1.FileName = prj_path;
  prj_folder = FolderOf(prj_path);
  try {
    rsProjStorage.Load();
  } catch (const TrsException& e) {
    rsProjStorage.ClearAll();
    report(ProjectText("PRJ_LOAD_FAILED").arg(prj_path, e.Message()), mtError);
    host_->projectChanged();
    return LoadResult::Failed;
  }

  const int projects = rsProjStorage.FindChildSection(0, QStringLiteral("Projects"));
  const auto range = projects >= 0 ? rsProjStorage.ChildSectionRange(projects) : std::pair{0, 0};
  if (projects < 0 || range.first >= range.second) {
    rsProjStorage.ClearAll();
    host_->projectChanged();
    return LoadResult::NoProject;
  }

  bool migrated = false;
  bool unsaved = false;
  auto saveNow = [&] {
    try {
      rsProjStorage.Save();
    } catch (const TrsException& e) {
      report(ProjectText("PRJ_SAVE_FAILED").arg(prj_path, e.Message()), mtError);
      unsaved = true;
    }
  };
  // The project section is "Proj1" wherever it stands among the sections (they are kept in name
  // order, so another may come first): a file that holds it keeps every other section as it is.
  // Only a file without it is an older one, which names its section after the project.
  const int own = rsProjStorage.FindChildSection(projects, QStringLiteral("Proj1"));
  const QString section = own >= 0
                              ? rsProjStorage.SectionFullName(own).section(QLatin1Char('\\'), -1)
                              : rsProjStorage.Sections().at(size_t(range.first)).Name;
  if (section != QLatin1String("Proj1")) {
    // An older file's section, or "Proj1" spelt otherwise, becomes "Proj1" (no section of that
    // name exists, or it is this one). A project name it already holds stays.
    prj_name =
        readString(rsProjStorage, key(kProjects + QLatin1Char('\\') + section, "PrjName"), section);
    rsProjStorage.SectionRename(kProjects + QLatin1Char('\\') + section, kSection);
    rsProjStorage.WriteString(key(kSection, "PrjName"), prj_name);
    migrated = true;
    saveNow();
  } else {
    prj_name = readString(rsProjStorage, key(kSection, "PrjName"), QStringLiteral("NIL"));
  }
  if (rsProjStorage.KeyExist(key(kSection, "ThreadData"))) {
    report(ProjectText("IDS_214"), mtWarning);
    for (const char* old :
         {"ThreadData", "FormPlacement", "LMDCheckBox1.Checked", "LMDCheckBox2.Checked"})
      rsProjStorage.KeyDelete(key(kSection, old));
    migrated = true;
    saveNow();
  }
  prj_options = readInteger(rsProjStorage, key(kSection, "PrjOptions"), 0);
  prj_chip = readInteger(rsProjStorage, key(kSection, "PrjChip"), 1);

  // A name that is no plain file name names no symbol file.
  if (IsPlainProjectName(prj_name))
    host_->loadSymbolFile(prj_folder + prj_name + QStringLiteral(".tcsym"));

  prj_files.clear();
  prj_state = (migrated && unsaved) ? 2 : 1;
  const int files = rsProjStorage.FindChildSection(
      rsProjStorage.FindChildSection(projects, QStringLiteral("Proj1")), QStringLiteral("Files"));
  if (files > 0) {
    const auto keys = rsProjStorage.KeyRange(files);
    const int count = keys.second - keys.first;
    for (int n = 0; n < count; ++n) {
      const QString text =
          readString(rsProjStorage, kFiles + QLatin1Char('\\') + QString::number(n), QString());
      if (text.isEmpty()) continue;  // a gap in the numbers names no file
      prj_files << FullFilePath(prj_folder, text);
    }
  }

  todo_items.clear();
  const std::optional<QByteArray> todo = readTopBinary(rsProjStorage, kTodoList.mid(1));
  // A stored list that cannot be read whole is told once and stays in the file as it is until
  // the user changes the list.
  todo_kept_ = !todo || (todo->size() > 30 && !ReadTodoStream(*todo, todo_items));
  if (todo_kept_) report(ProjectText("PRJ_TODO_DAMAGED").arg(prj_path), mtWarning);

  host_->projectChanged();
  for (const QString& file : prj_files) {
    if (!isSourceFile(file)) continue;
    if (QFileInfo(file).isFile()) host_->openProjectSource(file);
    break;
  }
  return LoadResult::Opened;
}

bool Project::SaveProject() {
  if (prj_path.isEmpty()) return false;
  prj_folder = FolderOf(prj_path);
  rsProjStorage.WriteString(key(kSection, "PrjName"), prj_name);
  rsProjStorage.WriteInteger(key(kSection, "PrjOptions"), prj_options);
  rsProjStorage.WriteInteger(key(kSection, "PrjChip"), prj_chip);
  // The Files section and the to-do list always follow the project, also when they became
  // empty: otherwise removed files and deleted entries came back at the next load.
  rsProjStorage.SectionDelete(kFiles);
  if (!prj_files.isEmpty()) {
    rsProjStorage.SectionAdd(kFiles);
    for (qsizetype n = 0; n < prj_files.size(); ++n)
      rsProjStorage.WriteString(kFiles + QLatin1Char('\\') + QString::number(n),
                                StoredFilePath(prj_folder, prj_files[n]));
  }
  if (todo_kept_) {
    // A list the load could not read stays as the file holds it.
  } else if (!todo_items.empty()) {
    const QByteArray bytes = WriteTodoStream(todo_items);
    rsProjStorage.WriteBuffer(kTodoList, bytes.constData(), int(bytes.size()));
  } else {
    rsProjStorage.KeyDelete(kTodoList);
  }
  rsProjStorage.WriteInteger(kIdeVersion, ide_version);
  rsXMLData1.FileName = prj_path;
  try {
    rsProjStorage.Save();
  } catch (const TrsException& e) {
    report(ProjectText("PRJ_SAVE_FAILED").arg(prj_path, e.Message()), mtError);
    return false;
  }
  host_->addRecentProject(prj_path);
  return true;
}

bool Project::SaveProjectIfModified() {
  if (prj_state != 2) return true;
  if (!SaveProject()) return false;
  prj_state = 1;
  host_->projectChanged();
  return true;
}

bool Project::CloseProjectEditors() {
  return prj_files.isEmpty() || host_->closeProjectEditors(prj_files);
}

bool Project::CloseProject() {
  // A Cancel at an editor's question cancels the whole close: the project stays open with it.
  if (!CloseProjectEditors()) return false;
  host_->closeArrayWindows();
  if (!SaveProjectIfModified()) return false;
  host_->clearBreakpoints();
  clearAll();
  host_->clearDebugInfo();
  host_->projectChanged();
  return true;
}

void Project::clearAll() {
  prj_state = 0;
  rsProjStorage.ClearAll();
  prj_files.clear();
  todo_items.clear();
  todo_kept_ = false;
}

// ---- file list

bool Project::ContainsFile(const QString& path) const {
  return prj_files.contains(absolutePath(path), Qt::CaseInsensitive);
}

int Project::IndexOfFile(const QString& path) const {
  return int(prj_files.indexOf(absolutePath(path)));
}

int Project::AddFileToProject(const QString& path) {
  if (prj_state == 0) return kNoProject;
  if (ContainsFile(path)) {
    report(ProjectText("IDS_146"), mtError);
    return kAlreadyInProject;
  }
  prj_files << absolutePath(path);
  prj_state = 2;
  host_->projectChanged();
  return kAdded;
}

bool Project::RemoveFile(int index) {
  if (prj_state == 0 || index < 0 || index >= prj_files.size()) return false;
  prj_files.removeAt(index);
  prj_state = 2;
  host_->projectChanged();
  return true;
}

int Project::MoveProjectFile(int index, bool up) {
  const int n = int(prj_files.size());
  if (index < 0 || index >= n) return -1;
  const int to = up ? index - 1 : index + 1;
  if (to < 0 || to >= n) return -1;
  prj_files.move(index, to);
  prj_state = 2;
  host_->projectChanged();
  return to;
}

bool Project::RenameFile(int index, const QString& new_name) {
  if (index < 0 || index >= prj_files.size()) return false;
  const QString old_path = prj_files[index];
  const QString new_path = FolderOf(old_path) + new_name;
  if (new_path == old_path) return false;
  // A separator would move the file elsewhere; an existing target would be replaced.
  const bool plain = !new_name.isEmpty() && !new_name.contains(QLatin1Char('/')) &&
                     !new_name.contains(QLatin1Char('\\')) && new_name != QLatin1String(".") &&
                     new_name != QLatin1String("..");
  if (!plain || !QFileInfo::exists(old_path) || QFileInfo::exists(new_path) ||
      !QFile::rename(old_path, new_path)) {
    report(ProjectText("IDS_206"), mtError);
    return false;
  }
  host_->projectFileRenamed(old_path, new_path);
  prj_files[index] = new_path;
  if (!SaveProject()) MarkModified();
  host_->projectChanged();
  return true;
}

bool Project::CheckProjectName(const QString& name) {
  if (IsPlainProjectName(name)) return true;
  report(ProjectText("PRJ_NAME_NOT_PLAIN").arg(name), mtError);
  return false;
}

bool Project::RenameProject(const QString& name) {
  if (prj_state == 0 || !CheckProjectName(name)) return false;
  rsProjStorage.SectionClear(kSection);
  prj_name = name;
  if (!SaveProject()) MarkModified();
  host_->projectChanged();
  return true;
}

}  // namespace tarn::project
