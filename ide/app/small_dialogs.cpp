/*
 * Builds the small windows in code and fills them with texts in the active language. A
 * TSmallDialog descendant creates its widgets, places the base's OK button in its own layout and
 * calls startTranslation() last; from then on each language change calls its retranslate().
 * Figures that can change are read in showEvent, so each opening shows fresh ones, and the base's
 * showEvent centres the window. The splash and progress windows stand outside this scheme.
 */
#include "small_dialogs.hpp"

#include "active_language.hpp"
#include "app_paths.hpp"
#include "lang_table.hpp"
#include "trs_widget_saver.hpp"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QSysInfo>
#include <QVBoxLayout>

#include <algorithm>

// The button is only created here; it gets its place when the derived constructor adds okButton()
// to its layout.
TSmallDialog::TSmallDialog(QWidget* parent) : QDialog(parent) {
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  // accept is virtual, so the click reaches an override such as TLangSelForm::accept.
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

void TSmallDialog::showEvent(QShowEvent* event) {
  TrsCentreOnParent(this);
  QDialog::showEvent(event);
}

// Must come at the end of the derived constructor, not in the base's: retranslate() is pure
// virtual and uses widgets that have to exist by then, for example buttons_[3] in TLangSelForm.
// Passing `this` as context ends the connection together with the dialog.
void TSmallDialog::startTranslation() {
  retranslate();
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          [this] { retranslate(); });
}

// ---- about box

TAboutBox::TAboutBox(const QString& ide_version, QWidget* parent) : TSmallDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  ProductName = new QLabel(QStringLiteral("Tarnis Pro IDE"), this);
  QFont big = ProductName->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  ProductName->setFont(big);
  Version = new QLabel(QStringLiteral("Version ") + ide_version, this);
  total_caption_ = new QLabel(this);
  free_caption_ = new QLabel(this);
  Label3 = new QLabel(this);
  Label4 = new QLabel(this);
  auto* figures = new QFormLayout;
  figures->addRow(total_caption_, Label3);
  figures->addRow(free_caption_, Label4);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ProductName);
  layout->addWidget(Version);
  layout->addSpacing(12);
  layout->addLayout(figures);
  layout->addWidget(okButton(), 0, Qt::AlignRight);
  startTranslation();
}

void TAboutBox::retranslate() {
  setWindowTitle(QStringLiteral("Info  Tarnis Pro"));
  total_caption_->setText(LangPick("Gesamtspeicher:", "System Memory:"));
  free_caption_->setText(LangPick("Freier Speicher: ", "Available Memory:"));
}

// Reads the source at each opening, so a memory_source replaced after construction still counts.
// With the default source the labels show plain byte numbers without a unit.
void TAboutBox::showEvent(QShowEvent* event) {
  const MemoryInfo memory = memory_source();
  Label3->setText(QString::number(memory.total));
  Label4->setText(QString::number(memory.available));
  TSmallDialog::showEvent(event);
}

// ---- version information

TDebugVersionForm::TDebugVersionForm(const QString& ide_version, const QString& program_folder,
                                     QWidget* parent)
    : TSmallDialog(parent), ide_version_(ide_version), program_folder_(program_folder) {
  setObjectName(QStringLiteral("DebugVersionForm"));
  LMDListBox1 = new QListWidget(this);
  LMDListBox1->setMinimumSize(520, 200);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LMDListBox1);
  layout->addWidget(okButton(), 0, Qt::AlignRight);
  startTranslation();
}

void TDebugVersionForm::retranslate() {
  setWindowTitle(LangPick("Versionsinformation", "Version Information"));
}

// Gathers the facts anew on each call. Asking the compiler for its version starts a process and
// waits for it, so the call blocks until the compiler answers or the time limit passes.
void TDebugVersionForm::FillList() {
  VersionFacts facts;
  facts.ide_version = ide_version_;
  facts.compiler_version = ReadCompilerVersion(CompilerProgram(program_folder_));
  facts.module = module_versions();
  facts.memory = memory_source();
  facts.os_name = QSysInfo::prettyProductName();
  facts.os_detail = QSysInfo::kernelType();
  facts.kernel_version = QSysInfo::kernelVersion();
  facts.architecture = QSysInfo::currentCpuArchitecture();
  // Without a primary screen the three screen fields keep the defaults of VersionFacts.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    facts.screen_width = screen->size().width();
    facts.screen_height = screen->size().height();
    facts.screen_depth = screen->depth();
  }
  const QStringList lines = VersionLines(facts);
  LMDListBox1->clear();
  LMDListBox1->addItems(lines);
  // The same lines go to the clipboard, one per row, and replace what it held; showEvent does this
  // at every opening.
  QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void TDebugVersionForm::showEvent(QShowEvent* event) {
  FillList();
  TSmallDialog::showEvent(event);
}

// ---- language choice

TLangSelForm::TLangSelForm(QWidget* parent) : TSmallDialog(parent) {
  setObjectName(QStringLiteral("LangSelForm"));
  struct Choice {
    const char* name;
    const char* text;
    int language;
  };
  // The order of the rows fixes the indexes in buttons_: 0, 1 and 3 are used by number below and
  // in retranslate(). The object names do not follow that order; RadioButton3 is the second row.
  const Choice choices[] = {{"RadioButton1", "Deutsch", 1},  {"RadioButton3", "English", 2},
                            {"RadioButton2", "Français", 3}, {"RadioButton4", "Niderländisch", 4},
                            {"RadioButton5", "Italiano", 5}, {"RadioButton6", "Español", 6}};
  auto* layout = new QVBoxLayout(this);
  for (const Choice& c : choices) {
    auto* button = new QRadioButton(QString::fromUtf8(c.text), this);
    button->setObjectName(QString::fromLatin1(c.name));
    // checkedLanguage() reads the number back from this property, so it depends neither on the row
    // nor on the caption.
    button->setProperty("language", c.language);
    // Only German (1) and English (2) can be chosen; the other four are shown greyed out.
    button->setEnabled(c.language <= 2);
    layout->addWidget(button);
    buttons_ << button;
  }
  RadioButton1 = buttons_[0];
  RadioButton3 = buttons_[1];
  // A first choice, so that one button is checked from the start; showEvent moves it to the active
  // language when that is German or English.
  RadioButton3->setChecked(true);
  layout->addWidget(okButton(), 0, Qt::AlignRight);
  startTranslation();
}

void TLangSelForm::retranslate() {
  setWindowTitle(LangPick("Sprachen Auswahl", "Select Language"));
  // Every other choice is named in its own language; the German caption of Dutch is the
  // window's own, so the English window names it natively as well.
  buttons_[3]->setText(LangPick("Niderländisch", "Nederlands"));
}

// Radio buttons with the same parent exclude one another, so the first checked one is the only
// one.
int TLangSelForm::checkedLanguage() const {
  for (QRadioButton* b : buttons_)
    if (b->isChecked()) return b->property("language").toInt();
  return 0;
}

void TLangSelForm::showEvent(QShowEvent* event) {
  const int language = LangDispatcher::instance().activeLanguage();
  if (language == kLangGerman) RadioButton1->setChecked(true);
  if (language == kLangEnglish) RadioButton3->setChecked(true);
  TSmallDialog::showEvent(event);
}

// The language changes only on OK. Leaving with Escape goes through reject() and keeps the active
// one.
void TLangSelForm::accept() {
  LangDispatcher::instance().setActiveLanguage(checkedLanguage());
  TSmallDialog::accept();
}

// ---- splash window

namespace {

// Draws the picture in code, so no image file is needed. The six pins stand at x = 20 to 90 in
// steps of 14 and start at y = 180, the lower edge of the module's rectangle, which spans x = 16
// to 106.
QPixmap splashPicture() {
  QPixmap picture(420, 220);
  picture.fill(QColor(24, 64, 112));
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(120, 190, 255), 3));
  for (int i = 0; i < 6; ++i) p.drawLine(20 + i * 14, 180, 20 + i * 14, 200);  // module pins
  p.drawRoundedRect(QRect(16, 150, 90, 30), 4, 4);
  p.setPen(Qt::white);
  QFont title(QStringLiteral("DejaVu Sans"), 30, QFont::Bold);
  p.setFont(title);
  p.drawText(QRect(0, 40, 420, 60), Qt::AlignCenter, QStringLiteral("Tarnis Pro"));
  p.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
  p.drawText(QRect(0, 100, 420, 30), Qt::AlignCenter, QStringLiteral("IDE"));
  return picture;
}

}  // namespace

TSplashForm::TSplashForm(const QString& ide_version, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("SplashForm"));
  // close() also deletes the object, so it must be created with new, and a pointer to it must not
  // be used after closing.
  setAttribute(Qt::WA_DeleteOnClose);
  Image1 = new QLabel(this);
  Image1->setPixmap(splashPicture());
  Image1->installEventFilter(this);
  // A child of the image label, so it lies over the picture; the position below counts from the
  // picture's corner and has to stay within 420 by 220.
  Version = new QLabel(QStringLiteral("Vers. ") + ide_version, Image1);
  Version->setStyleSheet(QStringLiteral("color: white"));
  Version->move(300, 190);
  auto* beta = new QLabel(QStringLiteral("Development Beta Version"), Image1);
  beta->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Image1);
  adjustSize();
  // Centring uses rect(), so it has to follow adjustSize().
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // The splash stays on top of every window: a question asked while it shows would be covered.
  qApp->installEventFilter(this);
}

// Gets the image's events and, through the application, those of the other objects as well. It
// ends in the base class's answer, so it only watches and consumes nothing.
bool TSplashForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) close();
  if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
    // A window that waits for an answer is about to appear: the splash gives way for good.
    const auto* widget = static_cast<QWidget*>(watched);
    // QDialog::exec() sets the modality before it shows the dialog, so isModal() already holds at
    // the Show event. Child widgets and modeless windows leave the splash up.
    if (widget->isWindow() && widget->isModal()) {
      qApp->removeEventFilter(this);
      // hide() keeps the object alive, whereas close() would delete it.
      hide();
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- progress window

TProgrForm::TProgrForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  // Of the title bar's parts, the flags above ask only for the title, not for a close button. The
  // window has no text of its own: its user sets the label and the bar through the public members.
  setObjectName(QStringLiteral("ProgrForm"));
  LMDSimpleLabel1 = new QLabel(this);
  LMDSimpleLabel1->setAlignment(Qt::AlignCenter);
  cxProgressBar1 = new QProgressBar(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LMDSimpleLabel1);
  layout->addWidget(cxProgressBar1);
  resize(360, 90);
}

// ---- hardware information

TVersionForm::TVersionForm(QWidget* parent) : TSmallDialog(parent) {
  setObjectName(QStringLiteral("VersionForm"));
  auto* form = new QFormLayout;
  // Addresses of the member pointers, so that one loop can create the five fields and store them
  // in their members.
  QLineEdit** edits[] = {&LMDEdit1, &LMDEdit2, &LMDEdit3, &LMDEdit4, &LMDEdit5};
  const char* captions[] = {"Bootloader Version", "Interpreter Version", "Hardware Version", "",
                            "Hardware"};
  for (int i = 0; i < 5; ++i) {
    *edits[i] = new QLineEdit(this);
    (*edits[i])->setReadOnly(true);
    auto* caption = new QLabel(QString::fromLatin1(captions[i]), this);
    // Only this caption differs between the languages. It stays empty here and is filled by
    // retranslate(), which needs the pointer.
    if (i == 3) connection_caption_ = caption;
    form->addRow(caption, *edits[i]);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(okButton(), 0, Qt::AlignRight);
  startTranslation();
}

void TVersionForm::retranslate() {
  setWindowTitle(LangPick("Hardware Informationen", "Hardware Information"));
  connection_caption_->setText(LangPick("Verbindungsmodus", "Connection Mode"));
}

// Call it before the dialog is shown: the size changes here, and showEvent centres the window by
// the size it then has.
void TVersionForm::setInfo(const tarn::link::VersionInfo& info) {
  LMDEdit1->setText(QString::fromStdString(info.bootloader));
  LMDEdit2->setText(QString::fromStdString(info.interpreter));
  LMDEdit3->setText(QString::fromStdString(info.revision));
  LMDEdit4->setText(QString::fromStdString(info.connection));
  LMDEdit5->setText(QString::fromStdString(info.hardware));
  // The fields are as wide as their longest text, so that each shows whole.
  int text_width = 0;
  for (QLineEdit* edit : {LMDEdit1, LMDEdit2, LMDEdit3, LMDEdit4, LMDEdit5})
    text_width = std::max(text_width, edit->fontMetrics().horizontalAdvance(edit->text()));
  // The frame counts twice, for left and right. A longest text of 200 pixels and a frame of 2 give
  // a minimum width of 200 + 4 + 12 = 216 for all five fields.
  const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, LMDEdit1);
  for (QLineEdit* edit : {LMDEdit1, LMDEdit2, LMDEdit3, LMDEdit4, LMDEdit5})
    edit->setMinimumWidth(text_width + frame + 12);
  adjustSize();
}

// exec() returns only when the dialog is closed, so the form can live on the stack.
void ShowHardwareInfo(const tarn::link::VersionInfo& info, QWidget* parent) {
  TVersionForm form(parent);
  form.setInfo(info);
  form.exec();
}
