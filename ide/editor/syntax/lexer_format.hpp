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

// The formats as a language starts with them: "Courier New" 13 pixels, or "DejaVu Sans Mono"
// where that font is missing.
LexerFormats defaultFormats(Language language);

// The family the formats use on this machine.
QString editorFontFamily();

}  // namespace tarn::syntax
