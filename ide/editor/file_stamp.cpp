/*
 * Describes a file's state on disk in two ways: a stamp from a single stat call, and a digest that
 * has to read all the bytes. Both stat paths share stampOf, so their stamps can be compared with
 * each other.
 */
#include "file_stamp.hpp"

#include "regular_file_reader.hpp"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <limits>

#include <sys/stat.h>

namespace tarn::editor {

namespace {

FileStamp stampOf(const struct stat& info) {
  FileStamp stamp;
  // The seconds are widened to 64 bits before multiplying: 2 s and 5 ns become 2000000005.
  stamp.modified_ns = std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  stamp.size = std::int64_t(info.st_size);
  stamp.device = std::uint64_t(info.st_dev);
  stamp.inode = std::uint64_t(info.st_ino);
  return stamp;
}

}  // namespace

std::optional<FileStamp> fileStampOf(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  return stampOf(info);
}

FileLook lookAtFile(const QString& path) {
  FileLook look;
  struct stat info {};
  if (path.isEmpty()) return look;
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
    // errno is copied at once, before another call can change it. ENOENT and ENOTDIR leave the
    // look at its default, Missing; EACCES, for example, becomes Unreachable.
    const int error = errno;
    if (error != ENOENT && error != ENOTDIR) {
      look.kind = FileLook::Kind::Unreachable;
      look.error = error;
    }
    return look;
  }
  look.kind = S_ISREG(info.st_mode) ? FileLook::Kind::File : FileLook::Kind::NotAFile;
  look.stamp = stampOf(info);
  return look;
}

std::optional<QByteArray> fileDigestOf(const QString& path, QString* error) {
  // Only a regular file: a named pipe would block the window, a device never end.
  const storage::RegularFileRead regular =
      storage::checkRegularFile(path, std::numeric_limits<quint64>::max());
  if (!regular.ok) {
    if (error) *error = regular.reason;
    return std::nullopt;
  }
  QFile file(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // addData reads the device to its end piece by piece and returns false when reading fails.
  if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
    if (error) *error = file.errorString();
    return std::nullopt;
  }
  return hash.result();
}

}  // namespace tarn::editor
