// The serial ports the system knows, and whether devices came or went.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarn::link {

class PortList {
 public:
  virtual ~PortList() = default;
  // Names (paths) of the serial ports present now.
  virtual std::vector<std::string> AvailablePorts() = 0;
  // True once for each change of the devices (arrival or removal) since the last call.
  virtual bool PollDeviceChange() = 0;
  // A chosen port path the system may not list (a pseudo-terminal, a symlink): listed while it
  // exists, and its coming and going counts as a change. A list that sees every port ignores it.
  virtual void WatchPath(const std::string& path) { (void)path; }
  // Told on the list's thread when something may have changed at a watched path (its folder
  // changed); PollDeviceChange then says whether it did. False when the list cannot tell (it
  // is then polled).
  virtual bool SetChangeHandler(std::function<void()> handler) {
    (void)handler;
    return false;
  }
};

}  // namespace tarn::link
