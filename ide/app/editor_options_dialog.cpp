/*
 * Builds the option controls once, then moves values between them and an EditorSettings in two
 * separate steps: load() before the dialog is shown, store() when the caller wants the result.
 * Accepting the dialog writes nothing by itself. The formats page is only created and titled here;
 * neither load() nor store() touches it. Captions are set in one place, after all controls exist,
 * in the active language.
 */
#include "editor_options_dialog.hpp"

#include "active_language.hpp"
#include "lang_table.hpp"
#include "lexer_format_page.hpp"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using tarn::editor::EditorSettings;

EditorOptionsDialog::EditorOptionsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("EditorOptionsDialog"));
  font_name = new QFontComboBox(this);
  font_name->setFontFilters(QFontComboBox::MonospacedFonts);
  font_size = new QSpinBox(this);
  font_size->setRange(6, 72);
  tab_width = new QSpinBox(this);
  tab_width->setRange(1, 16);
  block_indent = new QSpinBox(this);
  block_indent->setRange(1, 16);
  right_margin = new QSpinBox(this);
  right_margin->setRange(0, 500);
  line_numbers = new QCheckBox(this);
  gutter_visible = new QCheckBox(this);
  word_wrap = new QCheckBox(this);
  auto_indent = new QCheckBox(this);
  replace_mode = new QCheckBox(this);

  form_ = new QFormLayout;
  // These five rows must come first and in this order: retranslate() finds their labels by row
  // number, 0 to 4. The check boxes carry their own text and need no label.
  for (QWidget* w :
       std::initializer_list<QWidget*>{font_name, font_size, tab_width, block_indent, right_margin})
    form_->addRow(new QLabel(this), w);
  for (QWidget* w : std::initializer_list<QWidget*>{line_numbers, gutter_visible, word_wrap,
                                                    auto_indent, replace_mode})
    form_->addRow(w);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  pages = new QTabWidget(this);
  auto* editor_page = new QWidget(pages);
  editor_page->setLayout(form_);
  // The title stays empty until retranslate() sets it by index, so this page must be added first
  // (0) and the formats second (1).
  pages->addTab(editor_page, QString());
  formats = new LexerFormatPage(pages);
  pages->addTab(formats, QString());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addWidget(buttons_);
  // Last, because it reaches into the form rows, both pages and the Cancel button.
  retranslate();
}

void EditorOptionsDialog::retranslate() {
  setWindowTitle(LangPick("Editor Einstellungen", "Editor Options"));
  pages->setTabText(0, LangPick("Editor", "Editor"));
  pages->setTabText(1, LangPick("Farben", "Colours"));
  buttons_->button(QDialogButtonBox::Cancel)->setText(LangPick("Abbrechen", "Cancel"));
  // One entry per labelled row, in the order the constructor added them; a new row needs an entry
  // here and a higher loop limit.
  const char* const labels[][2] = {{"Schriftart", "Font"},
                                   {"Schriftgröße", "Font size"},
                                   {"Tabulatorweite", "Tab width"},
                                   {"Blockeinzug", "Block indent"},
                                   {"Rechter Rand", "Right margin"}};
  for (int row = 0; row < 5; ++row)
    if (auto* label = qobject_cast<QLabel*>(form_->itemAt(row, QFormLayout::LabelRole)->widget()))
      label->setText(LangPick(labels[row][0], labels[row][1]));
  line_numbers->setText(LangPick("Zeilennummern", "Line numbers"));
  gutter_visible->setText(LangPick("Randleiste", "Gutter"));
  word_wrap->setText(LangPick("Zeilenumbruch", "Word wrap"));
  auto_indent->setText(LangPick("Automatisch einrücken", "Auto indent"));
  replace_mode->setText(LangPick("Überschreibmodus", "Overwrite mode"));
}

// The spin boxes clamp what they are given: a right margin of 600 shows as 500, and store() would
// then write 500.
void EditorOptionsDialog::load(const EditorSettings& s) {
  font_name->setCurrentFont(s.font);
  // QFont reports a point size of -1 when the font was sized in pixels; the box then shows 10.
  font_size->setValue(s.font.pointSize() > 0 ? s.font.pointSize() : 10);
  tab_width->setValue(tarn::editor::tabWidthOf(s.tab_list));
  block_indent->setValue(s.block_indent);
  right_margin->setValue(s.right_margin);
  line_numbers->setChecked(s.line_numbers);
  gutter_visible->setChecked(s.gutter_visible);
  word_wrap->setChecked(s.word_wrap);
  auto_indent->setChecked((s.options & tarn::editor::kAutoIndentMode) != 0);
  replace_mode->setChecked(s.replace_mode);
}

void EditorOptionsDialog::store(EditorSettings& s) const {
  // Starts from the present font so that attributes without a control here, such as weight,
  // survive.
  QFont font = s.font;
  font.setFamily(font_name->currentFont().family());
  font.setPointSize(font_size->value());
  s.font = font;
  // The list is replaced by a single number only when the width really changed; otherwise its text
  // stays exactly as it was.
  if (tarn::editor::tabWidthOf(s.tab_list) != tab_width->value())
    s.tab_list = QString::number(tab_width->value());
  s.block_indent = block_indent->value();
  s.right_margin = right_margin->value();
  s.line_numbers = line_numbers->isChecked();
  s.gutter_visible = gutter_visible->isChecked();
  s.word_wrap = word_wrap->isChecked();
  // Sets or clears this one bit and leaves the other option bits alone.
  if (auto_indent->isChecked())
    s.options |= tarn::editor::kAutoIndentMode;
  else
    s.options &= ~unsigned(tarn::editor::kAutoIndentMode);
  s.replace_mode = replace_mode->isChecked();
}
