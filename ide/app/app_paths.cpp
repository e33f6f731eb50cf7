#include "app_paths.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

QString ProgramFolder() {
  QString folder = QCoreApplication::applicationDirPath();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

QString CompilerProgram(const QString& program_folder) {
  return program_folder + QStringLiteral("bin/tarncomp");
}

QString RuntimeFolder() {
  // $XDG_RUNTIME_DIR, or without it Qt's private per-user folder under the temporary folder:
  // a shared folder would make one user's running (or crashed) environment block every other's.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty()) return runtime;
  // Qt refuses a per-user folder that someone else owns: the user's own cache folder then.
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  QDir().mkpath(cache);
  return cache;
}
