#include "qt_port_list.hpp"

#include <QSerialPortInfo>
#include <filesystem>

namespace tarn::link {

QtPortList::QtPortList() {
  last_ = Snapshot();
}

void QtPortList::AddWatchedPath(const std::string& path) {
  watched_.push_back(path);
  last_ = Snapshot();
}

std::set<std::string> QtPortList::Snapshot() {
  std::set<std::string> now;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    now.insert(info.systemLocation().toStdString());
  std::error_code ec;
  for (const std::string& p : watched_)
    if (std::filesystem::exists(p, ec)) now.insert(p);
  return now;
}

std::vector<std::string> QtPortList::AvailablePorts() {
  std::set<std::string> now = Snapshot();
  return {now.begin(), now.end()};
}

bool QtPortList::PollDeviceChange() {
  std::set<std::string> now = Snapshot();
  if (now == last_) return false;
  last_ = std::move(now);
  return true;
}

}  // namespace tarn::link
