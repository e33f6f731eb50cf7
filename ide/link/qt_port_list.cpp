#include "qt_port_list.hpp"

#include <sys/stat.h>

#include <QSerialPortInfo>
#include <algorithm>
#include <optional>
#include <set>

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

void QtPortList::WatchPath(const std::string& path) {
  if (path.empty() || std::find(watched_.begin(), watched_.end(), path) != watched_.end()) return;
  watched_.push_back(path);
  // Only this path joins what was seen: a change of the others still counts at the next poll.
  if (std::optional<std::string> device = DeviceOf(path)) last_[path] = *device;
}

QtPortList::Devices QtPortList::Watched() const {
  Devices now;
  for (const std::string& p : watched_)
    if (std::optional<std::string> device = DeviceOf(p)) now[p] = *device;
  return now;
}

std::vector<std::string> QtPortList::AvailablePorts() {
  std::set<std::string> paths;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    paths.insert(info.systemLocation().toStdString());
  for (const auto& [path, device] : Watched()) paths.insert(path);
  return {paths.begin(), paths.end()};
}

bool QtPortList::PollDeviceChange() {
  Devices now = Watched();
  if (now == last_) return false;
  last_ = std::move(now);
  return true;
}

}  // namespace tarn::link
