/*
 * Supplies the editor's default look: font family, conversions between pixels, points and style
 * bits, and a table of colours and styles for one language. The table mixes fixed colours with
 * ones from the application's palette, so a QGuiApplication must exist before it is built.
 */
#include "lexer_format.hpp"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

#include <cmath>

namespace tarn::syntax {

QString editorFontFamily() {
  // Looked up once and then kept, so a font installed while the program runs is not noticed.
  static const QString family = [] {
    const QString wanted = QStringLiteral("Courier New");
    return QFontDatabase::hasFamily(wanted) ? wanted : QStringLiteral("DejaVu Sans Mono");
  }();
  return family;
}

namespace {
// Each style has its own bit, so they combine by "or": bold and italic together give 3.
constexpr unsigned kBold = 1, kItalic = 2, kUnderline = 4, kStrikeOut = 8;
}  // namespace

unsigned fontStyleBits(const QFont& f) {
  return (f.bold() ? kBold : 0) | (f.italic() ? kItalic : 0) | (f.underline() ? kUnderline : 0) |
         (f.strikeOut() ? kStrikeOut : 0);
}

// Sets all four styles, switching off those whose bit is missing, so it exactly reverses
// fontStyleBits.
void setFontStyleBits(QFont& f, unsigned bits) {
  f.setBold(bits & kBold);
  f.setItalic(bits & kItalic);
  f.setUnderline(bits & kUnderline);
  f.setStrikeOut(bits & kStrikeOut);
}

int pointsFromPixels(int pixels) {
  // 72.0 forces floating-point division: 13 pixels give 9.75 and round to 10, where whole numbers
  // would cut to 9.
  return static_cast<int>(std::lround(pixels * 72.0 / 96));
}

int pixelsFromPoints(double points) {
  // 10 points give 13.33 and round to 13 pixels, which pointsFromPixels turns back into 10.
  // Rounding makes the way from pixels to points and back inexact for some sizes: 14 pixels become
  // 11 points and then 15 pixels.
  return static_cast<int>(std::lround(points * 96 / 72));
}

LexerFormats defaultFormats(Language language) {
  // The palette is read at the time of the call; formats made earlier keep their old colours when
  // the palette changes.
  const QPalette palette = QGuiApplication::palette();
  const QColor window_text = palette.color(QPalette::WindowText);
  QFont base(editorFontFamily());
  base.setPointSize(kDefaultFontPoints);
  base.setStyleHint(QFont::TypeWriter);

  // The index just picks the name; an entry's place in the result comes from the order of the
  // calls below. Without a background argument the colour is an invalid QColor, meaning none is
  // set.
  auto make = [&](int index, QColor color, bool bold, bool italic, QColor background = {}) {
    LexerFormat f;
    f.name = formatName(index);
    f.color = color;
    f.background = background;
    f.font = base;
    f.font.setBold(bold);
    f.font.setItalic(italic);
    return f;
  };
  // The light shade a Sub or block is drawn on while the caret is inside it.
  const QColor sub_background =
      language == Language::TarnBasic ? QColor(234, 255, 238) : QColor(185, 209, 234);
  return {
      make(kFmtDefault, window_text, false, false),
      make(kFmtSymbol, QColor(128, 0, 0), true, false),
      make(kFmtNumber, QColor(128, 128, 0), true, false),
      make(kFmtString, QColor(0, 128, 128), false, false),
      make(kFmtIdentifier, window_text, false, false),
      make(kFmtReservedWord, QColor(0, 128, 0), true, false),
      make(kFmtComment, QColor(0, 0, 255), true, true),
      make(kFmtPreprocessor, QColor(128, 0, 128), false, true),
      make(kFmtLineSeparator, window_text, false, false, QColor(255, 0, 0)),
      make(kFmtSubBackground, window_text, false, false, sub_background),
      make(kFmtMarkedBlock, palette.color(QPalette::HighlightedText), false, false,
           palette.color(QPalette::Highlight)),
      make(kFmtLibrary, QColor(0, 0, 128), true, false),
  };
}

}  // namespace tarn::syntax
