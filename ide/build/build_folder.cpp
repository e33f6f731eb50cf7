#include "build_folder.hpp"

#include "tool_runner.hpp"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn::build {

namespace {

// The lock file of a scratch folder that an earlier version of the build made.
constexpr char kInnerLock[] = "/.lock";

// Opens a lock file without following a link and without waiting on something that is not a
// plain file (a named pipe would block the open).
int openLockFile(const QByteArray& path, bool create) {
  const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0);
  const int fd = ::open(path.constData(), flags, 0666);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// The open file or folder fd is the one at path (not removed, not replaced).
bool isFileAt(int fd, const QByteArray& path) {
  struct stat open_st {
  }, path_st{};
  return ::fstat(fd, &open_st) == 0 && open_st.st_nlink > 0 &&
         ::lstat(path.constData(), &path_st) == 0 && open_st.st_dev == path_st.st_dev &&
         open_st.st_ino == path_st.st_ino;
}

// A name that mkdtemp made from prefix: six letters or digits after it.
bool isMadeName(const QString& name, const QString& prefix) {
  if (name.size() != prefix.size() + 6 || !name.startsWith(prefix)) return false;
  for (const QChar c : QStringView(name).sliced(prefix.size()))
    if (c.unicode() > 0x7f || !c.isLetterOrNumber()) return false;
  return true;
}

// A scratch folder of an earlier version whose build still runs holds a lock in its ".lock".
bool innerLockHeld(const QByteArray& folder) {
  const int fd = openLockFile(folder + kInnerLock, false);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

}  // namespace

QStringList BuildFileNames(const QString& name) {
  QStringList names;
  for (const char* extension : {".bc", ".tcsym", ".map", ".def", ".bca"})
    names << name + QLatin1String(extension);
  names << QStringLiteral("asm.lst");
  return names;
}

QString FirstLinkedBuildFile(const QString& folder, const QString& name) {
  for (const QString& file : BuildFileNames(name)) {
    const QString path = QDir(folder).filePath(file);
    if (QFileInfo(path).isSymLink()) return path;
  }
  return {};
}

QString FirstFileAtBuildName(const QString& folder, const QString& name, const QStringList& files) {
  const QStringList names = BuildFileNames(name);
  const QString own = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  for (const QString& file : files) {
    const QFileInfo info(file);
    if (QDir::cleanPath(info.absolutePath()) == own && names.contains(info.fileName())) return file;
  }
  return {};
}

OutputLock::~OutputLock() {
  if (fd_ < 0) return;
  // Removed while it is still locked: a build waiting on this file finds it gone once it gets
  // the lock, and locks the file at the name then.
  if (isFileAt(fd_, QFile::encodeName(path_))) ::unlink(QFile::encodeName(path_).constData());
  ::close(fd_);
}

OutputLock::Result OutputLock::acquire(const QString& folder, const QString& name, ToolStop* stop,
                                       const std::function<void()>& on_wait) {
  path_ = QDir(folder).filePath("." + name + ".build-lock");
  const QByteArray native = QFile::encodeName(path_);
  bool told = false;
  for (;;) {
    fd_ = openLockFile(native, true);
    if (fd_ < 0) {
      error_ = qt_error_string(errno);
      return Result::Failed;
    }
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) {
        error_ = qt_error_string(errno);
        return Result::Failed;
      }
      if (!told && on_wait) on_wait();
      told = true;
      if (stop && stop->requested()) return Result::Stopped;
      // The other build's end is not signalled: look again a little later, with the events
      // going on meanwhile (the window stays live and a stop request ends the wait at once).
      QEventLoop loop;
      QTimer::singleShot(100, &loop, &QEventLoop::quit);
      if (stop) QObject::connect(stop, &ToolStop::stopRequested, &loop, &QEventLoop::quit);
      loop.exec();
      if (stop && stop->requested()) return Result::Stopped;
    }
    if (isFileAt(fd_, native)) return Result::Locked;
    // The build that held it removed it: the lock is the file at the name now.
    ::close(fd_);
    fd_ = -1;
  }
}

ScratchFolder::ScratchFolder(const QString& parent, const char* prefix) {
  const QByteArray base = QFile::encodeName(QDir(parent).filePath(QString::fromLatin1(prefix)));
  // The folder itself is the lock. Between its making and its locking another build may take
  // it for one whose build was killed and remove it: then a new one is made.
  for (int attempt = 0; attempt < 100; ++attempt) {
    QByteArray made = base + "XXXXXX";
    if (!::mkdtemp(made.data())) {
      error_ = qt_error_string(errno);
      return;
    }
    const int fd = ::open(made.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) continue;
      error_ = qt_error_string(errno);
      ::rmdir(made.constData());
      return;
    }
    int locked;
    while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {}
    if (locked == 0 && isFileAt(fd, made)) {
      path_ = QFile::decodeName(made);
      lock_fd_ = fd;
      return;
    }
    ::close(fd);
  }
  error_ = qt_error_string(EAGAIN);
}

ScratchFolder::~ScratchFolder() {
  if (!path_.isEmpty()) QDir(path_).removeRecursively();
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

int SweepDeadScratchFolders(const QString& parent, const char* prefix) {
  int removed = 0;
  const QDir dir(parent);
  const QString start = QString::fromLatin1(prefix);
  const QStringList names =
      dir.entryList({start + "*"}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
  for (const QString& name : names) {
    if (!isMadeName(name, start)) continue;
    const QString path = dir.filePath(name);
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // Only this user's folders as mkdtemp makes them.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 07777) != 0700)
      continue;
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && !innerLockHeld(native) &&
        QDir(path).removeRecursively())
      ++removed;
    ::close(fd);
  }
  return removed;
}

}  // namespace tarn::build
