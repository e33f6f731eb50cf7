#include "save_leftovers.hpp"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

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

// Whether `name` in the folder `dir` is a save's file that nobody holds any more; its
// modification time goes to `modified`. When `remove` is set, such a file is removed.
bool isAbandoned(int dir, const char* name, bool remove, timespec* modified = nullptr) {
  const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened {};
  struct stat named {};
  // A running save holds its lock until it has renamed the file or given up: a lock that can
  // be had belongs to no live save. The name is checked to still be the file that was locked.
  const bool abandoned = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                         opened.st_uid == ::geteuid() && opened.st_nlink == 1 &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
  if (abandoned && remove) (void)::unlinkat(dir, name, 0);
  if (abandoned && modified) *modified = opened.st_mtim;
  ::close(fd);
  return abandoned;
}

// Calls `found` with each name in `folder` that is `prefix` followed by six random characters.
template <typename Found>
void forEachHiddenFile(const QString& folder, const QByteArray& prefix, Found found) {
  DIR* listing = ::opendir(QFile::encodeName(folder).constData());
  if (!listing) return;
  const int dir = ::dirfd(listing);
  while (const dirent* entry = ::readdir(listing)) {
    const char* name = entry->d_name;
    if (::strncmp(name, prefix.constData(), size_t(prefix.size())) == 0 &&
        isRandomPart(name + prefix.size()))
      found(dir, name);
  }
  ::closedir(listing);
}

}  // namespace

QByteArray savingFilePattern(const QString& folder, const QString& file_name) {
  return QFile::encodeName(folder) + "/" + hiddenPrefix(file_name, kSavingMark) + "XXXXXX";
}

QByteArray backupFilePattern(const QString& folder, const QString& file_name) {
  return QFile::encodeName(folder) + "/" + hiddenPrefix(file_name, kBackupMark) + "XXXXXX";
}

void removeSaveLeftovers(const QString& folder, const QString& file_name) {
  forEachHiddenFile(folder, hiddenPrefix(file_name, kSavingMark),
                    [](int dir, const char* name) { isAbandoned(dir, name, true); });
}

QStringList abandonedOldContentCopies(const QString& folder, const QString& file_name) {
  std::vector<std::pair<timespec, QString>> found;
  forEachHiddenFile(folder, hiddenPrefix(file_name, kBackupMark), [&](int dir, const char* name) {
    timespec modified{};
    if (isAbandoned(dir, name, false, &modified))
      found.emplace_back(modified, folder + u'/' + QFile::decodeName(name));
  });
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return std::tie(b.first.tv_sec, b.first.tv_nsec, b.second) <
           std::tie(a.first.tv_sec, a.first.tv_nsec, a.second);
  });
  QStringList copies;
  for (const auto& [modified, path] : found) copies << path;
  return copies;
}

}  // namespace tarn::storage
