#pragma once
// The editor options dialog ("&Editor"): font, tabs, indent, right margin, line numbers, gutter,
// word wrap, auto indent and overwrite mode of the editor control, on an EditorSettings value;
// and on a page of its own the highlighting formats of both languages.

#include "editor_settings.hpp"

#include <QDialog>

class QCheckBox;
class QFontComboBox;
class QSpinBox;
class QTabWidget;
class LexerFormatPage;

class EditorOptionsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit EditorOptionsDialog(QWidget* parent = nullptr);

  // Shows `settings` in the controls / writes the controls into `settings` (what the dialog
  // does not show stays).
  void load(const tarn::editor::EditorSettings& settings);
  void store(tarn::editor::EditorSettings& settings) const;

  QFontComboBox* font_name;
  QSpinBox* font_size;
  QSpinBox* tab_width;
  QSpinBox* block_indent;
  QSpinBox* right_margin;
  QCheckBox* line_numbers;
  QCheckBox* gutter_visible;
  QCheckBox* word_wrap;
  QCheckBox* auto_indent;
  QCheckBox* replace_mode;
  QTabWidget* pages;
  LexerFormatPage* formats;

 private:
  void retranslate();
  class QFormLayout* form_;
  class QDialogButtonBox* buttons_;
};
