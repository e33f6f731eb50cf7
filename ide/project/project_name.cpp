/*
 * Scans a project name character by character and refuses it at the first one unfit for a file
 * name.
 */
#include "project_name.hpp"

namespace tarn::project {

bool IsPlainProjectName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    if (u == u'/' || u == u'\\' || u == u'"' || u < 0x20 || u == 0x7f) return false;
    // Also catches U+0080 to U+009F, which the tests above let through.
    if (c.category() == QChar::Other_Control) return false;
  }
  return true;
}

}  // namespace tarn::project
