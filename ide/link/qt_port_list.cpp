#include "qt_port_list.hpp"

#include <sys/stat.h>

#include <QSerialPortInfo>
#include <algorithm>
#include <filesystem>
#include <optional>

namespace tarn::link {

namespace {

std::string Identity(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
         std::to_string(st.st_rdev) + ":" + std::to_string(st.st_ctim.tv_sec) + "." +
         std::to_string(st.st_ctim.tv_nsec);
}

// The folder `path` lies in, or the nearest one above it that exists now (a folder that comes
// later, such as the one of a unit's by-id links, shows as a change of its parent).
std::string ExistingFolderOf(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path folder = path.parent_path();
  while (folder.has_relative_path() && !std::filesystem::is_directory(folder, ec))
    folder = folder.parent_path();
  return folder.string();
}

constexpr int kSymlinkHops = 8;

}  // namespace

// The node and, for a symlink, the link itself: made again, both differ even when the new
// device got the old one's name.
std::optional<std::string> QtPortList::DeviceOf(const std::string& path) {
  struct stat target {};
  struct stat link {};
  if (::stat(path.c_str(), &target) != 0 || ::lstat(path.c_str(), &link) != 0) return std::nullopt;
  return Identity(target) + "/" + Identity(link);
}

void QtPortList::WatchPath(const std::string& path) {
  if (path.empty() || std::find(watched_.begin(), watched_.end(), path) != watched_.end()) return;
  watched_.push_back(path);
  // Only this path joins what was seen: a change of the others still counts at the next poll.
  if (std::optional<std::string> device = DeviceOf(path)) last_[path] = *device;
  UpdateFolderWatch();
}

bool QtPortList::SetChangeHandler(std::function<void()> handler) {
  change_handler_ = std::move(handler);
  if (!folders_) {
    folders_ = std::make_unique<QFileSystemWatcher>();
    QObject::connect(folders_.get(), &QFileSystemWatcher::directoryChanged, [this] {
      // A folder that came or went moves the watch before the change is told, so that the
      // look that follows sees what happened in the new folder meanwhile.
      UpdateFolderWatch();
      if (change_handler_) change_handler_();
    });
  }
  UpdateFolderWatch();
  return true;
}

std::set<std::string> QtPortList::FoldersToWatch() const {
  std::set<std::string> folders;
  for (const std::string& watched : watched_) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(watched, ec);
    for (int hop = 0; hop < kSymlinkHops && !ec; ++hop) {
      folders.insert(ExistingFolderOf(path));
      if (!std::filesystem::is_symlink(path, ec)) break;
      const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
      path = target.is_absolute() ? target : path.parent_path() / target;
    }
  }
  return folders;
}

void QtPortList::UpdateFolderWatch() {
  if (!folders_) return;
  const std::set<std::string> wanted = FoldersToWatch();
  const QStringList now = folders_->directories();
  for (const QString& folder : now)
    if (!wanted.count(folder.toStdString())) folders_->removePath(folder);
  for (const std::string& folder : wanted)
    if (!now.contains(QString::fromStdString(folder)))
      folders_->addPath(QString::fromStdString(folder));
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
