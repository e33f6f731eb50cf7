// The build's hold on the project folder and on its private scratch folder.
//
// A project folder may be shared: another user, or another build, may put files there. So the
// build writes none of its files through a symbolic link found at one of its names, and holds a
// lock on its output names while it runs, so that two builds of projects with the same name
// in one folder never mix their outputs. The headers' prepared copies live in a private
// folder under the system's temporary folder; one left by a build that was killed is removed
// by the next build.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tarn::build {

class ToolStop;

// Every name in the project folder that a build of `name` writes or removes: the compiler's
// outputs and the assembler listing. Everything else of a build lives in its private folder.
QStringList BuildFileNames(const QString& name);

// The first of the build's files in folder that is a symbolic link; empty when none is.
QString FirstLinkedBuildFile(const QString& folder, const QString& name);

// The first of files (full paths) that lies in folder at one of the names a build of `name`
// writes there; empty when none does. Such a file of the project would be replaced or removed.
QString FirstFileAtBuildName(const QString& folder, const QString& name, const QStringList& files);

// An exclusive lock on the output names of `name` in `folder`, held while this lives. The lock
// file ".<name>.build-lock" is removed when the lock is let go; a build that was waiting for it
// then finds its lock gone and takes a new one, so no two builds ever hold locks on different
// files of that name.
class OutputLock {
 public:
  enum class Result { Locked, Stopped, Failed };

  OutputLock() = default;
  ~OutputLock();
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;

  // Takes the lock. While another build holds it, on_wait is called once and the events of the
  // calling thread go on until the lock is free or stop is requested. Failed (with error()) when
  // the lock file cannot be opened (it is a link, or the folder takes no file).
  Result acquire(const QString& folder, const QString& name, ToolStop* stop,
                 const std::function<void()>& on_wait);
  const QString& path() const { return path_; }
  const QString& error() const { return error_; }

 private:
  int fd_ = -1;
  QString path_;
  QString error_;
};

// The private folders of a build: the headers' prepared copies under the system's temporary
// folder, the build's own scratch files and the tools' outputs in the project folder (so that
// they can be renamed into place).
inline constexpr char kHeaderCopiesPrefix[] = "tarn-gpp-";
inline constexpr char kBuildWorkPrefix[] = ".tarn-build-";

// A private folder (mode 0700) for one build's scratch files, made under parent as
// "<prefix>XXXXXX" and removed with everything in it when this goes. While it lives, it is
// locked, which tells other builds that its build runs; SweepDeadScratchFolders removes those
// whose build is gone, also one that was killed before it could lock its folder.
class ScratchFolder {
 public:
  explicit ScratchFolder(const QString& parent, const char* prefix = kHeaderCopiesPrefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool isValid() const { return !path_.isEmpty(); }
  const QString& path() const { return path_; }
  const QString& error() const { return error_; }

 private:
  QString path_;
  QString error_;
  int lock_fd_ = -1;
};

// Removes the scratch folders "<prefix>XXXXXX" under parent that belong to this user and whose
// build no longer runs (a build killed before it could clean up). Returns how many were removed.
int SweepDeadScratchFolders(const QString& parent, const char* prefix = kHeaderCopiesPrefix);

}  // namespace tarn::build
