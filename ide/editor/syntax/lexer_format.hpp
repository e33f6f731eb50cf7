#pragma once
// One display format of a highlighter (font, colours, style) and the default table.

#include "syntax_types.hpp"

#include <QColor>
#include <QFont>
#include <QString>

#include <array>

namespace tarn::syntax {

struct LexerFormat {
  QString name;
  QColor color;       // font colour
  QColor background;  // invalid: the editor's paper
  QFont font;
  bool operator==(const LexerFormat&) const = default;
};
using LexerFormats = std::array<LexerFormat, kFormatCount>;

// The size of the formats' font: 13 pixels of a 96-dpi screen, held in points because the
// editor control sizes its styles by points (a font set by pixels would come out tiny).
inline constexpr int kDefaultFontPoints = 10;

// A font's style as bits (1 bold, 2 italic, 4 underline, 8 strike-out) and back.
unsigned fontStyleBits(const QFont& font);
void setFontStyleBits(QFont& font, unsigned bits);

// Points of a font height given in pixels of a 96-dpi screen, and back.
int pointsFromPixels(int pixels);
int pixelsFromPoints(double points);

// The formats as a language starts with them: "Courier New" 10 points, or "DejaVu Sans Mono"
// where that font is missing.
LexerFormats defaultFormats(Language language);

// The family the formats use on this machine.
QString editorFontFamily();

}  // namespace tarn::syntax
