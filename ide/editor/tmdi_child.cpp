#include "tmdi_child.hpp"

#include "editor_control.hpp"
#include "active_language.hpp"
#include "lang_table.hpp"
#include "text_format.hpp"
#include "message_box.hpp"
#include "text_file.hpp"
#include "trs_exception.hpp"
#include "trs_prop_saver.hpp"

#include <Qsci/qscilexer.h>

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>

namespace tarn::editor {

namespace {

constexpr int kSymbolMargin = 1;
constexpr int kFoldMargin = 2;
// The margin the control's own fold handling is given: never shown, so that clicks into the
// fold margin come here and a folded range can show its text.
constexpr int kUnusedMargin = 4;
constexpr int kErrorLineMarker = 4;
constexpr int kExecutionLineMarker = 5;
constexpr int kGutterMarkerMask = 0x0F;
constexpr int kSpellIndicator = 8;
// Draws the text of an error line in one colour that stands out from the line's background,
// whatever colours the formats give (a string's teal would vanish on the teal line).
constexpr int kErrorTextIndicator = 9;
constexpr int kAnalyseDelayMs = 300;
constexpr int kHintDwellMs = 500;
// The most hidden lines the hint of a folded range shows.
constexpr int kFoldHintLines = 20;

const QColor kErrorLineColour(0x00, 0x80, 0x80);      // teal
const QColor kExecutionLineColour(0xB9, 0xD1, 0xEA);  // a light caption blue
const QColor kErrorTextColour(Qt::white);
const QColor kHintBackground(0xFF, 0xFF, 0xC6);

// The window's own texts. IDS_100 and up: files that cannot be read or written, the context menu.
const LangEntry kEditorTexts[] = {
    {"IDS_0", "Datei %s speichern?", "Save File %s ?"},
    {"IDS_1", "Datei speichern", "Save File"},
    {"IDS_5", "Einf", "Ins "},
    {"IDS_100", "Die Datei %s kann nicht gelesen werden:\\n%s", "Cannot read the file %s:\\n%s"},
    {"IDS_101", "Die Datei %s kann nicht gespeichert werden:\\n%s",
     "Cannot save the file %s:\\n%s"},
    {"IDS_102", "Ausschneiden", "Cut"},
    {"IDS_103", "Kopieren", "Copy"},
    {"IDS_104", "Einfügen", "Paste"},
    {"IDS_105", "Alle Bereiche einklappen", "Collapse all"},
    {"IDS_106", "Alle Bereiche ausklappen", "Expand all"},
    {"IDS_107", "Zeile %s", "Line %s"},
    {"IDS_108",
     "Die Datei %s enthält Zeichen, die ihre Kodierung Windows-1252 nicht darstellen "
     "kann.\\nSoll sie als UTF-8 gespeichert werden?",
     "The file %s contains characters that its encoding Windows-1252 cannot hold.\\nSave it "
     "as UTF-8?"},
    {"IDS_109",
     "Die Datei %s wird als Windows-1252 gelesen: Sie ist kein gültiges UTF-8 (Zeile %s enthält "
     "das erste Byte, das keines ist).",
     "The file %s is read as Windows-1252: it is not valid UTF-8 (line %s holds the first byte "
     "that is not)."},
    {"IDS_110",
     "Die Datei %s ist kein gültiges %s: Zeile %s enthält Bytes, die der Editor nicht genau "
     "darstellen kann.\\nSpeichern ohne Änderung behält jedes Byte; vor dem Speichern einer "
     "Änderung wird gefragt.",
     "The file %s is not valid %s: line %s holds bytes that the editor cannot show "
     "exactly.\\nSaving it without a change keeps every byte; saving a change asks first."},
    {"IDS_111",
     "Die Datei %s enthielt Bytes, die der Editor nicht darstellen kann (die ersten in Zeile "
     "%s). Speichern ersetzt sie.\\nTrotzdem speichern?",
     "The file %s held bytes that the editor cannot show (the first on line %s). Saving "
     "replaces them.\\nSave anyway?"},
    {"IDS_112",
     "Die Datei %s enthält die Änderungen eines anderen Programms, die dieser Text nicht "
     "hat.\\nSoll sie durch diesen Text ersetzt werden?",
     "The file %s holds another program's changes that this text does not have.\\nReplace "
     "them with this text?"},
};

const LangTable& editorTexts() {
  static const LangTable table{kEditorTexts};
  return table;
}

const char kSaveFilter[] =
    "TarnC Dateien (*.tc)|*.tc|Basic Dateien (*.tbas)|*.tbas|Alle Dateien (*.*)|*.*";
const char kSaveFilterEnglish[] =
    "TarnC Files (*.tc)|*.tc|Basic Files (*.tbas)|*.tbas|All Files (*.*)|*.*";

// The pictures of the four gutter objects: a code dot, a breakpoint, and the execution arrow on
// a code line and on a breakpoint.
QPixmap gutterPicture(GutterObject object) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const bool breakpoint =
      object == GutterObject::Breakpoint || object == GutterObject::ExecutionBreakpoint;
  const bool execution =
      object == GutterObject::ExecutionCode || object == GutterObject::ExecutionBreakpoint;
  if (breakpoint) {
    p.setPen(QColor(0x80, 0, 0));
    p.setBrush(QColor(0xE0, 0x20, 0x20));
    p.drawEllipse(QRectF(2, 2, 12, 12));
  } else if (!execution) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x60, 0xC0));
    p.drawEllipse(QRectF(6, 6, 4, 4));
  }
  if (execution) {
    QPainterPath arrow;
    arrow.moveTo(3, 5);
    arrow.lineTo(8, 5);
    arrow.lineTo(8, 2);
    arrow.lineTo(14, 8);
    arrow.lineTo(8, 14);
    arrow.lineTo(8, 11);
    arrow.lineTo(3, 11);
    arrow.closeSubpath();
    p.setPen(QColor(0, 0x60, 0));
    p.setBrush(QColor(0x40, 0xD0, 0x40));
    p.drawPath(arrow);
  }
  return pixmap;
}

// `line` with its tabs turned into blanks up to the next tab stop (the hint draws no tabs).
QString expandTabs(const QString& line, int tab_width) {
  QString out;
  for (const QChar c : line) {
    if (c != u'\t') {
      out += c;
      continue;
    }
    const qsizetype blanks = tab_width > 0 ? tab_width - out.size() % tab_width : 1;
    out += QString(blanks, u' ');
  }
  return out;
}

// The blanks and tabs that `line` starts with.
QString leadingIndentation(const QString& line) {
  qsizetype n = 0;
  while (n < line.size() && (line.at(n) == u' ' || line.at(n) == u'\t')) ++n;
  return line.left(n);
}

// Puts `indicator` on the text of `line`.
void fillLine(EditorControl& e, int line, int indicator) {
  const long from = e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
  const long to = e.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
  e.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
  e.SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, from, to - from);
}

QsciScintilla::EolMode eolModeOf(const QString& text) {
  const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  if (at < 0 || text.at(at) == u'\n') return QsciScintilla::EolUnix;
  return at + 1 < text.size() && text.at(at + 1) == u'\n' ? QsciScintilla::EolWindows
                                                          : QsciScintilla::EolMac;
}

}  // namespace

TMDIChild::TMDIChild(EditorHost* host, QWidget* parent)
    : QWidget(parent), host_(host ? host : &EditorHost::fallback()) {
  setAttribute(Qt::WA_DeleteOnClose);
  QFont window_font(QStringLiteral("Tahoma"));
  window_font.setPointSize(8);
  setFont(window_font);
  SynMem1 = new EditorControl(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(SynMem1);
  setupControl();
  loadEditorSettings();
  analyse_timer_ = new QTimer(this);
  analyse_timer_->setSingleShot(true);
  analyse_timer_->setInterval(kAnalyseDelayMs);
  connect(analyse_timer_, &QTimer::timeout, this, &TMDIChild::analyse);
  host_->setActiveChild(nullptr);
  // The insert-mode text of the status bar follows the language.
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this, [this] {
    if (host_->activeChild() == this) UpdateStatusBar();
  });
}

TMDIChild::~TMDIChild() = default;

void TMDIChild::setupControl() {
  EditorControl* e = SynMem1;
  e->setUtf8(true);
  // Font, tabs, indenting, gutter and margins come from the window's settings.
  e->setIndentationsUseTabs(true);
  e->setMarginType(kSymbolMargin, QsciScintilla::SymbolMargin);
  e->setMarginMarkerMask(kSymbolMargin, kGutterMarkerMask);
  e->setMarginSensitivity(kSymbolMargin, true);
  e->setFolding(QsciScintilla::BoxedTreeFoldStyle, kUnusedMargin);
  e->setMarginWidth(kUnusedMargin, 0);
  e->setMarginType(kFoldMargin, QsciScintilla::SymbolMargin);
  e->SendScintilla(QsciScintillaBase::SCI_SETMARGINMASKN, kFoldMargin,
                   static_cast<long>(QsciScintillaBase::SC_MASK_FOLDERS));
  e->setMarginSensitivity(kFoldMargin, true);
  e->setMarginWidth(kFoldMargin, 14);
  e->SendScintilla(QsciScintillaBase::SCI_FOLDDISPLAYTEXTSETSTYLE,
                   QsciScintillaBase::SC_FOLDDISPLAYTEXT_BOXED);
  for (int object = 0; object < 4; ++object)
    e->markerDefine(gutterPicture(GutterObject(object)), object);
  e->markerDefine(QsciScintilla::Background, kErrorLineMarker);
  e->setMarkerBackgroundColor(kErrorLineColour, kErrorLineMarker);
  e->markerDefine(QsciScintilla::Background, kExecutionLineMarker);
  e->setMarkerBackgroundColor(kExecutionLineColour, kExecutionLineMarker);
  e->indicatorDefine(QsciScintilla::SquiggleIndicator, kSpellIndicator);
  e->setIndicatorForegroundColor(Qt::red, kSpellIndicator);
  e->indicatorDefine(QsciScintilla::TextColorIndicator, kErrorTextIndicator);
  e->setIndicatorForegroundColor(kErrorTextColour, kErrorTextIndicator);
  e->setCallTipsBackgroundColor(kHintBackground);
  e->setCallTipsForegroundColor(Qt::black);
  e->SendScintilla(QsciScintillaBase::SCI_SETMOUSEDWELLTIME, kHintDwellMs);
  e->setContextMenuPolicy(Qt::CustomContextMenu);

  connect(e, &QsciScintilla::textChanged, this, &TMDIChild::SynMem1Change);
  connect(e, &QsciScintilla::modificationChanged, this, &TMDIChild::SynMem1Change);
  connect(e, &QsciScintilla::cursorPositionChanged, this, &TMDIChild::SynMem1CaretPosChanged);
  connect(e, &QsciScintilla::marginClicked, this,
          [this](int margin, int line, Qt::KeyboardModifiers) {
            if (margin == kSymbolMargin) SynMem1GutterClick(line);
            if (margin == kFoldMargin) toggleFold(line);
          });
  connect(e, &QsciScintillaBase::SCN_CHARADDED, this, &TMDIChild::charAdded);
  connect(e, &QsciScintillaBase::SCN_DWELLSTART, this, &TMDIChild::dwellStart);
  // A hint lives for one rest of the mouse. The value arrives after the lookup returned (the
  // module is read on the link), so the lookup always counts as failed and would keep every
  // later rest on the same name from asking again: the next rest starts afresh.
  connect(e, &QsciScintillaBase::SCN_DWELLEND, this, [this](int, int, int) {
    SynMem1->SendScintilla(QsciScintillaBase::SCI_CALLTIPCANCEL);
    last_hint_text.clear();
  });
  connect(e, &QWidget::customContextMenuRequested, this, &TMDIChild::showContextMenu);

  // While the scroll bar's slider is dragged, a hint beside it names the first line shown.
  scroll_hint_ = new QLabel(this, Qt::ToolTip);
  QPalette hint_palette = scroll_hint_->palette();
  hint_palette.setColor(QPalette::Window, kHintBackground);
  hint_palette.setColor(QPalette::WindowText, Qt::black);
  scroll_hint_->setPalette(hint_palette);
  scroll_hint_->setAutoFillBackground(true);
  scroll_hint_->setFrameStyle(QFrame::Box | QFrame::Plain);
  scroll_hint_->setMargin(2);
  QScrollBar* bar = e->verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, &TMDIChild::showScrollHint);
  connect(bar, &QScrollBar::sliderPressed, this, &TMDIChild::showScrollHint);
  connect(bar, &QScrollBar::sliderReleased, scroll_hint_, &QWidget::hide);
}

void TMDIChild::loadEditorSettings() {
  TrsStorage* storage = host_->settingsStorage();
  if (storage != nullptr) {
    rsPropSaver1 = std::make_unique<TrsPropSaver>();
    rsPropSaver1->SetStorage(storage);
    rsPropSaver1->RootSection = QStringLiteral("MDIChild.rsPropSaver1");
    // No placement, and an entry equal to its empty default is not stored.
    rsPropSaver1->SetOptions(0);
    registerEditorSettings(rsPropSaver1->Registry(), editor_settings_, [] {});
    rsPropSaver1->Properties = editorSettingsEntries();
    try {
      rsPropSaver1->LoadValues();
    } catch (const TrsException&) {
      // A value that does not convert counts as missing: the window keeps its own.
    }
  }
  ApplyEditorSettings();
}

void TMDIChild::ApplyEditorSettings() {
  applyEditorSettings(*SynMem1, editor_settings_, SynMem1->lexer() != nullptr);
  // The control's own auto-indent writes the width of the indentation in its tab setting,
  // turning blanks into tabs: the window indents a new line itself (keepIndentation).
  SynMem1->setAutoIndent(false);
}

void TMDIChild::SaveEditorSettings() {
  editor_settings_.replace_mode = SynMem1->overwriteMode();
  if (rsPropSaver1) rsPropSaver1->SaveValues();
}

QString TMDIChild::GetLangText(const QString& key) const {
  return editorTexts().GetLangText(key.toStdString());
}

void TMDIChild::reportFileError(const char* key, const QString& file, const QString& reason) {
  ShowMessageBox(
      FormatText(GetLangText(QString::fromLatin1(key)), {QDir::toNativeSeparators(file), reason}),
      mtError, mbOK);
}

void TMDIChild::SetFileName(const QString& new_path) {
  const bool moved = new_path != path;
  path = new_path;
  file_name = QFileInfo(new_path).fileName();
  updateCaption();
  if (moved) emit pathChanged();
}

void TMDIChild::updateCaption() {
  setWindowTitle(modified ? file_name + QStringLiteral(" *") : file_name);
}

std::optional<syntax::Language> TMDIChild::language() const {
  if (!tokenizer_) return std::nullopt;
  return tokenizer_->definition().language;
}

void TMDIChild::buildLists() {
  const WordLists lists = host().wordLists();
  word_list = buildWordList(lists, host().prjChip(), language());
  if (const auto items = autoReplaceItems(lists, language())) replacer_.setItems(*items);
}

void TMDIChild::ApplyLexerFor(const QString& name) {
  tokenizer_ = tokenizerForFile(name);
  QsciLexer* old = SynMem1->lexer();
  QsciLexer* lexer = host().createLexer(name, this);
  SynMem1->setLexer(lexer);
  // A new lexer sets the control's styles afresh; the insert mode stays as the user left it.
  editor_settings_.replace_mode = SynMem1->overwriteMode();
  ApplyEditorSettings();
  if (old && old->parent() == this) old->deleteLater();
  invalidateSyntax();
}

void TMDIChild::bindTo(const QString& new_path) {
  SetFileName(new_path);
  host().childOpened(this);
  ApplyLexerFor(new_path);
  buildLists();
}

void TMDIChild::OpenUntitled(const QString& name) {
  untitled_ = true;
  bindTo(name);
}

bool TMDIChild::OpenDoc(const QString& new_path) {
  std::optional<ReadResult> read;
  std::optional<FileStamp> stamp;
  // A link that leads nowhere is read too, so that its reason is told and no empty text is
  // later saved in its place.
  if (QFileInfo::exists(new_path) || QFileInfo(new_path).isSymLink()) {
    // The stamp before the read: a change while reading shows as a change afterwards.
    stamp = fileStampOf(new_path);
    read = readTextFile(new_path);
    if (!read->ok) {
      reportFileError("IDS_100", new_path, read->error);
      return false;
    }
  }
  bindTo(new_path);
  if (read) {
    takeFile(*read);
    file_time = read->modified;
    recordFileVersion(path, stamp);
    src_index = host().debugger().FindSourceIndex(path);
    auto_replace_on_ = host().autoReplaceEnabled();
    // The symbol data may have been loaded before this window opened (a project's files open
    // after its symbols): its code lines are marked now, not at the first click.
    RepaintEditor();
    tellDecoding(read->content);
  }
  return true;
}

void TMDIChild::takeFile(const ReadResult& read) {
  setTextFromFile(read.content.text);
  encoding_ = read.content.encoding;
  file_bytes_ = read.bytes;
  // What the control made of the text (U+FFFD for what it cannot hold) is what an unchanged text
  // is compared with.
  file_text_ = SynMem1->text();
  unshown_bytes_line_ = read.content.note == DecodingNote::Lossy ? read.content.note_line : 0;
}

void TMDIChild::tellDecoding(const DecodedText& decoded) {
  const QString shown = QDir::toNativeSeparators(path);
  const QString line = QString::number(decoded.note_line);
  switch (decoded.note) {
    case DecodingNote::None: return;
    case DecodingNote::CodePageChosen:
      ShowMessageBox(FormatText(GetLangText(QStringLiteral("IDS_109")), {shown, line}),
                     mtInformation, mbOK);
      return;
    case DecodingNote::Lossy:
      ShowMessageBox(FormatText(GetLangText(QStringLiteral("IDS_110")),
                                {shown, encodingName(decoded.encoding), line}),
                     mtWarning, mbOK);
      return;
  }
}

bool TMDIChild::mayReplaceUnshownBytes(const QString& target) {
  if (unshown_bytes_line_ == 0) return true;
  const QString shown = QDir::toNativeSeparators(target.isEmpty() ? windowTitle() : target);
  return ShowMessageBox(FormatText(GetLangText(QStringLiteral("IDS_111")),
                                   {shown, QString::number(unshown_bytes_line_)}),
                        mtWarning, mbYes | mbNo, 0, mbNo) == mrYes;
}

void TMDIChild::setTextFromFile(const QString& text) {
  loading_ = true;
  SynMem1->setEolMode(eolModeOf(text));
  SynMem1->setText(text);
  SynMem1->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
  SynMem1->setModified(false);
  caret_position_ = 0;
  loading_ = false;
  modified = false;
  differs_from_file_ = false;
  updateCaption();
  invalidateSyntax();
}

bool TMDIChild::ReloadFile() {
  const std::optional<FileStamp> stamp = fileStampOf(path);
  const ReadResult read = readTextFile(path);
  if (!read.ok) {
    reportFileError("IDS_100", path, read.error);
    return false;
  }
  takeFile(read);
  file_time = read.modified;
  recordFileVersion(path, stamp);
  emit modifiedChanged(false);
  tellDecoding(read.content);
  return true;
}

void TMDIChild::recordFileVersion(const QString& file, const std::optional<FileStamp>& stamp) {
  file_stamp_ = stamp;
  file_lost_.clear();
  file_digest_.reset();
  if (!stamp) return;
  file_digest_ = fileDigestOf(file);
  // Replaced while the digest was taken: the digest is of no known version, and the next look
  // finds a change.
  if (fileStampOf(file) != stamp) file_digest_.reset();
}

TMDIChild::DiskCheck TMDIChild::CheckDisk() {
  DiskCheck check;
  // A new text, or a file not yet read or written: nothing on disk is this window's.
  if (untitled_ || !file_stamp_) return check;
  const FileLook look = lookAtFile(path);
  switch (look.kind) {
    case FileLook::Kind::Missing: check.change = DiskChange::Gone; return check;
    case FileLook::Kind::Unreachable:
      check.change = DiskChange::Unreadable;
      check.reason = qt_error_string(look.error);
      return check;
    case FileLook::Kind::NotAFile:
      check.change = DiskChange::Unreadable;
      check.stamp = *look.stamp;
      check.reason = qt_error_string(QFileInfo(path).isDir() ? EISDIR : EINVAL);
      return check;
    case FileLook::Kind::File: break;
  }
  if (*look.stamp == *file_stamp_ && file_lost_.isEmpty()) return check;
  QString error;
  const std::optional<QByteArray> digest = fileDigestOf(path, &error);
  if (!digest) {
    check.change = DiskChange::Unreadable;
    check.stamp = *look.stamp;
    check.reason = error;
    return check;
  }
  if (file_digest_ && *digest == *file_digest_) {
    // The same bytes under a new time (`touch`), or the file back as it was.
    file_stamp_ = look.stamp;
    if (!file_lost_.isEmpty()) {
      file_lost_.clear();
      refreshModified();
    }
    return check;
  }
  check.change = DiskChange::Changed;
  check.stamp = *look.stamp;
  return check;
}

void TMDIChild::KeepTextOver(const FileStamp& seen) {
  recordFileVersion(path, seen);
  const QDateTime time = QFileInfo(path).lastModified();
  if (time.isValid()) file_time = time;
  differs_from_file_ = true;
  refreshModified();
}

bool TMDIChild::MarkFileLost(const DiskCheck& check) {
  const QString state = check.change == DiskChange::Gone ? QStringLiteral("gone")
                                                         : QStringLiteral("%1 %2 %3")
                                                               .arg(check.reason)
                                                               .arg(check.stamp.inode)
                                                               .arg(check.stamp.modified_ns);
  if (state == file_lost_) return false;
  file_lost_ = state;
  refreshModified();
  return true;
}

bool TMDIChild::ConfirmReplaceOtherVersion() {
  if (!differs_from_file_ || !QFileInfo(path).isFile()) return true;
  const QString shown = QDir::toNativeSeparators(path);
  return ShowMessageBox(FormatText(GetLangText(QStringLiteral("IDS_112")), {shown}), mtWarning,
                        mbYes | mbNo, 0, mbNo) == mrYes;
}

std::optional<TextEncoding> TMDIChild::encodingToSave(const QString& text, const QString& target) {
  if (encodeText(text, encoding_)) return encoding_;
  // Only Windows-1252 lacks characters; UTF-8 is this system's own encoding.
  const QString shown = QDir::toNativeSeparators(target.isEmpty() ? windowTitle() : target);
  if (ShowMessageBox(FormatText(GetLangText(QStringLiteral("IDS_108")), {shown}), mtConfirmation,
                     mbYes | mbNo) != mrYes)
    return std::nullopt;
  return TextEncoding::Utf8;
}

bool TMDIChild::SaveFile(const QString& target) {
  const QString text = SynMem1->text();
  // An unchanged text keeps the file's bytes, also those the text could not show.
  TextEncoding encoding = encoding_;
  QByteArray bytes = file_bytes_;
  if (text != file_text_) {
    if (!mayReplaceUnshownBytes(target)) return false;
    const std::optional<TextEncoding> chosen = encodingToSave(text, target);
    if (!chosen) return false;
    encoding = *chosen;
    bytes = *encodeText(text, encoding);
  }
  const WriteResult written = writeFileBytes(target, bytes);
  if (!written.ok) {
    reportFileError("IDS_101", target, written.error);
    return false;
  }
  encoding_ = encoding;
  file_bytes_ = bytes;
  file_text_ = text;
  unshown_bytes_line_ = 0;
  file_time = written.modified;
  // The stamp of the file written, not of whatever the name shows now: a file swapped in
  // meanwhile is another version, which the watch finds.
  recordFileVersion(target, written.stamp);
  differs_from_file_ = false;
  untitled_ = false;
  SynMem1->setModified(false);
  refreshModified();
  host().addRecentFile(target);
  return true;
}

void TMDIChild::UpdateStatusBar() {
  // The status bar belongs to the active editor: another one saved or changed in the
  // background (F9 saves every modified file) leaves it alone.
  const TMDIChild* active = host().activeChild();
  if (active && active != this) return;
  int line = 0;
  int column = 0;
  SynMem1->getCursorPosition(&line, &column);
  host().setStatusText(0, QStringLiteral("%1:%2").arg(line + 1).arg(column));
  host().setStatusText(1,
                       SynMem1->overwriteMode() ? QString() : GetLangText(QStringLiteral("IDS_5")));
}

void TMDIChild::refreshModified() {
  const bool was = modified;
  modified = SynMem1->isModified() || differs_from_file_ || !file_lost_.isEmpty();
  updateCaption();
  if (was != modified) emit modifiedChanged(modified);
}

void TMDIChild::SynMem1Change() {
  if (loading_) return;
  close_confirmed = false;
  refreshModified();
  UpdateStatusBar();
  invalidateSyntax();
}

void TMDIChild::SynMem1CaretPosChanged() {
  // The control also reports the caret when it first draws, and reports a caret put on the
  // marked line (by the navigation that marked it) only later: a move off that line clears it.
  const long caret = SynMem1->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
  const bool moved = caret != caret_position_;
  caret_position_ = caret;
  const long line = SynMem1->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret);
  if (moved && host().markChild() == this && host().markKind() == kMarkErrorLocation &&
      host().markLine() >= 0 && line != host().markLine())
    host().clearMarkLine();
  UpdateStatusBar();
}

void TMDIChild::FormActivate() {
  host().setActiveChild(this);
  UpdateStatusBar();
  const int was = src_index;
  src_index = host().debugger().FindSourceIndex(path);
  if (src_index != was) RepaintEditor();
}

bool TMDIChild::FormCloseQuery() {
  if (close_confirmed || !modified) {
    close_confirmed = true;
    return true;
  }
  const QString shown = path.isEmpty() ? windowTitle() : QDir::toNativeSeparators(path);
  switch (ShowMessageBox(FormatText(GetLangText(QStringLiteral("IDS_0")), {shown}), mtConfirmation,
                         mbYes | mbNo | mbCancel)) {
    case mrYes: {
      QString target = path;
      if (target.isEmpty() || untitled_) {
        // A new text is saved only where the user says (the save dialog asks before it
        // writes over a file).
        const auto chosen = host().ExecuteSaveDialog(this, GetLangText(QStringLiteral("IDS_1")),
                                                     QString(), QStringLiteral("tc"),
                                                     LangPick(kSaveFilter, kSaveFilterEnglish));
        if (!chosen) return false;
        target = *chosen;
      } else if (!ConfirmReplaceOtherVersion()) {
        return false;
      }
      if (!SaveFile(target)) return false;
      path = target;
      break;
    }
    case mrNo: break;
    default: return false;
  }
  close_confirmed = true;
  return true;
}

void TMDIChild::CloseAborted() {
  close_confirmed = false;
}

void TMDIChild::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

void TMDIChild::FormClose() {
  analyse_timer_->stop();
  SynMem1->setLexer(nullptr);
  host().childClosed(this);
}

LineMark TMDIChild::currentMark() const {
  LineMark mark;
  mark.in_this_window = host().markChild() == this;
  mark.line = host().markLine();
  mark.kind = MarkKind(host().markKind());
  return mark;
}

void TMDIChild::RepaintEditor() {
  EditorControl* e = SynMem1;
  for (int marker = 0; marker <= kExecutionLineMarker; ++marker) e->markerDeleteAll(marker);
  const LineMark mark = currentMark();
  DebuggerHooks& debugger = host().debugger();
  const int lines = e->lines();
  for (int line = 0; line < lines; ++line) {
    const auto state = BreakpointState(debugger.GetBreakpointState(src_index, line));
    const GutterObject object = gutterObjectFor(state, isExecutionPoint(mark, line));
    if (object != GutterObject::None) e->markerAdd(line, int(object));
  }
  e->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kErrorTextIndicator);
  e->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, e->length());
  if (mark.in_this_window && mark.line >= 0 && mark.line < lines) {
    switch (lineColourFor(mark, mark.line)) {
      case LineColour::ErrorLocation:
        e->markerAdd(mark.line, kErrorLineMarker);
        fillLine(*e, mark.line, kErrorTextIndicator);
        break;
      case LineColour::ExecutionPoint: e->markerAdd(mark.line, kExecutionLineMarker); break;
      case LineColour::None: break;
    }
  }
  e->update();
}

GutterObject TMDIChild::gutterObjectAt(int line) const {
  const unsigned markers = SynMem1->markersAtLine(line) & kGutterMarkerMask;
  for (int object = 0; object < 4; ++object)
    if (markers & (1u << object)) return GutterObject(object);
  return GutterObject::None;
}

LineColour TMDIChild::lineColourAt(int line) const {
  const unsigned markers = SynMem1->markersAtLine(line);
  if (markers & (1u << kErrorLineMarker)) return LineColour::ErrorLocation;
  if (markers & (1u << kExecutionLineMarker)) return LineColour::ExecutionPoint;
  return LineColour::None;
}

std::map<int, QString> TMDIChild::foldedTexts() const {
  // The first foldable range whose fold starts on a line gives that line's text ("()" for a
  // Sub). A fold starts on the line of the token that opens the range: a function's "{", which
  // may stand lines below the function's name; a block comment's first line.
  std::map<int, QString> texts;
  if (!tokenizer_) return texts;
  const QString text = SynMem1->text();
  std::map<int, QString> by_offset;
  for (const syntax::SyntaxRange& range : syntax::findRanges(*tokenizer_, text)) {
    if (!range.foldable() || range.folded_text.isEmpty()) continue;
    const int opens = range.kind == syntax::RangeKind::Comment ? range.start : range.open_end - 1;
    by_offset.try_emplace(opens, range.folded_text);
  }
  int counted_to = 0;
  int counted_line = 0;
  for (const auto& [offset, folded] : by_offset) {
    counted_line += int(QStringView(text).mid(counted_to, offset - counted_to).count(u'\n'));
    counted_to = offset;
    texts.try_emplace(counted_line, folded);
  }
  return texts;
}

void TMDIChild::toggleFoldShowing(int line, const QString& shown) {
  if (shown.isEmpty())
    SynMem1->SendScintilla(QsciScintillaBase::SCI_TOGGLEFOLD, line);
  else
    SynMem1->SendScintilla(QsciScintillaBase::SCI_TOGGLEFOLDSHOWTEXT, line,
                           shown.toUtf8().constData());
}

bool TMDIChild::isFoldHeader(int line) const {
  return SynMem1->SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, line) &
         QsciScintillaBase::SC_FOLDLEVELHEADERFLAG;
}

void TMDIChild::toggleFold(int line) {
  if (!isFoldHeader(line)) return;
  const std::map<int, QString> texts = foldedTexts();
  const auto it = texts.find(line);
  toggleFoldShowing(line, it == texts.end() ? QString() : it->second);
}

void TMDIChild::collapseAll() {
  EditorControl* e = SynMem1;
  // The fold levels of the whole text must be known before the ranges are folded.
  e->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
  const std::map<int, QString> texts = foldedTexts();
  const int lines = e->lines();
  for (int line = 0; line < lines; ++line) {
    if (!isFoldHeader(line) || !e->SendScintilla(QsciScintillaBase::SCI_GETFOLDEXPANDED, line))
      continue;
    const auto it = texts.find(line);
    toggleFoldShowing(line, it == texts.end() ? QString() : it->second);
  }
}

std::optional<QString> TMDIChild::foldedRangeHint(int line) const {
  EditorControl* e = SynMem1;
  if (line < 0 || line >= e->lines() || !isFoldHeader(line) ||
      e->SendScintilla(QsciScintillaBase::SCI_GETFOLDEXPANDED, line))
    return std::nullopt;
  const long last = e->SendScintilla(QsciScintillaBase::SCI_GETLASTCHILD, line, -1L);
  if (last <= line) return std::nullopt;
  QStringList shown;
  for (long hidden = line + 1; hidden <= last; ++hidden) {
    if (shown.size() == kFoldHintLines) {
      shown << QStringLiteral("...");
      break;
    }
    shown << expandTabs(e->text(int(hidden)).remove(QRegularExpression(QStringLiteral("[\r\n]+$"))),
                        e->tabWidth());
  }
  return shown.join(u'\n');
}

void TMDIChild::showScrollHint() {
  QScrollBar* bar = SynMem1->verticalScrollBar();
  if (!bar->isSliderDown()) return;
  // The scroll bar counts shown lines; folded ranges hide some of the text's lines.
  const long first = SynMem1->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE,
                                            static_cast<long>(bar->value()));
  scroll_hint_->setText(
      FormatText(GetLangText(QStringLiteral("IDS_107")), {QString::number(first + 1)}));
  scroll_hint_->adjustSize();
  const QPoint at = bar->mapToGlobal(QPoint(0, bar->height() / 2));
  scroll_hint_->move(at.x() - scroll_hint_->width() - 4, at.y() - scroll_hint_->height() / 2);
  scroll_hint_->show();
}

void TMDIChild::SynMem1GutterClick(int line) {
  host().debugger().ToggleBreakpoint(path, line);
  RepaintEditor();
}

QString TMDIChild::textRange(long from, long to) const {
  if (to <= from) return {};
  // The control hands the range back with a terminating zero byte.
  QByteArray bytes = SynMem1->bytes(int(from), int(to));
  if (bytes.endsWith('\0')) bytes.chop(1);
  return QString::fromUtf8(bytes);
}

int TMDIChild::positionToOffset(int position) const {
  return int(textRange(0, position).size());
}

int TMDIChild::offsetToPosition(int offset) const {
  return int(SynMem1->text().left(offset).toUtf8().size());
}

std::optional<QString> TMDIChild::SynMem1GetTokenHint(int position) {
  DebuggerHooks& debugger = host().debugger();
  if (!debugger.IsDebugMode() || !debugger.IsHalted()) return std::nullopt;
  const TokenList* tokens = syntaxResults();
  if (!tokens) return std::nullopt;
  const Token* token = tokenAt(*tokens, positionToOffset(position));
  if (!token) return std::nullopt;
  const QString all = SynMem1->text();
  QString text = all.mid(token->start, token->length);
  const int line = int(all.left(token->start).count(u'\n'));
  const int line_start = int(all.lastIndexOf(u'\n', token->start - 1) + 1);
  const int column = token->start - line_start;
  std::optional<QString> hint;
  if (text != last_hint_text || line != last_hint_line) {
    QString value;
    if (debugger.GetVariableHint(text, path, column, line, value)) {
      hint = value;
      text = value;
    }
  }
  last_hint_column = column;
  last_hint_line = line;
  last_hint_text = text;
  return hint;
}

void TMDIChild::dwellStart(int position, int x, int y) {
  EditorControl* e = SynMem1;
  // The value is shown in the control's own hint, on the hint background colour.
  if (position >= 0) {
    if (const auto hint = SynMem1GetTokenHint(position)) {
      e->SendScintilla(QsciScintillaBase::SCI_CALLTIPSHOW, position, hint->toUtf8().constData());
      return;
    }
  }
  // Over a folded range (its head or the text it shows) the hint shows the lines it hides.
  const long near = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT, x, y);
  const long line = e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, near);
  const long line_start = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
  const long top = e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, line_start);
  const long height = e->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line);
  if (y < top || y >= top + height) return;
  if (const auto hint = foldedRangeHint(int(line)))
    e->SendScintilla(QsciScintillaBase::SCI_CALLTIPSHOW,
                     e->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line),
                     hint->toUtf8().constData());
}

QMenu* TMDIChild::buildContextMenu() {
  auto* menu = new QMenu(this);
  const auto text = [this](const char* key) { return GetLangText(QString::fromLatin1(key)); };
  menu->addAction(text("IDS_102"), SynMem1, &QsciScintilla::cut)
      ->setEnabled(SynMem1->hasSelectedText() && !SynMem1->isReadOnly());
  menu->addAction(text("IDS_103"), SynMem1, &QsciScintilla::copy)
      ->setEnabled(SynMem1->hasSelectedText());
  menu->addAction(text("IDS_104"), SynMem1, &QsciScintilla::paste)
      ->setEnabled(!SynMem1->isReadOnly());
  for (const char* name : {"ContextHelp1", "Search1"})
    if (QAction* action = host().sharedAction(QString::fromLatin1(name))) menu->addAction(action);
  menu->addSeparator();
  menu->addAction(text("IDS_105"), this, &TMDIChild::collapseAll);
  menu->addAction(text("IDS_106"), this, [this] {
    SynMem1->SendScintilla(QsciScintillaBase::SCI_FOLDALL, QsciScintillaBase::SC_FOLDACTION_EXPAND);
  });
  menu->addSeparator();
  for (const char* name : {"ToVarWindow1", "ShowArray1"})
    if (QAction* action = host().sharedAction(QString::fromLatin1(name))) menu->addAction(action);
  return menu;
}

void TMDIChild::showContextMenu(const QPoint& pos) {
  // A right click outside the selection moves the caret to the click first.
  const long at =
      SynMem1->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT, pos.x(), pos.y());
  const long from = SynMem1->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
  const long to = SynMem1->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
  if (at < from || at > to || from == to)
    SynMem1->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, at);
  QMenu* menu = buildContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(SynMem1->viewport()->mapToGlobal(pos));
}

void TMDIChild::invalidateSyntax() {
  tokens_stale_ = true;
  outline_stale_ = true;
  analyse_timer_->start();
}

const TokenList* TMDIChild::syntaxResults() {
  if (tokens_stale_) {
    tokens_ = host().tokenize(file_name, SynMem1->text());
    tokens_stale_ = false;
  }
  return tokens_ ? &*tokens_ : nullptr;
}

const std::vector<syntax::SyntaxRange>& TMDIChild::outline() {
  if (outline_stale_) {
    outline_ = tokenizer_ ? outlineRanges(*tokenizer_, SynMem1->text())
                          : std::vector<syntax::SyntaxRange>{};
    outline_stale_ = false;
  }
  return outline_;
}

void TMDIChild::analyse() {
  outline();
  applySpellMarks();
  emit outlineChanged();
}

void TMDIChild::applySpellMarks() {
  spell_marks_.clear();
  const TokenList* tokens = host().spellComments() ? syntaxResults() : nullptr;
  if (tokens)
    spell_marks_ = misspelledCommentWords(SynMem1->text(), *tokens, SpellChecker::shared());
  EditorControl* e = SynMem1;
  e->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kSpellIndicator);
  e->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, e->length());
  if (spell_marks_.empty()) return;
  // Byte positions of the marks, converted in one pass over the text.
  const QString text = e->text();
  int offset = 0;
  long position = 0;
  for (const WordSpan& w : spell_marks_) {
    position += QStringView(text).mid(offset, w.start - offset).toUtf8().size();
    const long length = QStringView(text).mid(w.start, w.length).toUtf8().size();
    e->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, position, length);
    offset = w.start;
  }
}

void TMDIChild::RefreshSyntax() {
  // The lexer styles the whole text again. The styles themselves stay: the lexer's formats
  // reach the control as they change, and setting the lexer again would set every style afresh
  // and lose the window's own (the gutter's colour among them).
  if (SynMem1->lexer()) {
    SynMem1->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, 0L);
    SynMem1->recolor();
  }
  invalidateSyntax();
}

void TMDIChild::keepIndentation() {
  EditorControl* e = SynMem1;
  const long caret = e->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
  const long line = e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret);
  QString indentation;
  for (long above = line - 1; above >= 0; --above) {
    const long start = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, above);
    const long end = e->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, above);
    if (end > start) {
      indentation = leadingIndentation(textRange(start, end));
      break;
    }
  }
  if (indentation.isEmpty()) return;
  // The new line's own indentation (the text after the caret may bring some) is replaced.
  const long start = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
  const long end = e->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
  const long own = leadingIndentation(textRange(start, end)).size();
  const QByteArray bytes = indentation.toLatin1();
  e->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, start);
  e->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, start + own);
  e->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, bytes.size(), bytes.constData());
  if (caret <= start + own)
    e->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, start + long(bytes.size()));
}

void TMDIChild::charAdded(int ch) {
  const bool line_break = ch == '\n' || (ch == '\r' && SynMem1->eolMode() == QsciScintilla::EolMac);
  if (line_break && (editor_settings_.options & kAutoIndentMode)) keepIndentation();
  if (!auto_replace_on_ || !AutoReplacer::endsWord(QChar(ch))) return;
  if (ch == '\r' && SynMem1->eolMode() != QsciScintilla::EolMac) return;  // the '\n' follows
  EditorControl* e = SynMem1;
  const long caret = e->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
  long word_end = 0;
  if (ch == '\n' || ch == '\r') {
    const long line = e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret);
    if (line == 0) return;
    word_end = e->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line - 1);
  } else {
    word_end = caret - 1;
  }
  const long line = e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, word_end);
  const long line_start = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
  const QString before = textRange(line_start, word_end);
  int word_start = 0;
  const QString word = AutoReplacer::wordBefore(before, int(before.size()), &word_start);
  if (word.isEmpty()) return;
  const auto replacement = replacer_.lookup(word);
  if (!replacement) return;
  const long start = line_start + before.left(word_start).toUtf8().size();
  if (!AutoReplacer::accept(syntaxResults(), positionToOffset(int(start)), word, *replacement))
    return;
  const QByteArray bytes = replacement->toUtf8();
  e->beginUndoAction();
  e->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, start);
  e->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, word_end);
  e->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, bytes.size(), bytes.constData());
  e->endUndoAction();
}

}  // namespace tarn::editor
