#pragma once
// The one way the environment hands a document, folder or web address to the desktop: the
// desktop's default program opens it. Tests install a recorder and nothing is opened.

#include <QString>
#include <QStringList>

#include <functional>

// Opens a local path (file or folder) or an address ("https://..."); false when the desktop
// could not open it.
bool ShellOpen(const QString& target);

// Replaces the desktop for the lifetime of the object and records every target.
class ScopedShellRecorder {
 public:
  explicit ScopedShellRecorder(bool result = true);
  ~ScopedShellRecorder();
  ScopedShellRecorder(const ScopedShellRecorder&) = delete;
  ScopedShellRecorder& operator=(const ScopedShellRecorder&) = delete;

  const QStringList& opened() const { return opened_; }

 private:
  QStringList opened_;
  std::function<bool(const QString&)> previous_;
};
