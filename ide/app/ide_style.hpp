#pragma once
// The look of menus, toolbars and status bar: styles 0 native, 1 flat, 2 office, 3 standard,
// 4 ultra-flat, mapped onto the Qt styles this system has.

#include <QString>

// -1 (nothing stored) becomes 0; other values stay.
inline int NormalizedIdeStyle(int style) {
  return style == -1 ? 0 : style;
}
// The Qt style for a look; empty for the platform's own (0) and for values it does not know.
QString IdeStyleName(int style);
