#pragma once
// The watch on the open files: wakes only when the system reports a change of a watched file or
// of the folder it lies in, never on a timer. A program that saves by writing a new file and
// renaming it over the old one ends the watch of the old inode; the folder's report of the
// rename puts the watch on the new file again, and a file that is deleted and created again is
// found the same way.

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tarn::editor {

class FileWatch : public QObject {
  Q_OBJECT

 public:
  explicit FileWatch(QObject* parent = nullptr);

  // Watches exactly these files (and their folders) from now on; a missing file is watched
  // through its folder until it exists.
  void setFiles(const QStringList& paths);
  QStringList files() const { return QStringList(files_.begin(), files_.end()); }

 signals:
  // Something happened to the file `path` or beside it: its content, its attributes, its name.
  // The receiver looks at the file to learn what.
  void changed(const QString& path);

 private:
  void fileReported(const QString& path);
  void folderReported(const QString& folder);
  // Puts the system's watch on `path` again when the file exists but is not watched (it was
  // replaced, or created again).
  void rewatch(const QString& path);

  QFileSystemWatcher watcher_;
  QSet<QString> files_;  // absolute, clean paths
};

}  // namespace tarn::editor
