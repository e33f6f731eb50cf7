// PortList on QSerialPortInfo. Pseudo-terminals are not listed by the system, so configured
// paths are watched as well; a change of the set of present ports counts as a device event.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "port_list.hpp"

namespace tarn::link {

class QtPortList : public PortList {
 public:
  QtPortList();
  // A typed or configured port path that is listed and watched while it exists.
  void AddWatchedPath(const std::string& path);
  std::vector<std::string> AvailablePorts() override;
  bool PollDeviceChange() override;

 private:
  std::set<std::string> Snapshot();

  std::vector<std::string> watched_;
  std::set<std::string> last_;
};

}  // namespace tarn::link
