#include "qt_port_list.hpp"

#include <sys/stat.h>

#include <QSerialPortInfo>
#include <algorithm>

namespace tarn::link {

namespace {

std::string Identity(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
         std::to_string(st.st_rdev) + ":" + std::to_string(st.st_ctim.tv_sec) + "." +
         std::to_string(st.st_ctim.tv_nsec);
}

// What a path leads to now (the node and, for a symlink, the link itself: made again, both
// differ even when the new device got the old one's name); none when it does not exist.
std::optional<std::string> DeviceOf(const std::string& path) {
  struct stat target {};
  struct stat link {};
  if (::stat(path.c_str(), &target) != 0 || ::lstat(path.c_str(), &link) != 0) return std::nullopt;
  return Identity(target) + "/" + Identity(link);
}

}  // namespace

QtPortList::QtPortList() {
  last_ = Snapshot();
}

void QtPortList::WatchPath(const std::string& path) {
  if (path.empty() || std::find(watched_.begin(), watched_.end(), path) != watched_.end()) return;
  watched_.push_back(path);
  // Only this path joins what was seen: a change of the others still counts at the next poll.
  if (std::optional<std::string> device = DeviceOf(path)) last_[path] = *device;
}

QtPortList::Ports QtPortList::Snapshot() const {
  Ports now;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    const std::string path = info.systemLocation().toStdString();
    now[path] = DeviceOf(path).value_or(path);
  }
  for (const std::string& p : watched_)
    if (std::optional<std::string> device = DeviceOf(p)) now[p] = *device;
  return now;
}

std::vector<std::string> QtPortList::AvailablePorts() {
  std::vector<std::string> paths;
  for (const auto& [path, device] : Snapshot()) paths.push_back(path);
  return paths;
}

bool QtPortList::PollDeviceChange() {
  Ports now = Snapshot();
  if (now == last_) return false;
  last_ = std::move(now);
  return true;
}

}  // namespace tarn::link
