// Removes the build's scratch files on a thread of its own. Removing a file the tools have just
// written costs the file system real work; handed over here, it happens while the next tool
// runs instead of between the tools.
#pragma once

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tarn::build {

class FileRemover {
 public:
  FileRemover() = default;
  FileRemover(const FileRemover&) = delete;
  FileRemover& operator=(const FileRemover&) = delete;
  // Waits until every file handed over is gone.
  ~FileRemover();

  // Removes the files, in this order, after those handed over before; a file that is not
  // there is no error. Returns at once.
  void remove(const QStringList& paths);
  // Returns once every file handed over so far has been removed (or found missing).
  void wait();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<QString> queue_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace tarn::build
