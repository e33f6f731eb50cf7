// Waits for a port whose device went away to come back: once its path leads to a device again
// (another one than the device that was lost, so that a node not yet removed does not count),
// the owner is told and may open the port again. The port's folder is watched through the
// system's notifications; nothing runs while nothing changes there.
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>

#include "qt_port_list.hpp"

namespace tarn::link {

class PortReturnWatch {
 public:
  // `returned` is told on this thread's event loop.
  explicit PortReturnWatch(std::function<void()> returned);

  // The port at `path` was opened: its device is the one whose loss may follow.
  void Opened(const std::string& path);
  // The opened device went away: from now on its return is told (also when it is back already).
  void Lost();
  // An open after the return failed: the next change of the device is waited for (no look at
  // once, so that a device another program holds is not tried over and over).
  void KeepWaiting() { waiting_ = true; }
  // No return is wanted any more (the port was closed on purpose or another one opened).
  void Forget() { waiting_ = false; }
  bool waiting() const { return waiting_; }
  // While waiting: the path leads to a device again.
  bool IsBack() const;

 private:
  void Look();

  std::function<void()> returned_;
  QObject context_;  // a look queued on the event loop ends with the watch
  QtPortList devices_;
  std::string path_;
  std::optional<std::string> lost_device_;
  bool waiting_ = false;
};

}  // namespace tarn::link
