#include "app_paths.hpp"

#include <QCoreApplication>
#include <QDir>

QString ProgramFolder() {
  QString folder = QCoreApplication::applicationDirPath();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

QString CompilerProgram(const QString& program_folder) {
  return program_folder + QStringLiteral("bin/tarncomp");
}

QString RuntimeFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime;
  return QDir::tempPath();
}
