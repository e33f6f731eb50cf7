/*
 * Looks 1, 2 and 4 all share Fusion, so their Qt style is the same.
 */
#include "ide_style.hpp"

QString IdeStyleName(int style) {
  switch (style) {
    case 1:
    case 2:
    case 4: return QStringLiteral("Fusion");
    case 3: return QStringLiteral("Windows");
    default: return QString();
  }
}
