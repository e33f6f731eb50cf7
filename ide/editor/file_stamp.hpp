#pragma once
// What tells one version of a file on disk from another: its modification time to the
// nanosecond, its size, and the device and inode it lives in (a program that saves by writing a
// new file and renaming it over the old one leaves another inode, whatever the time says). A
// new stamp alone does not mean new content (`touch`): the digest of the bytes tells that.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace tarn::editor {

struct FileStamp {
  std::int64_t modified_ns = 0;
  std::int64_t size = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file `path` names (a link: of its target); nothing when there is no such file.
std::optional<FileStamp> fileStampOf(const QString& path);

// What a look at a path finds.
struct FileLook {
  enum class Kind {
    Missing,      // no such file (deleted, renamed away, its folder gone)
    File,         // a regular file
    NotAFile,     // a folder or another kind of entry stands there now
    Unreachable,  // the system refuses to tell (a folder on the way may not be entered)
  };
  Kind kind = Kind::Missing;
  std::optional<FileStamp> stamp;  // File and NotAFile
  int error = 0;                   // Unreachable: the errno
};

FileLook lookAtFile(const QString& path);

// The digest of the file's bytes; nothing when it cannot be read (`error` gets the reason).
std::optional<QByteArray> fileDigestOf(const QString& path, QString* error = nullptr);

}  // namespace tarn::editor
