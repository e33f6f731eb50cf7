#pragma once
// What tells one version of a file on disk from another: its modification time to the
// nanosecond, its size, and the device and inode it lives in (a program that saves by writing a
// new file and renaming it over the old one leaves another inode, whatever the time says).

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

}  // namespace tarn::editor
