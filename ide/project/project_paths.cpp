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

QString FullFilePath(const QString& prj_folder, const QString& stored) {
  QString text = stored;
  text.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (QDir::isAbsolutePath(text)) return QDir::cleanPath(text);
  QString folder = prj_folder;
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return QDir::cleanPath(folder + text);
}

QString FileNameOf(const QString& path) {
  const qsizetype cut =
      std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return cut < 0 ? path : path.mid(cut + 1);
}

}  // namespace tarn::project
