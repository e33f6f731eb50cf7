#include "save_leftovers.hpp"

#include <QFile>

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn::storage {

namespace {

constexpr char kSavingMark[] = ".saving-";
constexpr char kBackupMark[] = ".before-save-";
constexpr int kRandomLength = 6;  // mkostemp's XXXXXX

QByteArray hiddenPrefix(const QString& file_name, const char* mark) {
  return "." + QFile::encodeName(file_name) + mark;
}

bool isRandomPart(const char* text) {
  int n = 0;
  for (; text[n] != '\0'; ++n) {
    const char c = text[n];
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!allowed || n >= kRandomLength) return false;
  }
  return n == kRandomLength;
}

// Removes `name` in the folder `dir` when it is a save's file that nobody holds any more.
void removeIfAbandoned(int dir, const char* name) {
  const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  struct stat named {};
  // A running save holds its lock until it has renamed the file or given up: a lock that can
  // be had belongs to no live save. The name is checked to still be the file that was locked.
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
      opened.st_nlink == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
      named.st_ino == opened.st_ino)
    (void)::unlinkat(dir, name, 0);
  ::close(fd);
}

}  // namespace

QByteArray savingFilePattern(const QString& folder, const QString& file_name) {
  return QFile::encodeName(folder) + "/" + hiddenPrefix(file_name, kSavingMark) + "XXXXXX";
}

QByteArray backupFilePattern(const QString& folder, const QString& file_name) {
  return QFile::encodeName(folder) + "/" + hiddenPrefix(file_name, kBackupMark) + "XXXXXX";
}

void removeSaveLeftovers(const QString& folder, const QString& file_name) {
  const QByteArray prefix = hiddenPrefix(file_name, kSavingMark);
  DIR* listing = ::opendir(QFile::encodeName(folder).constData());
  if (!listing) return;
  const int dir = ::dirfd(listing);
  while (const dirent* entry = ::readdir(listing)) {
    const char* name = entry->d_name;
    if (::strncmp(name, prefix.constData(), size_t(prefix.size())) == 0 &&
        isRandomPart(name + prefix.size()))
      removeIfAbandoned(dir, name);
  }
  ::closedir(listing);
}

}  // namespace tarn::storage
