#include "file_remover.hpp"

#include <QFile>

namespace tarn::build {

FileRemover::~FileRemover() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void FileRemover::remove(const QStringList& paths) {
  {
    std::lock_guard lock(mutex_);
    for (const QString& path : paths) queue_.push_back(path);
    if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
  }
  changed_.notify_all();
}

void FileRemover::wait() {
  std::unique_lock lock(mutex_);
  // What the thread has not begun is removed here: handing it over and waiting to be woken
  // would cost more than the removal.
  while (!queue_.empty()) {
    const QString path = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    QFile::remove(path);
    lock.lock();
  }
  changed_.wait(lock, [this] { return !busy_; });
}

void FileRemover::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    // Files handed over before the end are still removed.
    if (queue_.empty()) return;
    const QString path = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    QFile::remove(path);
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace tarn::build
