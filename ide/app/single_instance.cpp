/*
 * Wraps a QLockFile: acquire() tries without waiting, and held_ keeps release() from unlocking a
 * lock this object never got.
 */
#include "single_instance.hpp"

#include <QDir>
#include <QLockFile>

SingleInstance::SingleInstance(const QString& folder)
    : path_(QDir(folder).filePath(QStringLiteral("TARNIS_PROF"))),
      lock_(std::make_unique<QLockFile>(path_)) {}

SingleInstance::~SingleInstance() {
  release();
}

bool SingleInstance::acquire() {
  if (!held_) held_ = lock_->tryLock(0);
  return held_;
}

void SingleInstance::release() {
  if (held_) lock_->unlock();
  held_ = false;
}
