#include "shell_open.hpp"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace {

std::function<bool(const QString&)>& opener() {
  static std::function<bool(const QString&)> open;
  return open;
}

bool desktopOpen(const QString& target) {
  const QUrl url = QDir::isAbsolutePath(target) ? QUrl::fromLocalFile(target) : QUrl(target);
  // Only local files and web addresses: nothing else is handed to the desktop.
  if (!url.isLocalFile() && url.scheme() != QLatin1String("https") &&
      url.scheme() != QLatin1String("http"))
    return false;
  return QDesktopServices::openUrl(url);
}

}  // namespace

bool ShellOpen(const QString& target) {
  if (target.isEmpty()) return false;
  if (opener()) return opener()(target);
  return desktopOpen(target);
}

ScopedShellRecorder::ScopedShellRecorder(bool result) : previous_(opener()) {
  opener() = [this, result](const QString& target) {
    opened_ << target;
    return result;
  };
}

ScopedShellRecorder::~ScopedShellRecorder() {
  opener() = previous_;
}
