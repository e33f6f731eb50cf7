/*
 * Turns the reports of a QFileSystemWatcher into `changed` signals for a chosen set of files.
 * setFiles replaces the set; each report is checked against it, and the system's watch is renewed
 * before the signal goes out.
 */
#include "file_watch.hpp"

#include <QDir>
#include <QFileInfo>

namespace tarn::editor {

namespace {

QString folderOf(const QString& path) {
  return QFileInfo(path).absolutePath();
}

}  // namespace

FileWatch::FileWatch(QObject* parent) : QObject(parent) {
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatch::fileReported);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FileWatch::folderReported);
}

void FileWatch::setFiles(const QStringList& paths) {
  QSet<QString> files;
  QSet<QString> folders;
  for (const QString& path : paths) {
    if (path.isEmpty()) continue;
    // Paths are compared as strings, so the set and the watcher must hold the same absolute, clean
    // form.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    files.insert(clean);
    folders.insert(folderOf(clean));
  }
  const QStringList watched_files = watcher_.files();
  const QStringList watched_folders = watcher_.directories();
  // Only the differences are applied; a file in both sets keeps its watch without a gap.
  for (const QString& path : watched_files)
    if (!files.contains(path)) watcher_.removePath(path);
  for (const QString& folder : watched_folders)
    if (!folders.contains(folder)) watcher_.removePath(folder);
  files_ = files;
  for (const QString& folder : folders)
    if (!watched_folders.contains(folder) && QFileInfo(folder).isDir()) watcher_.addPath(folder);
  for (const QString& path : files) rewatch(path);
}

void FileWatch::rewatch(const QString& path) {
  if (watcher_.files().contains(path) || !QFileInfo::exists(path)) return;
  watcher_.addPath(path);
}

void FileWatch::fileReported(const QString& path) {
  if (!files_.contains(path)) return;
  // Renewed before the signal, so that a change made while the receiver looks at the file is
  // reported too.
  rewatch(path);
  emit changed(path);
}

// Loops over a copy, since a receiver may call setFiles and replace files_.
void FileWatch::folderReported(const QString& folder) {
  // The report does not say which entry changed: every watched file of the folder is looked at.
  for (const QString& path : QSet<QString>(files_)) {
    if (folderOf(path) != folder) continue;
    rewatch(path);
    emit changed(path);
  }
}

}  // namespace tarn::editor
