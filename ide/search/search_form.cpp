/*
 * Builds the three-page search dialog and runs the searches it starts. Each OK or "All" button
 * goes through PrepareSearch, which turns that page's widgets into a pattern; the slot then closes
 * the dialog and runs the pattern on the active editor or over several files. The last valid
 * pattern and the selection scope of the last editor search are kept as members, so SearchAgain
 * can repeat the search without the dialog. Options and histories are registered with the property
 * saver under keys made from the widgets' object names.
 */
#include "search_form.hpp"

#include "active_language.hpp"
#include "editor_search_target.hpp"
#include "lang_table.hpp"
#include "message_box.hpp"
#include "radio_group.hpp"
#include "search_history.hpp"
#include "search_options.hpp"
#include "search_texts.hpp"
#include "text_search.hpp"
#include "trs_widget_saver.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

namespace tarn::search {

namespace {

QComboBox* textList(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(true);
  // Pressing Enter adds nothing to the list by itself; entries come from remember() and from the
  // loaded settings.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setMaxCount(kHistorySize);
  // What the user types is what is searched for: no completion from the history fills in the
  // rest of a text unasked (the history is in the drop-down list).
  c->setCompleter(nullptr);
  c->setMinimumWidth(280);
  return c;
}

QCheckBox* box(QWidget* parent, const char* name) {
  auto* b = new QCheckBox(parent);
  // The object name is also the first half of the settings key that registerProperties builds, so
  // renaming a widget loses its stored value.
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

RadioGroup* group(QWidget* parent, const char* name, int items) {
  auto* g = new RadioGroup(items, parent);
  g->setObjectName(QString::fromLatin1(name));
  return g;
}

QPushButton* button(QWidget* parent, const char* name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QStringList items(const QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out.append(c->itemText(i));
  return out;
}

// Replaces the list but keeps the text being edited: clearing and refilling an editable combo box
// changes its edit text, so it is saved first and put back last. Entries beyond kHistorySize are
// dropped.
void setItems(QComboBox* c, const QStringList& list) {
  const QString text = c->currentText();
  c->clear();
  c->addItems(list.mid(0, kHistorySize));
  c->setEditText(text);
}

// Puts the current text into the history. The edit field shows the same text afterwards, which the
// replace slots rely on when they read ComboBox3 after PrepareSearch.
void remember(QComboBox* c) {
  QStringList list = items(c);
  const QString text = c->currentText();
  AddToHistory(list, text);
  setItems(c, list);
  c->setEditText(text);
}

// A selection within one line wins, even if it is only part of a word or several words. A
// selection over several lines is no use as a search text, so the word at the caret is taken
// instead.
QString wordAtCaret(QsciScintilla* e) {
  if (!e) return {};
  if (e->hasSelectedText() && !e->selectedText().contains(u'\n')) return e->selectedText();
  int line = 0, index = 0;
  e->getCursorPosition(&line, &index);
  return e->wordAtLineIndex(line, index);
}

}  // namespace

TSearchForm::TSearchForm(SearchFormHost& host, TrsStorage* storage, QWidget* parent)
    : QDialog(parent), host_(host) {
  setObjectName(QStringLiteral("SearchForm"));
  setModal(true);
  if (storage)
    saver_ = new TrsWidgetSaver(this, storage, QStringLiteral("SearchForm.rsPropSaver1"));
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  // The build order decides the tab indexes, and kSearchPage, kProjectPage and kReplacePage must
  // agree with it.
  buildSearchPage();
  buildProjectPage();
  buildReplacePage();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);

  // ComboBox3 is left out because the replacement text has no influence on which buttons are
  // enabled.
  for (QComboBox* c : {ComboBox1, LMDComboBox1, ComboBox2})
    connect(c, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
  // Connected only after the pages are built: adding the first tab already emits currentChanged,
  // and pageChanged touches widgets of all three pages.
  connect(PageControl1, &QTabWidget::currentChanged, this, &TSearchForm::pageChanged);
  connect(Button1, &QPushButton::clicked, this, &TSearchForm::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TSearchForm::Button2Click);
  connect(LMDButton1, &QPushButton::clicked, this, &TSearchForm::LMDButton1Click);
  connect(Button4, &QPushButton::clicked, this, &TSearchForm::Button4Click);
  connect(Button6, &QPushButton::clicked, this, &TSearchForm::Button6Click);
  for (QPushButton* b : {Button3, LMDButton3, Button5})
    connect(b, &QPushButton::clicked, this, &QDialog::reject);

  retranslate();
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          [this] { retranslate(); });

  // Without a storage there is no saver, and the options last only as long as the form. The
  // properties and the moments for loading and saving are set before start(), so that the saver
  // begins with all of them known.
  if (saver_) {
    registerProperties();
    TrsPropSaver& s = saver_->saver();
    s.WhenLoad = wlOnCreate;
    s.WhenSave = wsOnHide;
    saver_->start();
  }
  // The search fields are still empty here, as setItems keeps the edit text when a history is
  // loaded, so this disables the search and replace buttons until there is a text.
  UpdateButtons();
}

TSearchForm::~TSearchForm() = default;

void TSearchForm::buildSearchPage() {
  auto* page = new QWidget(PageControl1);
  page->setObjectName(QStringLiteral("Search"));
  ComboBox1 = textList(page, "ComboBox1");
  CheckBox1 = box(page, "CheckBox1");
  CheckBox2 = box(page, "CheckBox2");
  CheckBox3 = box(page, "CheckBox3");
  RadioGroup1 = group(page, "RadioGroup1", 2);
  RadioGroup2 = group(page, "RadioGroup2", 2);
  RadioGroup3 = group(page, "RadioGroup3", 2);
  Button1 = button(page, "Button1");
  Button2 = button(page, "Button2");
  Button3 = button(page, "Button3");
  Button1->setDefault(true);
  labels_[0] = new QLabel(page);
  // A mnemonic in the label's text moves the focus to its buddy, the search field.
  labels_[0]->setBuddy(ComboBox1);

  auto* grid = new QGridLayout(page);
  grid->addWidget(labels_[0], 0, 0);
  grid->addWidget(ComboBox1, 0, 1, 1, 2);
  auto* options = new QVBoxLayout;
  options->addWidget(CheckBox1);
  options->addWidget(CheckBox2);
  options->addWidget(CheckBox3);
  options->addStretch();
  grid->addLayout(options, 1, 0);
  grid->addWidget(RadioGroup1, 1, 1);
  grid->addWidget(RadioGroup2, 2, 0);
  grid->addWidget(RadioGroup3, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addWidget(Button3);
  grid->addLayout(buttons, 3, 0, 1, 3);
  // The tab title stays empty until retranslate() sets it, which the constructor calls once all
  // pages exist.
  PageControl1->addTab(page, QString());
}

void TSearchForm::buildProjectPage() {
  auto* page = new QWidget(PageControl1);
  page->setObjectName(QStringLiteral("SearchProject"));
  LMDComboBox1 = textList(page, "LMDComboBox1");
  LMDCheckBox1 = box(page, "LMDCheckBox1");
  LMDCheckBox2 = box(page, "LMDCheckBox2");
  LMDCheckBox3 = box(page, "LMDCheckBox3");
  LMDRadioGroup1 = group(page, "LMDRadioGroup1", 2);
  LMDButton1 = button(page, "LMDButton1");
  LMDButton3 = button(page, "LMDButton3");
  LMDButton1->setDefault(true);
  labels_[1] = new QLabel(page);
  labels_[1]->setBuddy(LMDComboBox1);

  auto* grid = new QGridLayout(page);
  grid->addWidget(labels_[1], 0, 0);
  grid->addWidget(LMDComboBox1, 0, 1);
  auto* options = new QVBoxLayout;
  options->addWidget(LMDCheckBox1);
  options->addWidget(LMDCheckBox2);
  options->addWidget(LMDCheckBox3);
  options->addStretch();
  grid->addLayout(options, 1, 0);
  grid->addWidget(LMDRadioGroup1, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(LMDButton1);
  buttons->addWidget(LMDButton3);
  grid->addLayout(buttons, 2, 0, 1, 2);
  // The empty row below the buttons takes the spare height, so this page's few options stay
  // together at the top.
  grid->setRowStretch(3, 1);
  PageControl1->addTab(page, QString());
}

void TSearchForm::buildReplacePage() {
  auto* page = new QWidget(PageControl1);
  page->setObjectName(QStringLiteral("Replace"));
  ComboBox2 = textList(page, "ComboBox2");
  ComboBox3 = textList(page, "ComboBox3");
  CheckBox4 = box(page, "CheckBox4");
  CheckBox5 = box(page, "CheckBox5");
  // Created before CheckBox6 because the Tab key follows the order of creation, and the layout
  // below places CheckBox8 above CheckBox6.
  CheckBox8 = box(page, "CheckBox8");
  CheckBox6 = box(page, "CheckBox6");
  RadioGroup4 = group(page, "RadioGroup4", 2);
  RadioGroup5 = group(page, "RadioGroup5", 2);
  RadioGroup6 = group(page, "RadioGroup6", 2);
  Button4 = button(page, "Button4");
  Button6 = button(page, "Button6");
  Button5 = button(page, "Button5");
  Button4->setDefault(true);
  labels_[2] = new QLabel(page);
  labels_[2]->setBuddy(ComboBox2);
  labels_[3] = new QLabel(page);
  labels_[3]->setBuddy(ComboBox3);

  auto* grid = new QGridLayout(page);
  grid->addWidget(labels_[2], 0, 0);
  grid->addWidget(ComboBox2, 0, 1);
  grid->addWidget(labels_[3], 1, 0);
  grid->addWidget(ComboBox3, 1, 1);
  auto* options = new QVBoxLayout;
  for (QCheckBox* b : {CheckBox4, CheckBox5, CheckBox8, CheckBox6}) options->addWidget(b);
  options->addStretch();
  grid->addLayout(options, 2, 0);
  grid->addWidget(RadioGroup4, 2, 1);
  grid->addWidget(RadioGroup5, 3, 0);
  grid->addWidget(RadioGroup6, 3, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button4);
  buttons->addWidget(Button6);
  buttons->addWidget(Button5);
  grid->addLayout(buttons, 4, 0, 1, 2);
  PageControl1->addTab(page, QString());
}

// Sets every visible text in place, at construction and again at each language change, so the
// chosen options and typed texts survive a switch. A new widget with a caption needs its text set
// here.
void TSearchForm::retranslate() {
  setWindowTitle(LangPick("Suchen/Ersetzen", "Search/Replace"));
  PageControl1->setTabText(kSearchPage, LangPick("Suchen", "Search"));
  PageControl1->setTabText(kProjectPage, LangPick("Projektsuche", "Project Search"));
  PageControl1->setTabText(kReplacePage, LangPick("Ersetzen", "Replace"));
  labels_[0]->setText(LangPick("Suchtext", "&Text to find:"));
  labels_[1]->setText(LangPick("Suchtext", "&Text to find:"));
  labels_[2]->setText(LangPick("Suchtext", "&Text to find:"));
  labels_[3]->setText(LangPick("Ersetzen mit", "&Replace with"));
  for (QCheckBox* b : {CheckBox1, LMDCheckBox1, CheckBox4})
    b->setText(LangPick("Groß- Kleinschreibung", "&Case sensitive"));
  for (QCheckBox* b : {CheckBox2, LMDCheckBox2, CheckBox5})
    b->setText(LangPick("Nur ganze Wörter", "&Whole words only"));
  for (QCheckBox* b : {CheckBox3, LMDCheckBox3, CheckBox8})
    b->setText(LangPick("reguläre Ausdrücke", "Reg&ular expressions"));
  CheckBox6->setText(LangPick("Nachfrage bei Ersetzen", "&Prompt on replace"));
  // The order of the item texts carries meaning here and in the groups below: PrepareSearch sets
  // the option bit when item 1 is chosen, so "Backward", "Selected text" and "Entire scope" must
  // stay second.
  for (RadioGroup* g : {RadioGroup1, RadioGroup4}) {
    g->setTitle(LangPick("Richtung", "Direction"));
    g->setItemTexts({LangPick("&Vorwärts", "Forwar&d"), LangPick("&Rückwärts", "&Backward")});
  }
  for (RadioGroup* g : {RadioGroup2, RadioGroup5}) {
    g->setTitle(LangPick("Bereich", "Scope"));
    g->setItemTexts(
        {LangPick("&Global", "&Global"), LangPick("&Selektierter Text", "&Selected text")});
  }
  for (RadioGroup* g : {RadioGroup3, RadioGroup6}) {
    g->setTitle(LangPick("Startpunkt", "Origin"));
    g->setItemTexts(
        {LangPick("Von &Cursor", "&From cursor"), LangPick("&Gesamter Bereich", "&Entire scope")});
  }
  // LMDButton1Click takes item 1 as the open files and anything else as the project files.
  LMDRadioGroup1->setTitle(LangPick("Dateien", "Where"));
  LMDRadioGroup1->setItemTexts({LangPick("Alle Projektdateien", "All project files"),
                                LangPick("Alle offenen Dateien", "All open files")});
  for (QPushButton* b : {Button1, LMDButton1, Button4}) b->setText(QStringLiteral("&OK"));
  Button2->setText(LangPick("Alle Suchen", "Search &All"));
  Button6->setText(LangPick("Alle Ersetzen", "Replace &All"));
  Button3->setText(LangPick("Abbrechen", "&Cancel"));
  LMDButton3->setText(LangPick("Abbrechen", "&Cancel"));
  Button5->setText(LangPick("Abbrechen", "&Cancel"));
}

void TSearchForm::registerProperties() {
  TrsPropSaver& s = saver_->saver();
  TrsPropertyRegistry& r = s.Registry();
  QStringList entries;
  // Each helper registers a getter and a setter under "<object name>.<property>", for example
  // "CheckBox1.Checked". The accessors hold plain widget pointers, so the widgets must live as
  // long as the registry may call them.
  auto check = [&](QCheckBox* b) {
    const QString key = b->objectName() + QStringLiteral(".Checked");
    r.addBoolean(
        key, [b] { return b->isChecked(); }, [b](bool v) { b->setChecked(v); });
  };
  // A stored index outside the items leaves the group without a choice. The slots test only for
  // item 1, so such a group then works as if item 0 were chosen.
  auto radio = [&](RadioGroup* g) {
    const QString key = g->objectName() + QStringLiteral(".ItemIndex");
    r.addInteger(
        key, [g] { return g->ItemIndex(); }, [g](int v) { g->SetItemIndex(v); });
  };
  // Only the drop-down list is stored, not the text in the edit field; a loaded list is cut to
  // kHistorySize by setItems.
  auto list = [&](QComboBox* c) {
    const QString key = c->objectName() + QStringLiteral(".Items");
    r.addStringList(
        key, [c] { return items(c); }, [c](const QStringList& v) { setItems(c, v); });
  };
  // An option to be stored needs both a registration in these loops and its key, spelled the same,
  // in s.Properties.
  for (QCheckBox* b : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox8,
                       LMDCheckBox1, LMDCheckBox2, LMDCheckBox3})
    check(b);
  for (RadioGroup* g : {RadioGroup1, RadioGroup2, RadioGroup3, RadioGroup4, RadioGroup5,
                        RadioGroup6, LMDRadioGroup1})
    radio(g);
  for (QComboBox* c : {ComboBox1, ComboBox2, ComboBox3, LMDComboBox1}) list(c);
  // The saver's list as the settings file knows it.
  s.Properties = {"CheckBox1.Checked",     "CheckBox2.Checked",     "CheckBox3.Checked",
                  "CheckBox4.Checked",     "CheckBox5.Checked",     "CheckBox6.Checked",
                  "CheckBox8.Checked",     "RadioGroup1.ItemIndex", "RadioGroup2.ItemIndex",
                  "RadioGroup3.ItemIndex", "RadioGroup6.ItemIndex", "LMDCheckBox1.Checked",
                  "LMDCheckBox2.Checked",  "LMDCheckBox3.Checked",  "RadioGroup4.ItemIndex",
                  "RadioGroup5.ItemIndex", "ComboBox1.Items",       "ComboBox2.Items",
                  "ComboBox3.Items",       "LMDComboBox1.Items",    "LMDRadioGroup1.ItemIndex"};
}

// The slots run inside exec(), going on after accept() has hidden the dialog, so by the time this
// returns the search has run and its messages have been answered.
void TSearchForm::ShowPage(int page) {
  FormShow(page);
  exec();
}

// Changing the index calls pageChanged, but an index that is already current emits no signal, so
// the previous page, the default button and the enabled states are set here as well. PresetText
// comes after the page change because it fills the field of the current page, and its word
// replaces a text that pageChanged copied over.
void TSearchForm::FormShow(int page) {
  PageControl1->setCurrentIndex(page);
  previous_page_ = page;
  makeOkTheDefault(page);
  PresetText();
  UpdateButtons();
}

void TSearchForm::PresetText() {
  QsciScintilla* editor = host_.activeEditor();
  if (!editor) return;
  const QString word = wordAtCaret(editor);
  QComboBox* target = PageControl1->currentIndex() == kProjectPage   ? LMDComboBox1
                      : PageControl1->currentIndex() == kReplacePage ? ComboBox2
                                                                     : ComboBox1;
  // With no word at the caret the field keeps its earlier text. It is selected below either way,
  // so typing replaces it.
  if (!word.isEmpty()) target->setEditText(word);
  target->setFocus();
  if (target->lineEdit()) target->lineEdit()->selectAll();
}

// Only the search texts count. An empty replacement is allowed and leaves Button4 and Button6
// enabled.
void TSearchForm::UpdateButtons() {
  const bool search = !ComboBox1->currentText().isEmpty();
  Button1->setEnabled(search);
  Button2->setEnabled(search);
  LMDButton1->setEnabled(!LMDComboBox1->currentText().isEmpty());
  const bool replace = !ComboBox2->currentText().isEmpty();
  Button4->setEnabled(replace);
  Button6->setEnabled(replace);
}

void TSearchForm::pageChanged(int page) {
  // The search page's text is carried over only on entering the project page from another one, so
  // a text typed there is not overwritten while the page stays open. previous_page_ is updated
  // afterwards, since the test needs the old value.
  if (page == kProjectPage && previous_page_ != kProjectPage)
    LMDComboBox1->setEditText(ComboBox1->currentText());
  previous_page_ = page;
  makeOkTheDefault(page);
  UpdateButtons();
}

void TSearchForm::makeOkTheDefault(int page) {
  // A dialog has one default button: the visible page's OK, so that Enter in its search field
  // starts its search.
  (page == kProjectPage ? LMDButton1 : page == kReplacePage ? Button4 : Button1)->setDefault(true);
}

// Reads the options of one page into a pattern: kind 0 is the search page, 1 the project page,
// anything else the replace page. It returns nothing for an invalid pattern, and the slots then
// leave the dialog open so that the text can be corrected. The text enters the history before the
// pattern is checked, so a mistyped regular expression can be picked again.
std::optional<SearchPattern> TSearchForm::PrepareSearch(int kind) {
  found = false;
  unsigned options = 0;
  QString text;
  auto bit = [&options](bool on, unsigned b) {
    if (on) options |= b;
  };
  if (kind == 0) {
    project_search = false;
    bit(CheckBox1->isChecked(), kCaseSensitive);
    bit(CheckBox2->isChecked(), kWholeWords);
    bit(CheckBox3->isChecked(), kRegularExpression);
    bit(RadioGroup2->ItemIndex() == 1, kSelectedOnly);
    bit(RadioGroup1->ItemIndex() == 1, kBackward);
    bit(RadioGroup3->ItemIndex() == 1, kEntireScope);
    text = ComboBox1->currentText();
    remember(ComboBox1);
  } else if (kind == 1) {
    // The project page has no direction, scope or origin, so those bits stay clear.
    project_search = true;
    bit(LMDCheckBox1->isChecked(), kCaseSensitive);
    bit(LMDCheckBox2->isChecked(), kWholeWords);
    bit(LMDCheckBox3->isChecked(), kRegularExpression);
    text = LMDComboBox1->currentText();
    remember(LMDComboBox1);
  } else {
    project_search = false;
    bit(CheckBox4->isChecked(), kCaseSensitive);
    bit(CheckBox5->isChecked(), kWholeWords);
    bit(CheckBox8->isChecked(), kRegularExpression);
    bit(CheckBox6->isChecked(), kPromptOnReplace);
    bit(RadioGroup5->ItemIndex() == 1, kSelectedOnly);
    bit(RadioGroup4->ItemIndex() == 1, kBackward);
    bit(RadioGroup6->ItemIndex() == 1, kEntireScope);
    text = ComboBox2->currentText();
    remember(ComboBox2);
    remember(ComboBox3);
  }
  SearchPattern pattern(text, options);
  if (!pattern.isValid()) {
    // An empty text is refused without a message; only a text with an error in it is worth
    // explaining.
    if (!text.isEmpty())
      ShowMessageBox(SearchTexts().GetLangText("IDS_3").arg(pattern.errorString(),
                                                            QString::number(pattern.errorOffset())),
                     mtError, mbOK);
    return std::nullopt;
  }
  // Stored only once valid, so a failed attempt leaves SearchAgain with the previous pattern.
  last_pattern_ = pattern;
  return pattern;
}

void TSearchForm::notFound(const QString& text) {
  ShowMessageBox(SearchTexts().GetLangText("IDS_1").arg(text), mtInformation, mbOK);
}

// Finds the next match in the active editor. The editor is checked before anything else, so
// without one neither the history nor the last pattern changes and the dialog stays open.
void TSearchForm::Button1Click() {
  QsciScintilla* editor = host_.activeEditor();
  if (!editor) return;
  const std::optional<SearchPattern> pattern = PrepareSearch(0);
  if (!pattern) return;
  // Hides the dialog before the search, so that it covers neither the match nor a message box; the
  // slot itself runs on.
  accept();
  EditorSearchTarget target(editor);
  TextSearch search(*pattern, target);
  const bool hit = search.findNext();
  // Kept whether or not there was a hit, and before a message box can open.
  keepScope(search, editor);
  if (hit)
    found = true;
  else
    notFound(pattern->text());
}

void TSearchForm::Button2Click() {
  QsciScintilla* editor = host_.activeEditor();
  if (!editor) return;
  const std::optional<SearchPattern> pattern = PrepareSearch(0);
  if (!pattern) return;
  accept();
  EditorSearchTarget target(editor);
  const TextSearch search(*pattern, target);
  keepScope(search, editor);
  const QList<TextMatch> matches = search.findAll();
  // Called for an empty list too, which removes the marks of the search before.
  target.markAll(matches);
  if (matches.isEmpty()) {
    notFound(pattern->text());
    return;
  }
  found = true;
  // Selecting comes last, after the scope is kept, because it replaces the selection the search
  // started with.
  target.select(matches.first().start, matches.first().end());
}

void TSearchForm::LMDButton1Click() {
  const std::optional<SearchPattern> pattern = PrepareSearch(1);
  if (!pattern) return;
  accept();
  // A search over files has no selection scope, so a later SearchAgain runs over the active
  // editor's whole text.
  last_scope_.reset();
  // Reached only with a valid pattern, so a mistyped one leaves the earlier results alone.
  host_.beginSearchResults();
  const QStringList paths =
      LMDRadioGroup1->ItemIndex() == 1 ? host_.openFiles() : host_.projectFiles();
  const ProjectSearchResult r =
      SearchFiles(*pattern, paths, host_.openDocuments(), [this](const QString& line) {
        // Lines go to the host as they are found, so those before an unreadable file are already
        // listed when the error is shown. The collected r.lines are not needed here.
        found = true;
        host_.addSearchResult(line);
      });
  if (!r.ok()) {
    searched_file = r.failed_path;
    ShowMessageBox(SearchTexts().GetLangText("IDS_4").arg(r.failed_path, r.failed_reason), mtError,
                   mbOK);
  }
}

void TSearchForm::Button4Click() {
  QsciScintilla* editor = host_.activeEditor();
  if (!editor) return;
  const std::optional<SearchPattern> pattern = PrepareSearch(2);
  if (!pattern) return;
  accept();
  EditorSearchTarget target(editor);
  TextSearch search(*pattern, target);
  // Records that a match was offered to the user. Declining it makes replaceNext report no
  // replacement, yet the text was found, so no "not found" message may follow.
  bool any = false;
  const auto ask = [&](const TextMatch&) {
    any = true;
    const int r = ShowMessageBox(SearchTexts().GetLangText("IDS_2").arg(pattern->text()),
                                 mtConfirmation, mbYes | mbNo | mbCancel);
    // Any result other than yes or no, such as a closed box, counts as Cancel.
    return r == mrYes ? ReplaceAnswer::Yes : r == mrNo ? ReplaceAnswer::No : ReplaceAnswer::Cancel;
  };
  const bool replaced = search.replaceNext(ComboBox3->currentText(), ask);
  keepScope(search, editor);
  if (replaced || any)
    found = true;
  else
    notFound(pattern->text());
}

// Works like Button4Click but over all matches, and its question also offers All. With a single
// match answered No, `replaced` is 0 and `any` is true, so the search still counts as found.
void TSearchForm::Button6Click() {
  QsciScintilla* editor = host_.activeEditor();
  if (!editor) return;
  const std::optional<SearchPattern> pattern = PrepareSearch(2);
  if (!pattern) return;
  accept();
  EditorSearchTarget target(editor);
  TextSearch search(*pattern, target);
  bool any = false;
  const auto ask = [&](const TextMatch&) {
    any = true;
    const int r = ShowMessageBox(SearchTexts().GetLangText("IDS_2").arg(pattern->text()),
                                 mtConfirmation, mbYes | mbNo | mbAll | mbCancel);
    return r == mrYes   ? ReplaceAnswer::Yes
           : r == mrNo  ? ReplaceAnswer::No
           : r == mrAll ? ReplaceAnswer::All
                        : ReplaceAnswer::Cancel;
  };
  const int replaced = search.replaceAll(ComboBox3->currentText(), ask);
  keepScope(search, editor);
  if (replaced > 0 || any)
    found = true;
  else
    notFound(pattern->text());
}

// Keeps the scope together with its editor, because its positions mean nothing in another text.
// The scope is empty when the search was not limited to a selection.
void TSearchForm::keepScope(const TextSearch& search, QsciScintilla* editor) {
  last_scope_ = search.selectedScope();
  last_scope_editor_ = editor;
}

// Repeats the last valid search of any page, the project page included. Without an editor or an
// earlier pattern it does nothing. The origin and selection bits are masked out because a repeat
// has to go on from the caret, and the current selection may be no more than the last match.
void TSearchForm::SearchAgain() {
  QsciScintilla* editor = host_.activeEditor();
  if (!editor || !last_pattern_.isValid()) return;
  // From the caret, in the last search's direction: inside the selection that search had as
  // its scope when it ran in this editor, else in the whole text.
  const SearchPattern pattern(last_pattern_.text(),
                              last_pattern_.options() & ~(kEntireScope | kSelectedOnly));
  EditorSearchTarget target(editor);
  const bool in_scope = last_scope_ && last_scope_editor_ == editor;
  TextSearch search =
      in_scope ? TextSearch(pattern, target, *last_scope_) : TextSearch(pattern, target);
  const bool hit = search.findNext();
  // When another editor is active the stored scope is left as it is, so a repeat back in the first
  // editor still stays inside it.
  if (in_scope) keepScope(search, editor);
  if (hit)
    found = true;
  else
    notFound(pattern.text());
}

}  // namespace tarn::search
