/*
 * Picks the files to open by extension: "A.TC" matches and is returned as written, whereas
 * IsProjectPath compares case exactly.
 */
#include "startup_args.hpp"

QStringList StartupFiles(const QStringList& arguments) {
  QStringList files;
  for (const QString& arg : arguments) {
    const QString lower = arg.toLower();
    if (lower.endsWith(QLatin1String(".tprj")) || lower.endsWith(QLatin1String(".tc")) ||
        lower.endsWith(QLatin1String(".tbas")))
      files << arg;
  }
  return files;
}

bool IsProjectPath(const QString& path) {
  return path.endsWith(QLatin1String(".tprj"));
}
