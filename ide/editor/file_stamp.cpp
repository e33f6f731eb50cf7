#include "file_stamp.hpp"

#include <QFile>

#include <sys/stat.h>

namespace tarn::editor {

std::optional<FileStamp> fileStampOf(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  FileStamp stamp;
  stamp.modified_ns = std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  stamp.size = std::int64_t(info.st_size);
  stamp.device = std::uint64_t(info.st_dev);
  stamp.inode = std::uint64_t(info.st_ino);
  return stamp;
}

}  // namespace tarn::editor
