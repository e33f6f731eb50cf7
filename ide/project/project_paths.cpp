#include "project_paths.hpp"

#include <QDir>
#include <QFileInfo>

namespace tarn::project {

QString FolderOf(const QString& path) {
  if (path.isEmpty()) return {};
  QString folder = QFileInfo(path).absolutePath();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

QString StoredFilePath(const QString& prj_folder, const QString& full_path) {
  if (prj_folder.isEmpty()) return QDir::cleanPath(full_path);
  return QDir(prj_folder).relativeFilePath(full_path);
}

namespace {

QString joined(const QString& prj_folder, const QString& text) {
  if (QDir::isAbsolutePath(text)) return QDir::cleanPath(text);
  QString folder = prj_folder;
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return QDir::cleanPath(folder + text);
}

}  // namespace

QString FullFilePath(const QString& prj_folder, const QString& stored) {
  // An entry written here has "/" between its folders, and any "\" in it is part of a name.
  // One without "/" may come from a project file written on Windows, where "\" separates:
  // its "\" are read as folders unless a file of exactly that name is there.
  if (stored.contains(QLatin1Char('/')) || !stored.contains(QLatin1Char('\\')))
    return joined(prj_folder, stored);
  const QString as_named = joined(prj_folder, stored);
  if (QFileInfo::exists(as_named)) return as_named;
  return joined(prj_folder, QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

QString FileNameOf(const QString& path) {
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace tarn::project
