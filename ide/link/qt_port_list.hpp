// PortList on QSerialPortInfo. Listing the system's ports is costly (it walks the device tree),
// so it is done only when the list is wanted. The device watch looks only at the watched
// paths, the ports chosen for the link (pseudo-terminals and symlinks among them, which the
// system does not list): one that goes away, comes back or now leads to another device (a unit
// that re-enumerated between two looks, whose symlink points at its new device) is a change.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "port_list.hpp"

namespace tarn::link {

class QtPortList : public PortList {
 public:
  std::vector<std::string> AvailablePorts() override;
  bool PollDeviceChange() override;
  void WatchPath(const std::string& path) override;

 private:
  // Watched paths present now: path -> the device it leads to.
  using Devices = std::map<std::string, std::string>;
  Devices Watched() const;

  std::vector<std::string> watched_;
  Devices last_;
};

}  // namespace tarn::link
