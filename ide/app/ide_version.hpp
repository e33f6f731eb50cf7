#pragma once
// The environment's own version as text and as the number stored in settings and projects.

#include <QString>

// The program's version text ("1.54").
QString IdeVersionText();
// major * 256 + minor of the leading "major.minor" of a version text; 0 when it has none.
int IdeVersionNumber(const QString& text);
