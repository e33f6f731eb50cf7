/*
 * Binds the stored editor settings to the fields of an EditorSettings object and writes those
 * fields to the control. Registration builds a getter and a setter for each key. A setter checks
 * or trims its value where that matters, stores it and only then runs `changed`. Applying goes the
 * other way, from the fields to the control, and reads nothing back from it. The getters and
 * setters hold references into the settings object, so it must live as long as the registry may
 * call them.
 */
#include "editor_settings.hpp"

#include "editor_control.hpp"
#include "lexer_format.hpp"
#include "lexer_format_properties.hpp"
#include "trs_prop_registry.hpp"

#include <QRegularExpression>

namespace tarn::editor {

namespace {

// applyEditorSettings opens and closes these two margins independently: the first follows
// line_numbers, the second gutter_visible.
constexpr int kLineNumberMargin = 0;
constexpr int kSymbolMargin = 1;

// Starting font of both the text and the line numbers. The style hint matters when the family is
// not installed: it then steers Qt's font matching towards a typewriter face.
QFont editorFont() {
  QFont font(syntax::editorFontFamily());
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(syntax::kDefaultFontPoints);
  return font;
}

// A colour property stored as the colour's name or number; an unreadable value changes nothing.
void addColor(TrsPropertyRegistry& r, const QString& key, QColor& color,
              const std::function<void()>& changed) {
  // Both functions refer to the caller's colour, but the setter keeps its own copy of `changed`,
  // because the parameter may be gone by the time a value is set.
  r.addString(
      key, [&color] { return syntax::colorText(color); },
      [&color, changed](const QString& text) {
        if (const auto c = syntax::colorFromText(text); c && c->isValid()) {
          color = *c;
          changed();
        }
      });
}

// Name, size, colour and style of a font.
void addFont(TrsPropertyRegistry& r, const QString& prefix, QFont& font, QColor& color,
             const std::function<void()>& changed) {
  r.addString(
      prefix + QStringLiteral("Font.Name"), [&font] { return font.family(); },
      [&font, changed](const QString& name) {
        // A blank name would leave the font without a family, so the old one stays and `changed`
        // does not run.
        if (name.trimmed().isEmpty()) return;
        font.setFamily(name.trimmed());
        changed();
      });
  r.addInteger(
      prefix + QStringLiteral("Font.Size"), [&font] { return font.pointSize(); },
      [&font, changed](int size) {
        // Sizes from 1 to 399 pass. A font sized in pixels reports a point size of -1, and reading
        // such a value back is ignored here as well.
        if (size <= 0 || size >= 400) return;
        font.setPointSize(size);
        changed();
      });
  addColor(r, prefix + QStringLiteral("Font.Color"), color, changed);
  r.addSet(
      prefix + QStringLiteral("Font.Style"),
      {QStringLiteral("fsBold"), QStringLiteral("fsItalic"), QStringLiteral("fsUnderline"),
       QStringLiteral("fsStrikeOut")},
      [&font] { return syntax::fontStyleBits(font); },
      [&font, changed](unsigned bits) {
        syntax::setFontStyleBits(font, bits);
        changed();
      });
}

void addBool(TrsPropertyRegistry& r, const QString& key, bool& value,
             const std::function<void()>& changed) {
  r.addBoolean(
      key, [&value] { return value; },
      [&value, changed](bool v) {
        value = v;
        changed();
      });
}

void addInt(TrsPropertyRegistry& r, const QString& key, int& value, int low, int high,
            const std::function<void()>& changed) {
  r.addInteger(
      key, [&value] { return value; },
      [&value, low, high, changed](int v) {
        // Both bounds are allowed and nothing is clamped: with a range of 0 to 200, 200 is stored
        // while 201 leaves the old value and skips `changed`.
        if (v < low || v > high) return;  // no value of ours: the setting stays
        value = v;
        changed();
      });
}

}  // namespace

// Sets the members that need a constructed font or colour; the plain values have their initial
// values in the class.
EditorSettings::EditorSettings()
    : line_number_font(editorFont()),
      line_number_color(Qt::black),
      gutter_color(0xF4, 0xF7, 0xFC),
      right_margin_color(0xC0, 0xC0, 0xC0),
      font(editorFont()),
      font_color(Qt::black),
      color(Qt::white) {}

// A name's position is the bit number of its EditorOption value: soOverwriteBlocks comes first for
// 1u << 0 and soScrollLastLine ninth for 1u << 8. Names and enum must change together, or stored
// sets would switch other options.
QStringList editorOptionNames() {
  return {QStringLiteral("soOverwriteBlocks"), QStringLiteral("soEnableBlockSel"),
          QStringLiteral("soHideSelection"),   QStringLiteral("soHideDynamic"),
          QStringLiteral("soAutoIndentMode"),  QStringLiteral("soBackUnindent"),
          QStringLiteral("soDragText"),        QStringLiteral("soUndoAfterSave"),
          QStringLiteral("soScrollLastLine")};
}

// These are the same keys that registerEditorSettings registers, in a different order. A setting
// added in one place has to be added in the other.
QStringList editorSettingsEntries() {
  // The control's undo limit, tab order, its "OptionsEx" and the fonts' character sets have no
  // counterpart here and are left out (their keys are neither read nor deleted).
  const char* const names[] = {"ReplaceMode",
                               "Options",
                               "WordWrap",
                               "LineNumbers.Font.Color",
                               "LineNumbers.Font.Size",
                               "LineNumbers.Font.Style",
                               "LineNumbers.Visible",
                               "LineNumbers.Font.Name",
                               "Gutter.Width",
                               "Gutter.Color",
                               "Gutter.Visible",
                               "RightMargin",
                               "RightMarginColor",
                               "Font.Color",
                               "Font.Name",
                               "Font.Size",
                               "Font.Style",
                               "TabList.AsString",
                               "BlockIndent",
                               "Color"};
  QStringList out;
  for (const char* name : names) out << QStringLiteral("SynMem1.") + QLatin1String(name);
  return out;
}

void registerEditorSettings(TrsPropertyRegistry& r, EditorSettings& s,
                            std::function<void()> changed) {
  const QString p = QStringLiteral("SynMem1.");
  addBool(r, p + QStringLiteral("ReplaceMode"), s.replace_mode, changed);
  r.addSet(
      p + QStringLiteral("Options"), editorOptionNames(), [&s] { return s.options; },
      [&s, changed](unsigned bits) {
        s.options = bits;
        changed();
      });
  addBool(r, p + QStringLiteral("WordWrap"), s.word_wrap, changed);
  // addFont appends its own "Font." part, so this prefix leads to keys such as
  // "SynMem1.LineNumbers.Font.Name", while the bare prefix used for the text font gives
  // "SynMem1.Font.Name".
  addFont(r, p + QStringLiteral("LineNumbers."), s.line_number_font, s.line_number_color, changed);
  addBool(r, p + QStringLiteral("LineNumbers.Visible"), s.line_numbers, changed);
  addInt(r, p + QStringLiteral("Gutter.Width"), s.gutter_width, 0, 200, changed);
  addColor(r, p + QStringLiteral("Gutter.Color"), s.gutter_color, changed);
  addBool(r, p + QStringLiteral("Gutter.Visible"), s.gutter_visible, changed);
  // Zero is a valid column here: applyEditorSettings then draws no margin line.
  addInt(r, p + QStringLiteral("RightMargin"), s.right_margin, 0, 1000, changed);
  addColor(r, p + QStringLiteral("RightMarginColor"), s.right_margin_color, changed);
  addFont(r, p, s.font, s.font_color, changed);
  r.addString(
      p + QStringLiteral("TabList.AsString"), [&s] { return s.tab_list; },
      [&s, changed](const QString& text) {
        // The list is kept as text even when tabWidthOf can make nothing of it; the fallback
        // applies only when the width is needed.
        s.tab_list = text.trimmed();
        changed();
      });
  // Zero is refused because QScintilla takes an indentation width of 0 to mean the tab width.
  addInt(r, p + QStringLiteral("BlockIndent"), s.block_indent, 1, 64, changed);
  addColor(r, p + QStringLiteral("Color"), s.color, changed);
}

int tabWidthOf(const QString& tab_list) {
  // The stops are numbers separated by blanks or commas; the first one is the width.
  const QStringList stops =
      tab_list.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
  bool ok = false;
  const int width = stops.isEmpty() ? 0 : stops.first().toInt(&ok);
  // "8, 16" gives 8 and ",2" gives 2, as empty parts are skipped. An empty list, "x 8" and "100"
  // all give 4: later stops are not tried, and a width above 64 is replaced by the default, not
  // cut to 64.
  return ok && width > 0 && width <= 64 ? width : 4;
}

void applyEditorSettings(EditorControl& e, const EditorSettings& s, bool has_lexer) {
  e.setOverwriteMode(s.replace_mode);
  e.setWrapMode(s.word_wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
  e.setAutoIndent(s.options & kAutoIndentMode);
  e.setBackspaceUnindents(s.options & kBackUnindent);
  e.SendScintilla(QsciScintillaBase::SCI_SETENDATLASTLINE, (s.options & kScrollLastLine) != 0);
  // The other option bits have no switch in this control; they are kept as stored.

  e.setMarginsFont(s.line_number_font);
  e.setMarginsForegroundColor(s.line_number_color);
  e.setMarginsBackgroundColor(s.gutter_color);
  e.setMarginLineNumbers(kLineNumberMargin, s.line_numbers);
  // This overload measures the string in the line number font, so setMarginsFont has to come
  // first. Six zeros leave room for line numbers up to 999999.
  e.setMarginWidth(kLineNumberMargin, s.line_numbers ? QStringLiteral("000000") : QString());
  if (!s.line_numbers) e.setMarginWidth(kLineNumberMargin, 0);
  // Hiding the gutter only sets the margin's width to 0; gutter_width keeps its value for when it
  // is shown again.
  e.setMarginWidth(kSymbolMargin, s.gutter_visible ? s.gutter_width : 0);

  e.setEdgeColumn(s.right_margin);
  e.setEdgeColor(s.right_margin_color);
  e.setEdgeMode(s.right_margin > 0 ? QsciScintilla::EdgeLine : QsciScintilla::EdgeNone);

  e.setTabWidth(tabWidthOf(s.tab_list));
  e.setIndentationWidth(s.block_indent);
  if (!has_lexer) {
    // With a language its formats draw the text; plain text takes the control's own.
    e.setFont(s.font);
    e.setColor(s.font_color);
    e.setPaper(s.color);
  }
}

}  // namespace tarn::editor
