#pragma once
// The guard that tells a second running environment: a lock file "TARNIS_PROF" in the user's
// runtime folder, held for the life of the process (a stale lock of a crashed one is taken over).

#include <QString>

#include <memory>

class QLockFile;

class SingleInstance {
 public:
  explicit SingleInstance(const QString& folder);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process holds the lock; false when another instance does.
  bool acquire();
  void release();
  bool held() const { return held_; }
  QString lockPath() const { return path_; }

 private:
  QString path_;
  std::unique_ptr<QLockFile> lock_;
  bool held_ = false;
};
