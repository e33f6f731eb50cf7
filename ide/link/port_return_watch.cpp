#include "port_return_watch.hpp"

#include <QTimer>

namespace tarn::link {

PortReturnWatch::PortReturnWatch(std::function<void()> returned) : returned_(std::move(returned)) {
  devices_.SetChangeHandler([this] { Look(); });
}

void PortReturnWatch::Opened(const std::string& path) {
  path_ = path;
  lost_device_ = QtPortList::DeviceOf(path);
  waiting_ = false;
  devices_.WatchPath(path);
}

void PortReturnWatch::Lost() {
  waiting_ = true;
  // A device that came back before its loss was noticed shows no further change.
  if (IsBack()) QTimer::singleShot(0, &context_, [this] { Look(); });
}

bool PortReturnWatch::IsBack() const {
  if (!waiting_) return false;
  const std::optional<std::string> now = QtPortList::DeviceOf(path_);
  return now && now != lost_device_;
}

void PortReturnWatch::Look() {
  devices_.PollDeviceChange();  // only the notification is used; the path is looked at here
  if (IsBack() && returned_) returned_();
}

}  // namespace tarn::link
