#pragma once
// The editor control's settings an editor window keeps in the settings file (its saver's
// section "MDIChild.rsPropSaver1"): font, colours, gutter, line numbers, right margin, tabs and
// the editing options. The values live here, so they can be saved also where the control has no
// way to read one back, and are applied to the control as a whole.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

class TrsPropertyRegistry;

namespace tarn::editor {

class EditorControl;

// Bits of the control's "Options" set, in the order of their identifiers.
enum EditorOption : unsigned {
  kOverwriteBlocks = 1u << 0,
  kEnableBlockSel = 1u << 1,
  kHideSelection = 1u << 2,
  kHideDynamic = 1u << 3,
  kAutoIndentMode = 1u << 4,
  kBackUnindent = 1u << 5,
  kDragText = 1u << 6,
  kUndoAfterSave = 1u << 7,
  kScrollLastLine = 1u << 8,
};

struct EditorSettings {
  EditorSettings();

  bool replace_mode = false;  // overwrite instead of insert
  unsigned options = kOverwriteBlocks | kEnableBlockSel | kHideSelection | kHideDynamic |
                     kAutoIndentMode | kBackUnindent | kDragText | kUndoAfterSave | kScrollLastLine;
  bool word_wrap = false;
  bool line_numbers = false;
  QFont line_number_font;
  QColor line_number_color;
  int gutter_width = 34;
  QColor gutter_color;
  bool gutter_visible = true;
  int right_margin = 80;
  QColor right_margin_color;
  QFont font;  // the text's font where no language formats it
  QColor font_color;
  QColor color;                            // the paper where no language formats it
  QString tab_list = QStringLiteral("4");  // tab stops; the first one sets the tab width
  int block_indent = 4;
};

// The identifiers of the "Options" set.
QStringList editorOptionNames();

// The saver's entries of the editor control ("SynMem1.Font.Name", ...), in the saved order.
QStringList editorSettingsEntries();

// Registers the entries on `settings`; `changed` runs after a value was set.
void registerEditorSettings(TrsPropertyRegistry& registry, EditorSettings& settings,
                            std::function<void()> changed);

// The tab width the tab stops give (the first stop, else 4).
int tabWidthOf(const QString& tab_list);

// Puts the settings on the control; `has_lexer`: the language formats draw the text.
void applyEditorSettings(EditorControl& control, const EditorSettings& settings, bool has_lexer);

}  // namespace tarn::editor
