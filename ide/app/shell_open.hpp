#pragma once
// The one way the environment hands a document, folder or web address to the desktop: the
// desktop's default program opens it. When that fails, a message box says which target and why,
// in the interface's language. Tests install a recorder and nothing is opened.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Why a target was not opened.
enum class ShellOpenFailure {
  kNone,        // opened
  kMissing,     // a local path that does not exist
  kNotAllowed,  // neither a local path nor a web address (or empty)
  kNoProgram,   // the desktop has no program for it, or the program did not start
};

// The address the desktop gets for a target: an absolute local path becomes a file address;
// "page.html#part" keeps its part as the address's fragment when the path with "#" names no
// file. Anything else is taken as an address as written.
QUrl ShellTargetUrl(const QString& target);

// Whether the desktop may be given the target at all (before any program is asked).
ShellOpenFailure CheckShellTarget(const QString& target);

// Opens a local path (file or folder) or an address ("https://..."); false when it could not be
// opened, after a message box has said why.
bool ShellOpen(const QString& target);

// Replaces the desktop for the lifetime of the object and records every target.
class ScopedShellRecorder {
 public:
  explicit ScopedShellRecorder(bool result = true);
  // Answers every target with this failure (kNone: opened).
  explicit ScopedShellRecorder(ShellOpenFailure answer);
  ~ScopedShellRecorder();
  ScopedShellRecorder(const ScopedShellRecorder&) = delete;
  ScopedShellRecorder& operator=(const ScopedShellRecorder&) = delete;

  const QStringList& opened() const { return opened_; }

 private:
  QStringList opened_;
  std::function<ShellOpenFailure(const QString&)> previous_;
};
