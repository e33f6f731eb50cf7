/*
 * Turns a target string into a checked request to the desktop. ShellOpen passes the target to a
 * replacement opener when one is set, else to desktopOpen, which runs CheckShellTarget before
 * QDesktopServices sees the address. Any answer but kNone ends in a message box and false. The
 * opener is one shared slot that ScopedShellRecorder fills and puts back, so nested recorders must
 * end in reverse order.
 */
#include "shell_open.hpp"

#include "message_box.hpp"
#include "shell_texts.hpp"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace {

// Empty unless a recorder is installed; an empty function means the real desktop.
std::function<ShellOpenFailure(const QString&)>& opener() {
  static std::function<ShellOpenFailure(const QString&)> open;
  return open;
}

// The local path of a target and its fragment: the whole target when it exists as written (a
// folder may hold "#" in its name), else the part before the last "#".
QPair<QString, QString> splitLocal(const QString& target) {
  const qsizetype hash = target.lastIndexOf(QLatin1Char('#'));
  // With no file named "/d/a.html#x", that target splits into "/d/a.html" and "x".
  if (hash < 0 || QFileInfo::exists(target)) return {target, QString()};
  return {target.left(hash), target.mid(hash + 1)};
}

ShellOpenFailure desktopOpen(const QString& target) {
  const ShellOpenFailure check = CheckShellTarget(target);
  if (check != ShellOpenFailure::kNone) return check;
  return QDesktopServices::openUrl(ShellTargetUrl(target)) ? ShellOpenFailure::kNone
                                                           : ShellOpenFailure::kNoProgram;
}

QString failureText(ShellOpenFailure failure, const QString& target) {
  const char* key = failure == ShellOpenFailure::kMissing      ? "IDS_SHELL_MISSING"
                    : failure == ShellOpenFailure::kNotAllowed ? "IDS_SHELL_NOT_ALLOWED"
                                                               : "IDS_SHELL_NO_PROGRAM";
  return ShellTexts().GetLangText(key).arg(target);
}

}  // namespace

QUrl ShellTargetUrl(const QString& target) {
  if (!QDir::isAbsolutePath(target)) return QUrl(target);
  const auto [path, fragment] = splitLocal(target);
  QUrl url = QUrl::fromLocalFile(path);
  // Set apart from the path, because fromLocalFile would encode a "#" as part of the file name.
  if (!fragment.isEmpty()) url.setFragment(fragment);
  return url;
}

ShellOpenFailure CheckShellTarget(const QString& target) {
  if (target.trimmed().isEmpty()) return ShellOpenFailure::kNotAllowed;
  if (QDir::isAbsolutePath(target))
    return QFileInfo::exists(splitLocal(target).first) ? ShellOpenFailure::kNone
                                                       : ShellOpenFailure::kMissing;
  // Only web addresses besides local paths: nothing else is handed to the desktop.
  const QUrl url(target);
  if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
    return ShellOpenFailure::kNone;
  return ShellOpenFailure::kNotAllowed;
}

bool ShellOpen(const QString& target) {
  const ShellOpenFailure failure = opener() ? opener()(target) : desktopOpen(target);
  if (failure == ShellOpenFailure::kNone) return true;
  ShowMessageBox(failureText(failure, target), mtError, mbOK);
  return false;
}

ScopedShellRecorder::ScopedShellRecorder(bool result)
    : ScopedShellRecorder(result ? ShellOpenFailure::kNone : ShellOpenFailure::kNoProgram) {}

ScopedShellRecorder::ScopedShellRecorder(ShellOpenFailure answer) : previous_(opener()) {
  // The lambda stands in for desktopOpen as a whole, so CheckShellTarget is not run and missing or
  // refused targets are recorded too. It holds `this`, which is why the destructor must put the
  // previous opener back.
  opener() = [this, answer](const QString& target) {
    opened_ << target;
    return answer;
  };
}

ScopedShellRecorder::~ScopedShellRecorder() {
  opener() = previous_;
}
