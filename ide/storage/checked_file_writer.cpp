#include "checked_file_writer.hpp"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn::storage {

namespace {

// The process's umask without changing it (umask() can only be read by setting it, which
// would race with other threads creating files).
mode_t currentUmask() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (!line.startsWith("Umask:")) continue;
      bool ok = false;
      const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
      if (ok) return mode_t(mask & 0777);
    }
  }
  return 022;
}

QString resolvedTarget(const QString& path) {
  const QFileInfo info(path);
  if (!info.isSymLink()) return path;
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

}  // namespace

CheckedFileWriter::CheckedFileWriter(const QString& path, FileSync sync)
    : target_(resolvedTarget(path)), sync_(sync) {}

CheckedFileWriter::~CheckedFileWriter() {
  cancel();
}

bool CheckedFileWriter::fail(int error_number) {
  if (!failed_) error_ = qt_error_string(error_number);
  failed_ = true;
  return false;
}

bool CheckedFileWriter::open() {
  if (isOpen() || failed_) return !failed_;
  const QByteArray target = QFile::encodeName(target_);
  struct stat old {};
  const bool replacing = ::stat(target.constData(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode)) return fail(EISDIR);

  const QFileInfo info(target_);
  QByteArray pattern = QFile::encodeName(info.path());
  pattern += "/." + QFile::encodeName(info.fileName()) + ".XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return fail(errno);
  fd_ = fd;
  temp_path_ = pattern;
  if (replacing) {
    if (::fchmod(fd_, old.st_mode & 07777) != 0) return fail(errno);
    // Keeping the group is possible only for a group of the user's own; else the new file
    // simply gets the user's group.
    if (old.st_gid != ::getegid()) (void)::fchown(fd_, uid_t(-1), old.st_gid);
  } else if (::fchmod(fd_, 0666 & ~currentUmask()) != 0) {
    return fail(errno);
  }
  return true;
}

bool CheckedFileWriter::write(QByteArrayView bytes) {
  if (failed_) return false;
  if (!isOpen()) return fail(EBADF);
  const char* data = bytes.data();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, data, size_t(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (n == 0) return fail(EIO);
    data += n;
    left -= n;
  }
  return true;
}

bool CheckedFileWriter::commit() {
  if (!isOpen() && !failed_) fail(EBADF);
  if (failed_) {
    closeAndRemove();
    return false;
  }
  if (sync_ == FileSync::ToDisk && ::fsync(fd_) != 0) fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && !failed_) fail(errno);
  const QByteArray target = QFile::encodeName(target_);
  // A file renamed over another is written out at once by some file systems (they take it for
  // a replacement that must survive a crash). A scratch file need not: the old one goes first.
  if (!failed_ && sync_ == FileSync::None) (void)::unlink(target.constData());
  if (!failed_ && ::rename(temp_path_.constData(), target.constData()) != 0) fail(errno);
  if (failed_) {
    closeAndRemove();
    return false;
  }
  temp_path_.clear();
  if (sync_ == FileSync::ToDisk) {
    // The rename itself is on the disk once the folder is synced; a folder that cannot be
    // opened or synced still holds the complete new file, so this is no failure.
    const int dir = ::open(QFile::encodeName(QFileInfo(target_).path()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      (void)::fsync(dir);
      ::close(dir);
    }
  }
  return true;
}

void CheckedFileWriter::cancel() {
  closeAndRemove();
}

void CheckedFileWriter::closeAndRemove() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_path_.isEmpty()) {
    ::unlink(temp_path_.constData());
    temp_path_.clear();
  }
}

FileWriteResult writeFileWhole(const QString& path, QByteArrayView bytes, FileSync sync) {
  CheckedFileWriter writer(path, sync);
  FileWriteResult result;
  result.ok = writer.open() && writer.write(bytes) && writer.commit();
  if (!result.ok) result.error = writer.errorString();
  return result;
}

}  // namespace tarn::storage
