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

// Every name in the project folder that a build of `name` writes or removes: the compile
// input, the preprocessed source, the compiler's outputs, the assembler step's files and the
// assembler listing.
QStringList BuildFileNames(const QString& name);

// The first of the build's files in folder that is a symbolic link; empty when none is.
QString FirstLinkedBuildFile(const QString& folder, const QString& name);

// An exclusive lock on the output names of `name` in `folder`, held while this lives. The lock
// file ".<name>.build-lock" stays in the folder (removing it would let a waiting build lock a
// file nobody else sees).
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

// A private folder (mode 0700) for one build's scratch files, made under parent as
// "tarn-gpp-XXXXXX" and removed with everything in it when this goes. While it lives, a lock in
// it tells other builds that its build runs; SweepDeadScratchFolders removes those whose build
// is gone.
class ScratchFolder {
 public:
  explicit ScratchFolder(const QString& parent);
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

// Removes the scratch folders under parent that belong to this user and whose build no longer
// runs (a build killed before it could clean up). Returns how many were removed.
int SweepDeadScratchFolders(const QString& parent);

}  // namespace tarn::build
