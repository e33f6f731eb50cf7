/*
 * Builds the modal options dialog and moves values between its widgets and an OptionsModel. The
 * build methods create the tab pages once and retranslate() fills in their texts.
 * controlsToWidgets() and widgetsToControls() carry the plain values, pagesToWidgets() and
 * widgetsToPages() the CPU, compile options and style, and toolsToWidgets() and
 * toolFieldsToModel() the tools. OK, Cancel and the close box all end in done(), which reads the
 * plain values back once more, so Cancel has to refill the widgets first. filling_ is raised while
 * code fills widgets, so that handlers writing to the model ignore those signals.
 */
#include "opt_ide_form.hpp"

#include "active_language.hpp"
#include "lang_table.hpp"
#include "message_box.hpp"
#include "options_texts.hpp"
#include "spell_form.hpp"
#include "trs_widget_saver.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarn::options {

namespace {

// Creates a widget as a child of parent, so Qt deletes it with the parent and the raw pointers
// kept in the form need no delete.
template <typename W>
W* named(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// The CPU list: the display names of the models 1 to 4.
const char* const kCpuNames[] = {"Tarnis KALDO", "Tarnis VIRNA", "Tarnis VIRNANET",
                                 "Tarnis ORSKABit"};
// The position in this array is what the model keeps as style_index, so a new style belongs at the
// end; retranslate() replaces the text of entry 0.
const char* const kStyles[] = {"Native Style", "Flat", "Office 11", "Standard", "UltraFlat"};

// Lists full device locations rather than bare names, on Linux for instance /dev/ttyUSB0 and not
// ttyUSB0, in the same form as a path typed into the port box.
QStringList systemPorts() {
  QStringList out;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    out.append(info.systemLocation());
  return out;
}

}  // namespace

TOptIDEForm::TOptIDEForm(OptionsHost& host, TrsStorage& storage, QWidget* parent,
                         const TrsSecretBox* secret_box)
    : QDialog(parent), model_(std::make_unique<OptionsModel>(storage, host, secret_box)) {
  setObjectName(QStringLiteral("OptIDEForm"));
  setModal(true);
  // The default port source is set before FillTerminalPorts() runs below; a caller can replace it
  // later, and the next fill uses the replacement.
  port_names = systemPorts;
  PageControl1 = named<QTabWidget>(this, "PageControl1");
  // The tabs are added in the order of the Page enum, because retranslate() and ShowDialog()
  // address them by that number. Their titles stay empty until retranslate().
  PageControl1->addTab(buildIdePage(), QString());
  PageControl1->addTab(buildEditorPage(), QString());
  PageControl1->addTab(buildUpdatePage(), QString());
  PageControl1->addTab(buildCompilerPage(), QString());
  PageControl1->addTab(buildTerminalPage(), QString());
  PageControl1->addTab(buildToolsPage(), QString());
  // Every page's tab in sight: the dialog is as wide as its tabs.
  PageControl1->setUsesScrollButtons(false);
  PageControl1->setElideMode(Qt::ElideNone);
  LMDButtonOk = named<QPushButton>(this, "LMDButtonOk");
  LMDButtonCancel = named<QPushButton>(this, "LMDButtonCancel");
  LMDButtonOk->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(LMDButtonOk);
  buttons->addWidget(LMDButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  layout->addLayout(buttons);
  connect(LMDButtonOk, &QPushButton::clicked, this, &TOptIDEForm::LMDButtonOkClick);
  connect(LMDButtonCancel, &QPushButton::clicked, this, &TOptIDEForm::LMDButtonCancelClick);

  // Texts come before the resize below, since sizeHint() depends on the tab titles and labels.
  retranslate();
  // With this as the context object, Qt drops the connection when the dialog is destroyed, so the
  // lambda can't run on a dead form.
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          [this] { retranslate(); });

  // Sized to its pages before the saver places it (the position is kept, not the size).
  resize(sizeHint());
  placement_ = std::make_unique<TrsWidgetPlacement>(this);
  // The saver gets its placement host before Create() runs. The filling calls follow Create()
  // because they read the model's values.
  model_->saver().PlacementHost = placement_.get();
  model_->Create();
  FillTerminalPorts();
  controlsToWidgets();
  pagesToWidgets();
}

// Defaulted here and not in the header, where TrsWidgetPlacement is only declared and unique_ptr
// could not delete it. Members go in reverse order of declaration, so model_, whose saver points
// at placement_, is destroyed first.
TOptIDEForm::~TOptIDEForm() = default;

QWidget* TOptIDEForm::buildIdePage() {
  auto* page = named<QWidget>(PageControl1, "IDE");
  LMDSpeedButton2 = named<QPushButton>(page, "LMDSpeedButton2");
  LMDSpeedButton4 = named<QPushButton>(page, "LMDSpeedButton4");
  LMDCheckBox2 = named<QCheckBox>(page, "LMDCheckBox2");
  LMDCheckBox3 = named<QCheckBox>(page, "LMDCheckBox3");
  LMDCheckBox5 = named<QCheckBox>(page, "LMDCheckBox5");
  LMDCheckBox6 = named<QCheckBox>(page, "LMDCheckBox6");
  TrekbotAutoCheckBox = named<QCheckBox>(page, "TrekbotAutoCheckBox");
  LMDCheckBox7 = named<QCheckBox>(page, "LMDCheckBox7");
  style_group_ = new QGroupBox(page);
  LMDComboBox2 = named<QComboBox>(style_group_, "LMDComboBox2");
  for (const char* s : kStyles) LMDComboBox2->addItem(QString::fromLatin1(s));
  (new QVBoxLayout(style_group_))->addWidget(LMDComboBox2);
  recent_projects_label_ = new QLabel(page);
  recent_files_label_ = new QLabel(page);

  auto* grid = new QGridLayout(page);
  grid->addWidget(recent_projects_label_, 0, 0);
  grid->addWidget(LMDSpeedButton2, 0, 1);
  grid->addWidget(recent_files_label_, 1, 0);
  grid->addWidget(LMDSpeedButton4, 1, 1);
  // Rows 0 and 1 hold the two recent lists. The six check boxes take rows 2 to 7, the style group
  // row 8, and the empty row 9 gets the stretch that pushes everything up.
  int row = 2;
  for (QCheckBox* b :
       {LMDCheckBox2, LMDCheckBox3, LMDCheckBox5, LMDCheckBox6, TrekbotAutoCheckBox, LMDCheckBox7})
    grid->addWidget(b, row++, 0, 1, 2);
  grid->addWidget(style_group_, row++, 0, 1, 2);
  grid->setRowStretch(row, 1);

  // The hook is looked up at each click, so it may be set after construction; while it is empty
  // the button does nothing.
  connect(LMDSpeedButton2, &QPushButton::clicked, this, [this] {
    if (clear_recent_projects) clear_recent_projects();
  });
  connect(LMDSpeedButton4, &QPushButton::clicked, this, [this] {
    if (clear_recent_files) clear_recent_files();
  });
  return page;
}

QWidget* TOptIDEForm::buildEditorPage() {
  auto* page = named<QWidget>(PageControl1, "Editor");
  SpellBtn = named<QPushButton>(page, "SpellBtn");
  RadioChgFiles = named<QGroupBox>(page, "RadioChgFiles");
  chg_files_ = new QButtonGroup(RadioChgFiles);
  auto* radio_layout = new QVBoxLayout(RadioChgFiles);
  // The button ids 0 to 2 are the values of changed_files: ask, save always, save never.
  // controlsToWidgets() finds the button by this id and widgetsToControls() reads it back.
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(RadioChgFiles);
    chg_files_->addButton(r, i);
    radio_layout->addWidget(r);
  }
  LMDCheckBox4 = named<QCheckBox>(page, "LMDCheckBox4");
  DoSpellChk = named<QCheckBox>(page, "DoSpellChk");
  LMDCheckBox10 = named<QCheckBox>(page, "LMDCheckBox10");
  LMDCheckBox11 = named<QCheckBox>(page, "LMDCheckBox11");
  LMDCheckBox12 = named<QCheckBox>(page, "LMDCheckBox12");
  LMDCheckBox8 = named<QCheckBox>(page, "LMDCheckBox8");
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(RadioChgFiles);
  for (QCheckBox* b :
       {LMDCheckBox4, DoSpellChk, LMDCheckBox10, LMDCheckBox11, LMDCheckBox12, LMDCheckBox8})
    layout->addWidget(b);
  auto* spell = new QHBoxLayout;
  spell->addWidget(SpellBtn);
  spell->addStretch();
  layout->addLayout(spell);
  layout->addStretch();
  connect(SpellBtn, &QPushButton::clicked, this, &TOptIDEForm::SpellBtnClick);
  return page;
}

QWidget* TOptIDEForm::buildUpdatePage() {
  auto* page = named<QWidget>(PageControl1, "InternetUpdate");
  interval_group_ = new QGroupBox(page);
  LMDSpeedButton1 = named<QPushButton>(interval_group_, "LMDSpeedButton1");
  LMDSpinEdit1 = named<QSpinBox>(interval_group_, "LMDSpinEdit1");
  // The spin box clamps whatever it is given: a stored 0 is shown as 1, and the next
  // widgetsToControls() writes 1 to the model.
  LMDSpinEdit1->setRange(1, 99);
  checkupdate = named<QCheckBox>(interval_group_, "checkupdate");
  days_label_ = new QLabel(interval_group_);
  auto* interval = new QGridLayout(interval_group_);
  interval->addWidget(checkupdate, 0, 0);
  interval->addWidget(LMDSpinEdit1, 0, 1);
  interval->addWidget(LMDSpeedButton1, 1, 0, 1, 2);

  proxy_group_ = new QGroupBox(page);
  LMDCheckBox1 = named<QCheckBox>(proxy_group_, "LMDCheckBox1");
  LMDEdit1 = named<QLineEdit>(proxy_group_, "LMDEdit1");
  LMDEdit2 = named<QLineEdit>(proxy_group_, "LMDEdit2");
  LMDEdit3 = named<QLineEdit>(proxy_group_, "LMDEdit3");
  LMDEdit3->setEchoMode(QLineEdit::Password);
  auto* proxy = new QFormLayout(proxy_group_);
  proxy->addRow(LMDCheckBox1);
  QLineEdit* const fields[] = {LMDEdit1, LMDEdit2, LMDEdit3};
  for (int i = 0; i < 3; ++i) {
    proxy_labels_[i] = new QLabel(proxy_group_);
    proxy->addRow(proxy_labels_[i], fields[i]);
  }
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(interval_group_);
  layout->addWidget(proxy_group_);
  layout->addStretch();

  // Switching the proxy takes effect at once, without waiting for OK. The three fields are copied
  // first so that SetUseProxy() works with the texts on screen. During filling the handler returns
  // early, as that change comes from the model itself.
  connect(LMDCheckBox1, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    model_->controls.proxy_address = LMDEdit1->text();
    model_->controls.proxy_user = LMDEdit2->text();
    model_->controls.proxy_password = LMDEdit3->text();
    model_->SetUseProxy(on);
    proxyEnabled();
  });
  // The check uses the proxy as currently typed: all controls go to the model and ApplyProxy()
  // runs before the hook starts the check. This happens without OK.
  connect(LMDSpeedButton1, &QPushButton::clicked, this, [this] {
    widgetsToControls();
    model_->ApplyProxy();
    if (check_for_update) check_for_update();
  });
  return page;
}

QWidget* TOptIDEForm::buildCompilerPage() {
  auto* page = named<QWidget>(PageControl1, "CompilerDefault");
  preset_group_ = new QGroupBox(page);
  LMDComboBox1 = named<QComboBox>(preset_group_, "LMDComboBox1");
  // The list position, 0 to 3, is the model's cpu_index, so the order of kCpuNames matters.
  for (const char* n : kCpuNames) LMDComboBox1->addItem(QString::fromLatin1(n));
  LMDCheckListBox1 = named<QListWidget>(preset_group_, "LMDCheckListBox1");
  LMDSpeedButton3 = named<QPushButton>(preset_group_, "LMDSpeedButton3");
  cpu_label_ = new QLabel(preset_group_);
  auto* grid = new QGridLayout(preset_group_);
  grid->addWidget(cpu_label_, 0, 0);
  grid->addWidget(LMDComboBox1, 0, 1);
  grid->addWidget(LMDCheckListBox1, 1, 0, 1, 2);
  grid->addWidget(LMDSpeedButton3, 2, 0, 1, 2);
  (new QVBoxLayout(page))->addWidget(preset_group_);
  connect(LMDSpeedButton3, &QPushButton::clicked, this, [this] {
    if (configure_libraries) configure_libraries(this);
  });
  return page;
}

QWidget* TOptIDEForm::buildTerminalPage() {
  auto* page = named<QWidget>(PageControl1, "Terminal");
  TermBaud = named<QComboBox>(page, "TermBaud");
  TermBaud->setEditable(true);
  TermBaud->addItems({"1200", "2400", "9600", "19200", "38400", "57600", "115200"});
  TermPort = named<QComboBox>(page, "TermPort");
  TermPort->setEditable(true);  // a typed path (pseudo-terminals are not listed)
  // Without NoInsert, pressing Return in the edit field would append the typed text to the port
  // list.
  TermPort->setInsertPolicy(QComboBox::NoInsert);
  TermPort->setMinimumWidth(200);
  TermDataBits = named<QComboBox>(page, "TermDataBits");
  // The model keeps the position and not the number shown: 0 stands for 8 data bits and 1 for 7.
  // Stop bits and flow control work the same way, so reordering these items changes what stored
  // settings mean.
  TermDataBits->addItems({"8", "7"});
  TermStopBits = named<QComboBox>(page, "TermStopBits");
  TermStopBits->addItems({"1", "2"});
  TermFlowCtrl = named<QComboBox>(page, "TermFlowCtrl");
  TermFlowCtrl->addItems({"None", "RTS/CTS", "Xon/Xoff"});
  auto* form = new QFormLayout(page);
  QComboBox* const boxes[] = {TermPort, TermBaud, TermDataBits, TermStopBits, TermFlowCtrl};
  for (int i = 0; i < 5; ++i) {
    term_labels_[i] = new QLabel(page);
    form->addRow(term_labels_[i], boxes[i]);
  }
  return page;
}

QWidget* TOptIDEForm::buildToolsPage() {
  auto* page = named<QWidget>(PageControl1, "Tools");
  ToolName = named<QLineEdit>(page, "ToolName");
  ToolPath = named<QLineEdit>(page, "ToolPath");
  ToolParam = named<QLineEdit>(page, "ToolParam");
  ToolPathBrowse = named<QPushButton>(page, "ToolPathBrowse");
  ToolPathBrowse->setText(QStringLiteral("..."));
  ToolList = named<QListWidget>(page, "ToolList");
  ToolAdd = named<QPushButton>(page, "ToolAdd");
  ToolEdit = named<QPushButton>(page, "ToolEdit");
  ToolDel = named<QPushButton>(page, "ToolDel");
  auto* grid = new QGridLayout(page);
  QLineEdit* const fields[] = {ToolName, ToolPath, ToolParam};
  // Fields span columns 1 and 2, except the path in row 1, which leaves column 2 free for the
  // browse button added below.
  for (int i = 0; i < 3; ++i) {
    tool_labels_[i] = new QLabel(page);
    grid->addWidget(tool_labels_[i], i, 0);
    grid->addWidget(fields[i], i, 1, 1, i == 1 ? 1 : 2);
  }
  grid->addWidget(ToolPathBrowse, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ToolAdd);
  buttons->addWidget(ToolEdit);
  buttons->addWidget(ToolDel);
  buttons->addStretch();
  grid->addLayout(buttons, 3, 0, 1, 3);
  grid->addWidget(ToolList, 4, 0, 1, 3);
  connect(ToolAdd, &QPushButton::clicked, this, &TOptIDEForm::ToolAddClick);
  connect(ToolEdit, &QPushButton::clicked, this, &TOptIDEForm::ToolEditClick);
  connect(ToolDel, &QPushButton::clicked, this, &TOptIDEForm::ToolDelClick);
  // toolsToWidgets() clears and refills the list, which emits this signal again; the filling_ test
  // stops the handler from re-entering itself. A negative row means no current entry, so nothing
  // is selected in the model.
  connect(ToolList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_ || row < 0) return;
    model_->tools.Select(row);
    toolsToWidgets();
  });
  connect(ToolPathBrowse, &QPushButton::clicked, this, [this] {
    // A cancelled file dialog returns an empty string, and the old path stays. The chosen path
    // goes only into the field; the model gets it with Add or Edit.
    const QString path = QFileDialog::getOpenFileName(this, QString(), ToolPath->text());
    if (!path.isEmpty()) ToolPath->setText(path);
  });
  return page;
}

// Sets texts only and can therefore run while the dialog is open: checks, selections and typed
// values survive a language change. LangPick takes the German text first, then the English one.
// Any widget with a translated text needs its line here, since the build methods leave those texts
// empty.
void TOptIDEForm::retranslate() {
  setWindowTitle(LangPick("IDE Einstellungen", "IDE Options"));
  PageControl1->setTabText(kIdePage, QStringLiteral("IDE"));
  PageControl1->setTabText(kEditorPage, QStringLiteral("Editor"));
  PageControl1->setTabText(kUpdatePage, QStringLiteral("Internet Update"));
  PageControl1->setTabText(kCompilerPage, LangPick("Compiler Voreinstellung", "Compiler Default"));
  PageControl1->setTabText(kTerminalPage, QStringLiteral("Terminal"));
  PageControl1->setTabText(kToolsPage, LangPick("Werkzeuge", "Tools"));
  recent_projects_label_->setText(
      LangPick("Liste der zuletzt geöffneten Projekte", "list of recently used projects"));
  recent_files_label_->setText(
      LangPick("Liste der zuletzt geöffneten Dateien", "list of recently used files"));
  LMDSpeedButton2->setText(LangPick("löschen", "Clear"));
  LMDSpeedButton4->setText(LangPick("löschen", "Clear"));
  LMDCheckBox2->setText(
      LangPick("Übertragung nach Kompilieren Abfrage", "check for Transfer after Compilation"));
  LMDCheckBox3->setText(LangPick("Letztes Projekt wieder öffnen", "Reopen last project"));
  LMDCheckBox5->setText(
      LangPick("Splashscreen nur kurz zeigen", "show Splash only for short time"));
  LMDCheckBox6->setText(
      LangPick("Mehrere Instanzen von Tarnis-Pro zulassen", "Allow more than one Tarnis instance"));
  TrekbotAutoCheckBox->setText(QStringLiteral("Trekbot USB Interface AutoConnect"));
  LMDCheckBox7->setText(LangPick("Bei Programmstart übertragen", "Transfer at Program Start"));
  style_group_->setTitle(LangPick("IDE Stil", "IDE Style"));
  // Only the text of entry 0 changes; its position, which is what the model stores, stays the
  // same.
  LMDComboBox2->setItemText(0, LangPick("System Stil", "Native Style"));
  TermFlowCtrl->setItemText(0, LangPick("Keine", "None"));

  SpellBtn->setText(LangPick("Rechtschreibung", "Spell Checking"));
  RadioChgFiles->setTitle(LangPick("Dateien vor Kompilation", "Files before compilation"));
  const char* const chg[][2] = {{"&Abfrage vor Speichern", "&Ask before save"},
                                {"Geänderte &Immer Speichern", "Save changed &everytime"},
                                {"Geänderte &Nie Speichern", "&Never save changed"}};
  for (int i = 0; i < 3; ++i) chg_files_->button(i)->setText(LangPick(chg[i][0], chg[i][1]));
  LMDCheckBox4->setText(
      LangPick("Editorfenster maximiert öffnen", "open editor windows maximized"));
  DoSpellChk->setText(LangPick("Kommentar Rechtschreibprüfung", "spell check comments"));
  LMDCheckBox10->setText(
      LangPick("automatische Befehlswort Korrektur", "automatic correct reserved words"));
  LMDCheckBox11->setText(
      LangPick("automatische Korrektur vor Kompilierung", "automatic correction before compile"));
  LMDCheckBox12->setText(LangPick("Mehrzeilige Editor Reiter", "Multiline Editor Tabs"));
  LMDCheckBox8->setText(LangPick("Editor Reiter", "Editor Tabs"));

  interval_group_->setTitle(LangPick("Intervall", "Interval"));
  LMDSpeedButton1->setText(LangPick("Jetzt auf Update prüfen", "Check for Update"));
  checkupdate->setText(LangPick("Alle n Tage auf Update prüfen", "Check all n days for update"));
  proxy_group_->setTitle(LangPick("Proxy Einstellungen", "Proxy Settings"));
  LMDCheckBox1->setText(LangPick("Proxy benutzen", "use Proxy"));
  proxy_labels_[0]->setText(LangPick("Proxy Adresse", "Proxy address"));
  proxy_labels_[1]->setText(LangPick("Proxy Nutzername", "Proxy user name"));
  proxy_labels_[2]->setText(LangPick("Proxy Passwort", "Proxy password"));

  preset_group_->setTitle(
      LangPick("Voreinstellung für neue Projekte", "Defaults for new Projects"));
  cpu_label_->setText(QStringLiteral("CPU:"));
  LMDSpeedButton3->setText(LangPick("Bibliothek Konfigurieren", "Configure Libraries"));

  term_labels_[0]->setText(QStringLiteral("Port"));
  term_labels_[1]->setText(LangPick("Baudrate", "Baud"));
  term_labels_[2]->setText(LangPick("Daten Bits", "Data Bits"));
  term_labels_[3]->setText(QStringLiteral("Stop Bits"));
  term_labels_[4]->setText(LangPick("Flußkontrolle", "Flow Control"));

  tool_labels_[0]->setText(QStringLiteral("Name"));
  tool_labels_[1]->setText(LangPick("Pfad", "Path"));
  tool_labels_[2]->setText(QStringLiteral("Parameter"));
  ToolAdd->setText(LangPick("Hinzufügen", "Add"));
  ToolEdit->setText(LangPick("Ändern", "Edit"));
  ToolDel->setText(LangPick("Löschen", "Delete"));
  LMDButtonOk->setText(QStringLiteral("OK"));
  LMDButtonCancel->setText(LangPick("Abbrechen", "Cancel"));
}

// Shows the model's plain values, with filling_ raised so that setting the proxy box doesn't call
// SetUseProxy(). CPU, compile options, style and tools are left to pagesToWidgets().
void TOptIDEForm::controlsToWidgets() {
  filling_ = true;
  const OptionValues& c = model_->controls;
  LMDCheckBox2->setChecked(c.ask_transfer);
  LMDCheckBox3->setChecked(c.reopen_last_project);
  LMDCheckBox5->setChecked(c.splash_short);
  LMDCheckBox6->setChecked(c.several_instances);
  TrekbotAutoCheckBox->setChecked(c.trekbot_auto_connect);
  LMDCheckBox7->setChecked(c.transfer_at_start);
  // button() returns null for an id other than 0 to 2; the choice shown before then stays.
  if (QAbstractButton* b = chg_files_->button(c.changed_files)) b->setChecked(true);
  LMDCheckBox4->setChecked(c.editor_maximized);
  DoSpellChk->setChecked(c.spell_comments);
  LMDCheckBox10->setChecked(c.auto_replace);
  LMDCheckBox11->setChecked(c.correct_before_compile);
  LMDCheckBox12->setChecked(c.multiline_tabs);
  LMDCheckBox8->setChecked(c.editor_tabs);
  LMDSpinEdit1->setValue(c.update_days);
  checkupdate->setChecked(c.check_update);
  LMDEdit1->setText(c.proxy_address);
  LMDEdit2->setText(c.proxy_user);
  LMDEdit3->setText(c.proxy_password);
  LMDCheckBox1->setChecked(c.use_proxy);
  // Sets the edit text directly, so a rate missing from the list, such as 4800, is shown as well.
  TermBaud->setEditText(c.term_baud);
  // A stored port that isn't present now is added to the list. Otherwise findText() would give -1
  // and the box would lose its selection, and with it the setting at the next read.
  if (TermPort->findText(c.term_port) < 0) TermPort->addItem(c.term_port);
  TermPort->setCurrentIndex(TermPort->findText(c.term_port));
  TermDataBits->setCurrentIndex(c.term_data_bits);
  TermStopBits->setCurrentIndex(c.term_stop_bits);
  TermFlowCtrl->setCurrentIndex(c.term_flow);
  filling_ = false;
  // The toggled handler returned early during filling, so the proxy fields are enabled or disabled
  // here.
  proxyEnabled();
}

// The reverse of controlsToWidgets(): a value added to one must be added to the other, or done()
// will lose it or leave it stale. It runs on OK, before an update check and on each close.
void TOptIDEForm::widgetsToControls() {
  OptionValues& c = model_->controls;
  c.ask_transfer = LMDCheckBox2->isChecked();
  c.reopen_last_project = LMDCheckBox3->isChecked();
  c.splash_short = LMDCheckBox5->isChecked();
  c.several_instances = LMDCheckBox6->isChecked();
  c.trekbot_auto_connect = TrekbotAutoCheckBox->isChecked();
  c.transfer_at_start = LMDCheckBox7->isChecked();
  // checkedId() is -1 when no button is checked, which becomes 0, ask before saving. The combo
  // positions below are guarded alike.
  c.changed_files = std::max(chg_files_->checkedId(), 0);
  c.editor_maximized = LMDCheckBox4->isChecked();
  c.spell_comments = DoSpellChk->isChecked();
  c.auto_replace = LMDCheckBox10->isChecked();
  c.correct_before_compile = LMDCheckBox11->isChecked();
  c.multiline_tabs = LMDCheckBox12->isChecked();
  c.editor_tabs = LMDCheckBox8->isChecked();
  c.update_days = LMDSpinEdit1->value();
  c.check_update = checkupdate->isChecked();
  c.proxy_address = LMDEdit1->text();
  c.proxy_user = LMDEdit2->text();
  c.proxy_password = LMDEdit3->text();
  c.use_proxy = LMDCheckBox1->isChecked();
  c.term_baud = TermBaud->currentText();
  // The port is trimmed, and an empty or blank entry is stored as kTerminalOff, so the model never
  // receives an empty port name from here.
  const QString port = TermPort->currentText().trimmed();
  c.term_port = port.isEmpty() ? QString::fromLatin1(kTerminalOff) : port;
  c.term_data_bits = std::max(TermDataBits->currentIndex(), 0);
  c.term_stop_bits = std::max(TermStopBits->currentIndex(), 0);
  c.term_flow = std::max(TermFlowCtrl->currentIndex(), 0);
}

void TOptIDEForm::pagesToWidgets() {
  filling_ = true;
  LMDComboBox1->setCurrentIndex(model_->cpu_index);
  LMDCheckListBox1->clear();
  // One row per entry, in the order of the model, because widgetsToPages() matches row i with
  // option i.
  for (const CompileOptionEntry& e : model_->compile_options) {
    auto* item = new QListWidgetItem(e.name, LMDCheckListBox1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(e.checked ? Qt::Checked : Qt::Unchecked);
  }
  LMDComboBox2->setCurrentIndex(model_->style_index);
  filling_ = false;
  // Called after filling_ is lowered, since toolsToWidgets() raises and lowers the flag itself and
  // does not nest.
  toolsToWidgets();
  fitToContents();
}

// The compile-option list shows every entry whole; the dialog grows to what its pages need and
// stays on the screen.
void TOptIDEForm::fitToContents() {
  QListWidget* list = LMDCheckListBox1;
  const int frame = 2 * list->frameWidth();
  int rows = 0;
  for (int i = 0; i < list->count(); ++i) rows += list->sizeHintForRow(i);
  // Makes the minimum size cover all rows and the widest entry, plus both frame edges. Ten rows of
  // 18 pixels with a frame width of 1 give a height of 10 * 18 + 2 = 182.
  list->setMinimumSize(list->sizeHintForColumn(0) + frame + 4, rows + frame);
  // expandedTo() takes the larger of each dimension, so the dialog never shrinks here: at 600x400
  // with a hint of 500x450 it becomes 600x450.
  const QSize wanted = sizeHint().expandedTo(size());
  if (wanted != size()) resize(wanted);
  if (isVisible()) setGeometry(TrsFitOnScreen(this, geometry()));
}

// Called from OK alone. A CPU, check mark or style changed without OK never reaches the model and
// is overwritten when done() calls pagesToWidgets().
void TOptIDEForm::widgetsToPages() {
  model_->cpu_index = std::max(LMDComboBox1->currentIndex(), 0);
  // Bounded by both counts, so a list and a model of different length can't be read past their
  // ends.
  for (int i = 0; i < LMDCheckListBox1->count() && i < model_->compile_options.size(); ++i)
    model_->compile_options[i].checked = LMDCheckListBox1->item(i)->checkState() == Qt::Checked;
  model_->style_index = std::max(LMDComboBox2->currentIndex(), 0);
}

// Refills the list and the three fields from the model after any change to the tools. Text typed
// but not yet added or changed is replaced.
void TOptIDEForm::toolsToWidgets() {
  filling_ = true;
  const ToolPage& t = model_->tools;
  ToolList->clear();
  ToolList->addItems(t.names());
  ToolList->setCurrentRow(t.selected());
  ToolName->setText(t.name);
  ToolPath->setText(t.path);
  ToolParam->setText(t.param);
  filling_ = false;
}

// The only way from the tool fields to the model, used by Add and Edit. Text left in the fields
// when OK is clicked is therefore not taken over.
void TOptIDEForm::toolFieldsToModel() {
  model_->tools.name = ToolName->text();
  model_->tools.path = ToolPath->text();
  model_->tools.param = ToolParam->text();
}

// Follows the check box and not the model, so it is correct both after a click and after filling.
void TOptIDEForm::proxyEnabled() {
  const bool on = LMDCheckBox1->isChecked();
  QWidget* const parts[] = {LMDEdit1,         LMDEdit2,         LMDEdit3,
                            proxy_labels_[0], proxy_labels_[1], proxy_labels_[2]};
  for (QWidget* w : parts) w->setEnabled(on);
}

// Rebuilds the list from the ports present now, with kTerminalOff first, and keeps the current
// text across the clear(). A port that has been unplugged or typed by hand is appended again so it
// stays selected.
void TOptIDEForm::FillTerminalPorts() {
  const QString current = TermPort->currentText();
  filling_ = true;
  TermPort->clear();
  TermPort->addItem(QString::fromLatin1(kTerminalOff));
  if (port_names) TermPort->addItems(port_names());
  filling_ = false;
  if (!current.isEmpty()) {
    if (TermPort->findText(current) < 0) TermPort->addItem(current);
    TermPort->setCurrentIndex(TermPort->findText(current));
  }
}

// The model step comes first, as the calls after it display what it leaves in the model. Without a
// compile_option_lines hook the model gets an empty list.
void TOptIDEForm::FormShow() {
  model_->FormShow(compile_option_lines ? compile_option_lines() : QStringList());
  FillTerminalPorts();
  controlsToWidgets();
  pagesToWidgets();
}

// A negative page leaves the tab last used in front. Returns the result of exec(), Accepted or
// Rejected, once the dialog has closed.
int TOptIDEForm::ShowDialog(int page) {
  FormShow();
  if (page >= 0) PageControl1->setCurrentIndex(page);
  return exec();
}

// When the dialog is already open only the tab changes, since another exec() would start a nested
// event loop for the same dialog.
void TOptIDEForm::ShowTerminalPage() {
  if (isVisible()) {
    PageControl1->setCurrentIndex(kTerminalPage);
    return;
  }
  ShowDialog(kTerminalPage);
}

// True only for the Yes button; every other result counts as No.
bool TOptIDEForm::AskYesNo(const QString& text) {
  return ShowMessageBox(text, mtWarning, mbYes | mbNo) == mrYes;
}

void TOptIDEForm::Warn(const QString& text) {
  ShowMessageBox(text, mtWarning, mbOK);
}

// Both copies must come before OkSteps(), which works on the model and not on the widgets.
// accept() then leads to done().
void TOptIDEForm::LMDButtonOkClick() {
  widgetsToControls();
  widgetsToPages();
  model_->OkSteps();
  accept();
}

// The widgets are refilled after CancelSteps() and before reject(), because reject() calls done(),
// which copies the widgets to the model. Without the refill, the values being cancelled would be
// written straight back.
void TOptIDEForm::LMDButtonCancelClick() {
  model_->CancelSteps();
  controlsToWidgets();
  pagesToWidgets();
  reject();
}

// Reached from accept(), reject() and the close box. The close box skips CancelSteps(), so there
// the edited plain values stay in the model. The final refill makes the widgets match what
// FormClose() leaves behind.
void TOptIDEForm::done(int result) {
  // Closing by any way keeps the controls as they are shown, then drops what only OK applies.
  widgetsToControls();
  model_->FormClose();
  controlsToWidgets();
  pagesToWidgets();
  QDialog::done(result);
}

void TOptIDEForm::keyPressEvent(QKeyEvent* event) {
  // QDialog would answer Escape with a bare reject(), which keeps the edits through done(). Going
  // through the Cancel button's handler restores the values first.
  if (event->key() == Qt::Key_Escape) {
    LMDButtonCancelClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TOptIDEForm::ToolAddClick() {
  toolFieldsToModel();
  // When Add() refuses, the widgets aren't refreshed, so the typed text stays in the fields for
  // correction.
  if (!model_->tools.Add()) {
    ShowMessageBox(OptionsTexts().GetLangText("IDS_131"), mtError, mbOK);
    return;
  }
  toolsToWidgets();
}

void TOptIDEForm::ToolEditClick() {
  toolFieldsToModel();
  model_->tools.Change();
  toolsToWidgets();
}

// Works on the model's selected tool and ignores the field texts, which the refresh then replaces
// with the model's.
void TOptIDEForm::ToolDelClick() {
  model_->tools.Delete();
  toolsToWidgets();
}

// The spell dialog gets the same storage as the options model. The hook is told only after OK, so
// a cancelled dialog triggers no reload.
void TOptIDEForm::SpellBtnClick() {
  TSpellForm form(model_->storage(), this, dictionary_folder);
  if (form.exec() == QDialog::Accepted && spell_settings_changed) spell_settings_changed();
}

}  // namespace tarn::options
