#include "checked_file_writer.hpp"

#include "file_write_reasons.hpp"
#include "save_leftovers.hpp"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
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

struct Resolved {
  QString path;
  int error = 0;  // why a link leads nowhere
};

// The file a symbolic link names in the end; a loop or a missing target gives its errno.
Resolved resolvedTarget(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) return {path, 0};
  char* real = ::realpath(name.constData(), nullptr);
  if (!real) return {path, errno};
  Resolved resolved{QFile::decodeName(real), 0};
  std::free(real);
  return resolved;
}

// Extended attributes a new file would not get: ACLs and the user's own ones. The security
// label that the system gives every file by its folder is left out.
bool carriesAttributes(const QByteArray& path) {
  const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
  if (size <= 0) return false;
  QByteArray names(size, '\0');
  const ssize_t got = ::listxattr(path.constData(), names.data(), size_t(names.size()));
  if (got < 0) return true;  // changed meanwhile: there are some
  for (const QByteArray& name : names.left(got).split('\0'))
    if (!name.isEmpty() && name != "security.selinux") return true;
  return false;
}

bool isFullDisk(int error_number) {
  return error_number == ENOSPC || error_number == EDQUOT;
}

// Copies everything from `from` (at its current offset) to `to`; false with errno set.
bool copyAll(int from, int to) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t n = ::write(to, buffer + done, size_t(got - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) errno = EIO;
        return false;
      }
      done += n;
    }
  }
}

}  // namespace

CheckedFileWriter::CheckedFileWriter(const QString& path, FileSync sync, FileLinks links)
    : path_(path), sync_(sync), links_(links) {
  if (links == FileLinks::Refuse) {
    target_ = path;
    return;
  }
  const Resolved resolved = resolvedTarget(path);
  target_ = resolved.path;
  link_error_ = resolved.error;
}

CheckedFileWriter::~CheckedFileWriter() {
  cancel();
}

QString CheckedFileWriter::folder() const {
  return QFileInfo(target_).absolutePath();
}

bool CheckedFileWriter::fail(int error_number) {
  return failWith(qt_error_string(error_number));
}

bool CheckedFileWriter::failWith(const QString& reason) {
  if (!failed_) error_ = reason;
  failed_ = true;
  return false;
}

bool CheckedFileWriter::failInFolder(int error_number) {
  if (error_number == EACCES || error_number == EPERM)
    return failWith(folderTakesNoNewFileReason(folder()));
  if (isFullDisk(error_number)) return failWith(diskFullReason(folder(), replacing_));
  return fail(error_number);
}

bool CheckedFileWriter::failWriting(int error_number) {
  if (!isFullDisk(error_number) || failed_) return fail(error_number);
  // The room left is told as it is once this save's partial copy is gone (or the old content
  // is back in place); a note that the old content stayed in its copy comes after it.
  failed_ = true;
  error_.clear();
  closeAndRemove();
  error_.prepend(diskFullReason(folder(), replacing_));
  return false;
}

bool CheckedFileWriter::open() {
  if (isOpen() || failed_) return !failed_;
  if (link_error_ == ENOENT)
    return failWith(danglingLinkReason(path_, QFileInfo(path_).symLinkTarget()));
  if (link_error_ != 0) return fail(link_error_);
  const QByteArray target = QFile::encodeName(target_);
  struct stat old {};
  if (links_ == FileLinks::Refuse && ::lstat(target.constData(), &old) == 0 && S_ISLNK(old.st_mode))
    return fail(ELOOP);
  const bool replacing = ::stat(target.constData(), &old) == 0;
  if (!replacing && errno != ENOENT) return fail(errno);
  // Only a save that replaces a file holds a second copy of it while it writes.
  replacing_ = replacing;
  if (replacing) {
    if (S_ISDIR(old.st_mode)) return fail(EISDIR);
    if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) return fail(errno);
  }
  removeSaveLeftovers(folder(), QFileInfo(target_).fileName());
  // A new file renamed over the old one would get this user as its owner, leave the other
  // names of the file with the old text and drop ACLs and attributes.
  if (replacing && S_ISREG(old.st_mode) &&
      (old.st_uid != ::geteuid() || old.st_nlink > 1 || carriesAttributes(target)))
    return openInPlace(old);
  return openTemporary(replacing ? &old : nullptr);
}

bool CheckedFileWriter::openTemporary(const struct stat* old) {
  QByteArray pattern = savingFilePattern(folder(), QFileInfo(target_).fileName());
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return failInFolder(errno);
  fd_ = fd;
  temp_path_ = pattern;
  // Tells a later save that this file is still being written (see save_leftovers.hpp).
  (void)::flock(fd_, LOCK_EX | LOCK_NB);
  if (!old) {
    if (::fchmod(fd_, 0666 & ~currentUmask()) != 0) return fail(errno);
    return true;
  }
  if (::fchmod(fd_, old->st_mode & 07777) != 0) return fail(errno);
  keepSpecialBits(*old);
  struct stat made {};
  if (::fstat(fd_, &made) != 0) return fail(errno);
  if (made.st_gid != old->st_gid && ::fchown(fd_, uid_t(-1), old->st_gid) != 0 &&
      S_ISREG(old->st_mode)) {
    // A group the user does not belong to stays only on the old file.
    closeAndRemove();
    return openInPlace(*old);
  }
  return true;
}

bool CheckedFileWriter::openInPlace(const struct stat& old) {
  const QByteArray target = QFile::encodeName(target_);
  const int source = ::open(target.constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (source < 0) return fail(errno);
  QByteArray pattern = backupFilePattern(folder(), QFileInfo(target_).fileName());
  const int backup = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (backup < 0) {
    const int error_number = errno;
    ::close(source);
    return failInFolder(error_number);
  }
  backup_fd_ = backup;
  backup_path_ = pattern;
  // Tells a look for copies of killed saves that this one is still running.
  (void)::flock(backup_fd_, LOCK_EX | LOCK_NB);
  const bool copied =
      copyAll(source, backup_fd_) && (sync_ != FileSync::ToDisk || ::fsync(backup_fd_) == 0);
  const int copy_error = errno;
  ::close(source);
  if (!copied) {
    ::close(backup_fd_);
    backup_fd_ = -1;
    ::unlink(backup_path_.constData());
    backup_path_.clear();
    return failWriting(copy_error);
  }
  fd_ = ::open(target.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    const int error_number = errno;
    ::close(backup_fd_);
    backup_fd_ = -1;
    ::unlink(backup_path_.constData());
    backup_path_.clear();
    return fail(error_number);
  }
  in_place_ = true;
  if (old.st_uid == ::geteuid()) keepSpecialBits(old);
  old_size_ = std::int64_t(old.st_size);
  old_times_[0] = old.st_atim;
  old_times_[1] = old.st_mtim;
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
      return failWriting(errno);
    }
    if (n == 0) return fail(EIO);
    data += n;
    left -= n;
    bytes_written_ += n;
  }
  return true;
}

bool CheckedFileWriter::noteWritten() {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return fail(errno);
  written_.modified_ns = std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  written_.size = std::int64_t(info.st_size);
  written_.device = std::uint64_t(info.st_dev);
  written_.inode = std::uint64_t(info.st_ino);
  return true;
}

bool CheckedFileWriter::commit() {
  if (!isOpen() && !failed_) fail(EBADF);
  if (failed_) {
    closeAndRemove();
    return false;
  }
  return in_place_ ? commitInPlace() : commitTemporary();
}

void CheckedFileWriter::keepSpecialBits(const struct stat& old) {
  if ((old.st_mode & (S_ISUID | S_ISGID)) != 0) special_mode_ = old.st_mode & 07777;
}

bool CheckedFileWriter::setSpecialBits() {
  return special_mode_ == 0 || ::fchmod(fd_, special_mode_) == 0 || fail(errno);
}

bool CheckedFileWriter::commitTemporary() {
  setSpecialBits();
  if (!failed_ && sync_ == FileSync::ToDisk && ::fsync(fd_) != 0) failWriting(errno);
  if (!failed_) noteWritten();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && !failed_) failWriting(errno);
  const QByteArray target = QFile::encodeName(target_);
  // A file renamed over another is written out at once by some file systems (they take it for
  // a replacement that must survive a crash). A scratch file need not: the old one goes first.
  if (!failed_ && sync_ == FileSync::None) (void)::unlink(target.constData());
  if (!failed_ && ::rename(temp_path_.constData(), target.constData()) != 0) {
    struct stat dir {};
    const bool sticky = (errno == EPERM || errno == EACCES) &&
                        ::stat(QFile::encodeName(folder()).constData(), &dir) == 0 &&
                        (dir.st_mode & S_ISVTX) != 0;
    sticky ? failWith(stickyFolderReason(folder())) : fail(errno);
  }
  if (failed_) {
    closeAndRemove();
    return false;
  }
  temp_path_.clear();
  if (sync_ == FileSync::ToDisk) {
    // The rename itself is on the disk once the folder is synced; a folder that cannot be
    // opened or synced still holds the complete new file, so this is no failure.
    const int dir =
        ::open(QFile::encodeName(folder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      (void)::fsync(dir);
      ::close(dir);
    }
  }
  return true;
}

bool CheckedFileWriter::commitInPlace() {
  // The old content may have been longer than the new.
  if (::ftruncate(fd_, off_t(bytes_written_)) != 0) fail(errno);
  if (!failed_) setSpecialBits();
  if (!failed_ && sync_ == FileSync::ToDisk && ::fsync(fd_) != 0) failWriting(errno);
  if (!failed_) noteWritten();
  if (failed_) {
    closeAndRemove();
    return false;
  }
  ::close(fd_);
  fd_ = -1;
  ::close(backup_fd_);
  backup_fd_ = -1;
  ::unlink(backup_path_.constData());
  backup_path_.clear();
  in_place_ = false;
  return true;
}

void CheckedFileWriter::restoreOldContent() {
  bool restored = fd_ >= 0 && backup_fd_ >= 0 && ::lseek(backup_fd_, 0, SEEK_SET) == 0 &&
                  ::lseek(fd_, 0, SEEK_SET) == 0 && copyAll(backup_fd_, fd_) &&
                  ::ftruncate(fd_, off_t(old_size_)) == 0;
  if (restored) {
    if (special_mode_ != 0) (void)::fchmod(fd_, special_mode_);
    (void)::futimens(fd_, old_times_);
    if (sync_ == FileSync::ToDisk) restored = ::fsync(fd_) == 0;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (backup_fd_ >= 0) ::close(backup_fd_);
  backup_fd_ = -1;
  if (restored) {
    ::unlink(backup_path_.constData());
  } else {
    // The old content is only in the copy now: it stays, and the user is told where.
    if (!failed_) fail(EIO);
    error_ += QStringLiteral("\n") + backupKeptReason(QFile::decodeName(backup_path_));
  }
  backup_path_.clear();
  in_place_ = false;
}

void CheckedFileWriter::cancel() {
  closeAndRemove();
}

void CheckedFileWriter::closeAndRemove() {
  if (in_place_) {
    restoreOldContent();
    return;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_path_.isEmpty()) {
    ::unlink(temp_path_.constData());
    temp_path_.clear();
  }
}

FileWriteResult writeFileWhole(const QString& path, QByteArrayView bytes, FileSync sync,
                               FileLinks links) {
  CheckedFileWriter writer(path, sync, links);
  FileWriteResult result;
  result.ok = writer.open() && writer.write(bytes) && writer.commit();
  if (result.ok)
    result.written = writer.written();
  else
    result.error = writer.errorString();
  return result;
}

}  // namespace tarn::storage
