/*
 * Edits the highlighting formats of two languages in the page's own array, formats_. The two lists
 * select one entry, which current() returns by reference; each edit writes into that entry and
 * then calls showCurrent() to bring the controls and the sample in line with it. Because that
 * refresh also toggles the check boxes, the flag showing_ tells their handlers to ignore changes
 * the user did not make.
 */
#include "lexer_format_page.hpp"

#include "lang_table.hpp"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using tarn::syntax::Language;
using tarn::syntax::LexerFormat;
using tarn::syntax::LexerFormats;

namespace {

// The number is both the row in language_list and the index into formats_, so the order of the
// names added to that list must agree with it. languageAt() is the inverse.
int slot(Language language) {
  return language == Language::TarnBasic ? 0 : 1;
}

Language languageAt(int index) {
  return index == 0 ? Language::TarnBasic : Language::TarnC;
}

// A small square of a colour for a button's icon.
QIcon swatch(const QColor& color) {
  QPixmap pixmap(16, 16);
  pixmap.fill(color.isValid() ? color : QColor(Qt::transparent));
  return QIcon(pixmap);
}

}  // namespace

LexerFormatPage::LexerFormatPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("LexerFormatPage"));
  language_list = new QComboBox(this);
  language_list->addItems({QStringLiteral("TarnBasic"), QStringLiteral("TarnC")});
  format_list = new QListWidget(this);
  // The rows start empty, but they must exist before retranslate() runs, since it sets the text of
  // each one.
  for (int i = 0; i < tarn::syntax::kFormatCount; ++i) format_list->addItem(QString());
  color_button = new QPushButton(this);
  background_button = new QPushButton(this);
  no_background = new QCheckBox(this);
  bold = new QCheckBox(this);
  italic = new QCheckBox(this);
  sample = new QLabel(this);
  // Without this the label would not paint the Window colour that showCurrent() uses for the
  // format's background.
  sample->setAutoFillBackground(true);
  sample->setMinimumHeight(32);
  sample->setFrameShape(QFrame::StyledPanel);

  auto* controls = new QVBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{color_button, background_button, no_background,
                                                    bold, italic})
    controls->addWidget(w);
  controls->addStretch(1);
  auto* row = new QHBoxLayout;
  row->addWidget(format_list, 1);
  row->addLayout(controls);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(language_list);
  layout->addLayout(row, 1);
  layout->addWidget(sample);

  connect(language_list, &QComboBox::currentIndexChanged, this, [this] { showCurrent(); });
  connect(format_list, &QListWidget::currentRowChanged, this, [this] { showCurrent(); });
  connect(color_button, &QPushButton::clicked, this, [this] { chooseColor(false); });
  connect(background_button, &QPushButton::clicked, this, [this] { chooseColor(true); });
  connect(no_background, &QCheckBox::toggled, this, [this](bool none) {
    // Needed when the selection moves from a format without a background to one with, say, yellow:
    // showCurrent() unchecks the box, and without this test the handler would replace the stored
    // yellow with white.
    if (showing_) return;
    // Without a background the editor's paper shows; a new background starts white.
    setBackground(none ? QColor() : QColor(Qt::white));
  });
  connect(bold, &QCheckBox::toggled, this, [this](bool on) {
    if (showing_) return;
    current().font.setBold(on);
    showCurrent();
  });
  connect(italic, &QCheckBox::toggled, this, [this](bool on) {
    if (showing_) return;
    current().font.setItalic(on);
    showCurrent();
  });
  // Done after the connections, when all controls exist, because selecting the row already runs
  // showCurrent().
  format_list->setCurrentRow(0);
  retranslate();
}

void LexerFormatPage::retranslate() {
  // The formats in the order of the lexers' styles.
  static const char* const kNames[][2] = {
      {"Standard", "Default"},
      {"Symbol", "Symbol"},
      {"Zahl", "Number"},
      {"Zeichenkette", "String"},
      {"Bezeichner", "Identifier"},
      {"Befehlswort", "Reserved word"},
      {"Kommentar", "Comment"},
      {"Präprozessor", "Preprocessor"},
      {"Zeilentrenner", "Line separator"},
      {"Hintergrund einer Sub", "Sub background"},
      {"Markierter Block", "Marked block"},
      {"Bibliotheksfunktion", "Library"},
  };
  // A format added without a name here stops the build instead of reading past the table.
  static_assert(std::size(kNames) == tarn::syntax::kFormatCount);
  for (int i = 0; i < tarn::syntax::kFormatCount; ++i)
    format_list->item(i)->setText(LangPick(kNames[i][0], kNames[i][1]));
  color_button->setText(LangPick("Schriftfarbe...", "Font colour..."));
  background_button->setText(LangPick("Hintergrund...", "Background..."));
  no_background->setText(LangPick("Kein Hintergrund", "No background"));
  bold->setText(LangPick("Fett", "Bold"));
  italic->setText(LangPick("Kursiv", "Italic"));
  showCurrent();
}

void LexerFormatPage::setFormats(Language language, const LexerFormats& formats) {
  formats_[slot(language)] = formats;
  showCurrent();
}

const LexerFormats& LexerFormatPage::formats(Language language) const {
  // The reference points into the page's array, so it shows later edits and must not outlive the
  // page.
  return formats_[slot(language)];
}

void LexerFormatPage::select(Language language, int format) {
  language_list->setCurrentIndex(slot(language));
  format_list->setCurrentRow(format);
}

LexerFormat& LexerFormatPage::current() {
  // With no row selected currentRow() is -1, which becomes format 0; a missing language index
  // likewise becomes 0. The caller gets a valid entry in either case.
  const int row = qBound(0, format_list->currentRow(), tarn::syntax::kFormatCount - 1);
  return formats_[qBound(0, language_list->currentIndex(), 1)][row];
}

void LexerFormatPage::setColor(const QColor& color) {
  // A font colour cannot be "none", so an invalid one is dropped here, while setBackground()
  // stores it as no background.
  if (!color.isValid()) return;
  current().color = color;
  showCurrent();
}

void LexerFormatPage::setBackground(const QColor& color) {
  current().background = color;
  showCurrent();
}

void LexerFormatPage::chooseColor(bool background) {
  const LexerFormat& f = current();
  // The dialog needs a colour to start from, so a format without a background offers white;
  // cancelling still leaves it without one.
  const QColor start =
      background ? (f.background.isValid() ? f.background : QColor(Qt::white)) : f.color;
  const QColor chosen = QColorDialog::getColor(start, this);
  if (!chosen.isValid()) return;  // cancelled
  if (background)
    setBackground(chosen);
  else
    setColor(chosen);
}

void LexerFormatPage::showCurrent() {
  // Set before the first setChecked() and cleared at the end, so the toggled signals in between
  // write nothing back to the format.
  showing_ = true;
  const LexerFormat& f = current();
  color_button->setIcon(swatch(f.color));
  background_button->setIcon(swatch(f.background));
  no_background->setChecked(!f.background.isValid());
  bold->setChecked(f.font.bold());
  italic->setChecked(f.font.italic());
  sample->setText(languageAt(language_list->currentIndex()) == Language::TarnBasic
                      ? QStringLiteral("Dim Wert As Integer ' 42")
                      : QStringLiteral("int wert = 42; // 0x2A"));
  QFont font = f.font;
  sample->setFont(font);
  QPalette palette = sample->palette();
  palette.setColor(QPalette::WindowText, f.color);
  // Without a background the sample takes the palette's Base colour. Base itself is not altered
  // here, so it stays available after a coloured format was shown.
  palette.setColor(QPalette::Window,
                   f.background.isValid() ? f.background : palette.color(QPalette::Base));
  sample->setPalette(palette);
  showing_ = false;
}
