// The serial ports the system knows, and whether devices came or went.
#pragma once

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
};

}  // namespace tarn::link
