// PortList on QSerialPortInfo. Listing the system's ports is costly (it walks the device tree),
// so it is done only when the list is wanted. The device watch looks only at the watched
// paths, the ports chosen for the link (pseudo-terminals and symlinks among them, which the
// system does not list): one that goes away, comes back or now leads to another device (a unit
// that re-enumerated between two looks, whose symlink points at its new device) is a change.
// The folders those paths (and their symlinks' targets) lie in are watched by the file system's
// notifications, so that nothing is looked at while nothing changes there.
#pragma once

#include <QFileSystemWatcher>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "port_list.hpp"

namespace tarn::link {

class QtPortList : public PortList {
 public:
  // What a path leads to now (the device node and, for a symlink, the link itself), as a text
  // that differs once the device was unplugged and plugged in again; none when it is missing.
  static std::optional<std::string> DeviceOf(const std::string& path);

  std::vector<std::string> AvailablePorts() override;
  bool PollDeviceChange() override;
  void WatchPath(const std::string& path) override;
  // Watches the folders from here on, on the calling thread's event loop.
  bool SetChangeHandler(std::function<void()> handler) override;

 private:
  // Watched paths present now: path -> the device it leads to.
  using Devices = std::map<std::string, std::string>;
  Devices Watched() const;
  // The nearest existing folder of each watched path and of each symlink target on its way.
  std::set<std::string> FoldersToWatch() const;
  void UpdateFolderWatch();

  std::vector<std::string> watched_;
  Devices last_;
  std::unique_ptr<QFileSystemWatcher> folders_;
  std::function<void()> change_handler_;
};

}  // namespace tarn::link
