// PortList on QSerialPortInfo. Pseudo-terminals are not listed by the system, so the chosen
// paths are watched as well. A change of the present ports counts as a device event, and so
// does a watched path that now leads to another device (a unit that re-enumerated between two
// looks, whose symlink points at its new device).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "port_list.hpp"

namespace tarn::link {

class QtPortList : public PortList {
 public:
  QtPortList();
  std::vector<std::string> AvailablePorts() override;
  bool PollDeviceChange() override;
  void WatchPath(const std::string& path) override;

 private:
  // Present ports: path -> the device it leads to.
  using Ports = std::map<std::string, std::string>;
  Ports Snapshot() const;

  std::vector<std::string> watched_;
  Ports last_;
};

}  // namespace tarn::link
