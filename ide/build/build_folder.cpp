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

constexpr char kScratchPrefix[] = "tarn-gpp-";
constexpr char kScratchLock[] = ".lock";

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

}  // namespace

QStringList BuildFileNames(const QString& name) {
  QStringList names;
  for (const char* extension : {".inc", ".tmp", ".bc", ".tcsym", ".map", ".def", ".bca"})
    names << name + QLatin1String(extension);
  for (const char* extension : {".asm", ".hex", ".map", ".obj", ".eep.hex", ".cof"})
    names << "$" + name + QLatin1String(extension);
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

OutputLock::~OutputLock() {
  if (fd_ >= 0) ::close(fd_);
}

OutputLock::Result OutputLock::acquire(const QString& folder, const QString& name, ToolStop* stop,
                                       const std::function<void()>& on_wait) {
  path_ = QDir(folder).filePath("." + name + ".build-lock");
  fd_ = openLockFile(QFile::encodeName(path_), true);
  if (fd_ < 0) {
    error_ = qt_error_string(errno);
    return Result::Failed;
  }
  bool told = false;
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      error_ = qt_error_string(errno);
      return Result::Failed;
    }
    if (!told && on_wait) on_wait();
    told = true;
    if (stop && stop->requested()) return Result::Stopped;
    // The other build's end is not signalled: look again a little later, with the events going
    // on meanwhile (the window stays live and a stop request ends the wait at once).
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    if (stop) QObject::connect(stop, &ToolStop::stopRequested, &loop, &QEventLoop::quit);
    loop.exec();
    if (stop && stop->requested()) return Result::Stopped;
  }
  return Result::Locked;
}

ScratchFolder::ScratchFolder(const QString& parent) {
  QByteArray pattern = QFile::encodeName(QDir(parent).filePath(kScratchPrefix)) + "XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    error_ = qt_error_string(errno);
    return;
  }
  path_ = QFile::decodeName(pattern);
  // The lock is taken under a name of its own and then given the name others look for, so no
  // other build ever finds the lock file before it is locked.
  QByteArray lock = pattern + "/.lock-XXXXXX";
  const int fd = ::mkostemp(lock.data(), O_CLOEXEC);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX) == 0 &&
      ::rename(lock.constData(), (pattern + "/" + kScratchLock).constData()) == 0) {
    lock_fd_ = fd;
  } else {
    ::close(fd);
  }
}

ScratchFolder::~ScratchFolder() {
  if (!path_.isEmpty()) QDir(path_).removeRecursively();
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

int SweepDeadScratchFolders(const QString& parent) {
  int removed = 0;
  const QDir dir(parent);
  const QStringList names = dir.entryList({QString::fromLatin1(kScratchPrefix) + "*"},
                                          QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
  for (const QString& name : names) {
    const QString path = dir.filePath(name);
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
      continue;
    // A folder without its lock is being set up or was not made by this kind of build.
    const int fd = openLockFile(native + "/" + kScratchLock, false);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && QDir(path).removeRecursively()) ++removed;
    ::close(fd);
  }
  return removed;
}

}  // namespace tarn::build
