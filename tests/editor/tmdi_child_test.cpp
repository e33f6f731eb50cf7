// The editor window against a stub main window: files and encodings, saving, the close question,
// gutter marks and line colours, the caret's status and marks, Tab, hints, keyword correction
// and spell marks.

#include "editor_control.hpp"
#include "syntax_tree_view.hpp"
#include "syntax/word_lists.hpp"
#include "tmdi_child.hpp"

#include "active_language.hpp"
#include "message_box.hpp"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <Qsci/qscilexer.h>

#include <deque>
#include <map>

using namespace tarn::editor;

namespace {

// Stands in for the debugger behind the editor window. Answers come from public fields that a test
// sets beforehand, and toggles and hint requests are logged as strings, so a test can check what
// the window asked for as well as what it showed.
class StubDebugger : public DebuggerHooks {
 public:
  // Lines count from 0. A line with no entry reads as state 0; the gutter test expects a code mark
  // for state 1 and a breakpoint mark for state 2.
  std::map<int, int> states;  // line -> breakpoint state
  // The index handed out for whatever path is asked. It differs from 0, the src_index a window has
  // after OpenDoc alone, so a test can tell whether the window has looked its file up.
  int source_index = 3;
  bool debug_mode = false;
  bool is_halted = false;
  QStringList toggled;
  QStringList hint_requests;
  std::map<QString, QString> values;

  // States belong to source_index alone: a window asking with another index, such as 0, gets 0 for
  // each line. That is why the gutter test calls FormActivate before it expects marks.
  int GetBreakpointState(int src, int line) const override {
    if (src != source_index) return 0;
    const auto it = states.find(line);
    return it == states.end() ? 0 : it->second;
  }
  int FindSourceIndex(const QString&) const override { return source_index; }
  // State 2 goes back to 1, and whatever else was there becomes 2. A line without an entry starts
  // at 0, so its first toggle sets 2. The call is logged as "path:line" with the line counted from
  // 0.
  bool ToggleBreakpoint(const QString& path, int line) override {
    toggled << QStringLiteral("%1:%2").arg(path).arg(line);
    states[line] = states[line] == 2 ? 1 : 2;
    return true;
  }
  bool GetVariableHint(const QString& token, const QString&, int column, int line,
                       QString& hint) override {
    hint_requests << QStringLiteral("%1@%2:%3").arg(token).arg(line).arg(column);
    const auto it = values.find(token);
    if (it == values.end()) return false;
    hint = it->second;
    return true;
  }
  bool IsDebugMode() const override { return debug_mode; }
  bool IsHalted() const override { return is_halted; }
};

// Plays the main window for the editor windows under test. What a window reports is kept in fields
// for the test to read, and what it asks is answered from fields the test sets. It has to stay
// assignable, because init() resets it by assigning a fresh one.
class StubHost : public EditorHost {
 public:
  StubDebugger stub_debugger;
  // -1 means that no line is marked. 0 is a real mark on the first line, so a check for a mark has
  // to compare with -1 and not with 0.
  int mark_line = -1;
  int mark_kind = 0;
  TMDIChild* mark_child = nullptr;
  TMDIChild* active = nullptr;
  // Panel 0 takes the caret position and panel 1 the insert mode. setStatusText indexes this list
  // directly, so it must start with both entries in place.
  QStringList status = {QString(), QString()};
  QStringList recent;
  // The file name the save dialog returns; nullopt plays a dialog that the user cancelled.
  std::optional<QString> dialog_answer;
  int dialogs = 0;
  // Kept for counting. A window may be deleted soon after it reports its closing, so these
  // pointers must not be followed.
  QList<TMDIChild*> closed;
  bool spell = false;
  bool auto_replace = false;
  // Read through prjChip(). The word list test changes it to 4 to get the lists of the 32-bit
  // model.
  int chip = 1;

  DebuggerHooks& debugger() override { return stub_debugger; }
  int markLine() const override { return mark_line; }
  int markKind() const override { return mark_kind; }
  TMDIChild* markChild() const override { return mark_child; }
  // Clears the line and the kind but leaves mark_child, so the window that had the mark is still
  // known afterwards.
  void clearMarkLine() override {
    mark_line = -1;
    mark_kind = 0;
  }
  void setActiveChild(TMDIChild* child) override { active = child; }
  TMDIChild* activeChild() const override { return active; }
  // Drops the references to the closing window, since it may be deleted next and later calls of
  // activeChild() or markChild() would hand out a dangling pointer.
  void childClosed(TMDIChild* child) override {
    closed << child;
    if (active == child) active = nullptr;
    if (mark_child == child) mark_child = nullptr;
  }
  void setStatusText(int panel, const QString& text) override { status[panel] = text; }
  void addRecentFile(const QString& path) override { recent << path; }
  // Counted before the answer is given, so a cancelled dialog counts as well; closeQuestion checks
  // that a window with a path does not get here.
  std::optional<QString> ExecuteSaveDialog(QWidget*, const QString&, const QString&, const QString&,
                                           const QString&) override {
    ++dialogs;
    return dialog_answer;
  }
  int prjChip() const override { return chip; }
  bool spellComments() const override { return spell; }
  bool autoReplaceEnabled() const override { return auto_replace; }
};

// The pixels of `area` (viewport coordinates) whose colour differs clearly from `background`.
int inkPixels(EditorControl* e, const QRect& area, QRgb background, QRect* extent = nullptr) {
  // The picture covers the whole control with its margins, while `area` counts from the viewport's
  // corner. The offset between the two is added to each pixel position below.
  const QImage drawn = e->grab().toImage();
  const QPoint offset = e->viewport()->mapTo(e, QPoint(0, 0));
  int ink = 0;
  QRect found;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = drawn.pixel(x + offset.x(), y + offset.y());
      // The three channel differences are summed, giving 0 to 765. A pixel 20 away in each channel
      // reaches 60 and counts as ink; weaker shades, such as the faint edge of a smoothed letter,
      // are passed over.
      const int diff = qAbs(qRed(p) - qRed(background)) + qAbs(qGreen(p) - qGreen(background)) +
                       qAbs(qBlue(p) - qBlue(background));
      if (diff < 60) continue;
      ++ink;
      // Uniting with a null rectangle gives the other one, so the first ink pixel starts the
      // extent and later ones widen it. With no ink at all the extent stays null.
      found |= QRect(x, y, 1, 1);
    }
  }
  if (extent) *extent = found;
  return ink;
}

// The rectangle of `line` in viewport coordinates, from text position `from` to `to`.
QRect lineArea(EditorControl* e, long from, long to) {
  // These messages leave their first argument unused and take the position as the second, hence
  // the 0L. Both positions must lie on one line, because top and height are taken from `from`
  // alone.
  const int left = int(e->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, from));
  const int right = int(e->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, to));
  const int top = int(e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, from));
  const long line = e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, from);
  const int height = int(e->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line));
  // QRect's corners are inclusive, hence the two -1. With from equal to to the result has width 0,
  // and the caller can then widen it from that point.
  return QRect(QPoint(left, top), QPoint(right - 1, top + height - 1));
}

// A missing file and an empty one both give empty bytes here. Tests that must tell them apart ask
// QFile::exists first.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed QVERIFY records the failure and returns from this helper, not from the test that called
// it. The file is flushed and closed when `f` goes out of scope, so the bytes are on disk before a
// window opens the file.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Types `text` as key presses, each with the key code a keyboard with that character sends
// (QTest::keyClicks takes ASCII only).
void typeKeys(QWidget* widget, const QString& text) {
  // Qt numbers letter keys by their capital: "ä" (U+00E4) is sent with key code 0xC4 and the text
  // "ä". Each QChar becomes one key press, so a character made of two UTF-16 units would arrive in
  // halves.
  for (const QChar c : text)
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                        Qt::NoModifier);
}

}  // namespace

// Runs the private slots as tests. A slot ending in _data fills the table for the test of the same
// name, which then runs once per row, with init() before and cleanup() after each run. Windows,
// host and message box answers thus start fresh for each row, while the temporary folder is shared
// by the whole class.
class TMDIChildTest : public QObject {
  Q_OBJECT

 private:
  // One folder for the whole run: a file written by one test or row is still there for the next,
  // so tests use different names or rely on the row order.
  QTemporaryDir dir_;
  // Windows keep the address of this member. init() assigns into it instead of making a new host,
  // so the address stays the same, and a window must be gone before the host goes.
  StubHost host_;
  // The message boxes shown (text, kind) and the answers given in turn (Cancel when none is left).
  QStringList questions_;
  // Errors are kept apart from questions because they are answered with OK and take nothing from
  // answers_.
  QStringList errors_;
  std::deque<int> answers_;
  // Holds the message box handler from init() to cleanup(). While it lives, boxes are answered by
  // the test instead of waiting for a user.
  std::unique_ptr<ScopedMessageBoxAnswer> boxes_;
  QString file(const QString& name) const { return dir_.filePath(name); }

  // A window bound to a file with `bytes`, owned by the caller.
  TMDIChild* open(const QString& name, const QByteArray& bytes) {
    // The file is written first, so the window reads exactly `bytes`, whatever an earlier test
    // left under that name. A failed OpenDoc gives nullptr.
    writeFile(file(name), bytes);
    auto* child = new TMDIChild(&host_);
    // The caller holds the window in a unique_ptr. If closing deleted it as well, it would be
    // deleted twice; closeQuestion tests the deleting close and so makes its window itself.
    child->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!child->OpenDoc(file(name))) {
      delete child;
      return nullptr;
    }
    return child;
  }

 private slots:
  void init() {
    // Also resets the debugger stub, the mark and the flags for spelling and keyword correction,
    // which earlier tests may have changed.
    host_ = StubHost();
    questions_.clear();
    errors_.clear();
    answers_.clear();
    // The language is held by one shared instance, and two tests switch it to German. Without this
    // line the tests after them would look for English texts in vain.
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    boxes_ = std::make_unique<ScopedMessageBoxAnswer>([this](const MessageBoxRequest& r) {
      // An error box has just one sensible answer, so it is recorded and confirmed without using
      // up an answer meant for a later question.
      if (r.kind == mtError) {
        errors_ << r.text;
        return int(mrOk);
      }
      questions_ << r.text;
      // An unexpected question is cancelled, which neither saves nor discards the text, and it
      // still shows in questions_, where a test's count finds it.
      if (answers_.empty()) return int(mrCancel);
      const int a = answers_.front();
      answers_.pop_front();
      return a;
    });
  }
  void cleanup() { boxes_.reset(); }

  // Five files, one for each way the encoding is recognised: by one of three byte order marks, as
  // UTF-8 without a mark, or as code page text because the bytes are not valid UTF-8.
  void encodingsAreKeptOnSave_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    const QString text = QString::fromUtf8("x = 1; // Grüße\n");
    QTest::newRow("utf8 mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << text
                               << int(TextEncoding::Utf8Bom);
    QTest::newRow("utf8") << text.toUtf8() << text << int(TextEncoding::Utf8);
    QByteArray le("\xFF\xFE", 2);
    // utf16() gives two bytes per unit in the machine's own byte order, so this matches the mark
    // FF FE on a little-endian machine. The 16 characters of the text make 32 bytes, 34 with the
    // mark.
    le += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QTest::newRow("utf16 le") << le << text << int(TextEncoding::Utf16Le);
    // The length is given because the text contains zero bytes; without it the array would end
    // after FE FF. The eight bytes are the mark followed by 00 78, 00 3D and 00 E4.
    QTest::newRow("utf16 be") << QByteArray("\xFE\xFF\x00x\x00=\x00\xE4", 8)
                              << QString::fromUtf8("x=ä") << int(TextEncoding::Utf16Be);
    // The literal is split because a hex escape takes in all hex digits that follow: "\xDF"
    // directly before "e" would be read as one number too large for a byte.
    QTest::newRow("code page") << QByteArray(
                                      "x = 1; // Gr\xFC\xDF"
                                      "e\n")
                               << text << int(TextEncoding::CodePage);
  }

  void encodingsAreKeptOnSave() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, encoding);
    std::unique_ptr<TMDIChild> child(open("enc.tc", bytes));
    QVERIFY(child);
    // The text must come without a byte order mark. The mark lives on in encoding() alone, from
    // which the save puts it back.
    QCOMPARE(child->SynMem1->text(), text);
    QCOMPARE(int(child->encoding()), encoding);
    QVERIFY(!child->modified);
    // With the old file gone, equal bytes below can come from the save alone and not from a file
    // left untouched.
    QVERIFY(QFile::remove(file("enc.tc")));
    QVERIFY(child->SaveFile(file("enc.tc")));
    QCOMPARE(fileBytes(file("enc.tc")), bytes);
  }

  // A file typed into with real keys and saved: the bytes on disk keep the file's encoding;
  // a character that encoding lacks asks before the file becomes UTF-8.
  void typedTextIsSavedInTheFilesEncoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("typed");
    // The same number also tells how many questions may come: 0 stands for none, any other value
    // for exactly one.
    QTest::addColumn<int>("answer");  // to the question; 0: none may come
    QTest::addColumn<QByteArray>("saved");
    const QByteArray mark("\xEF\xBB\xBF");
    const QByteArray utf8 = QString::fromUtf8("Größe\n").toUtf8();
    const QByteArray cp1252(
        "Gr\xF6\xDF"
        "e\n");
    const QString umlaut = QString::fromUtf8("ä");
    const QString arrow = QString::fromUtf8("→");
    QTest::newRow("utf8, umlaut") << utf8 << umlaut << 0 << utf8 + umlaut.toUtf8();
    QTest::newRow("utf8, arrow") << utf8 << arrow << 0 << utf8 + arrow.toUtf8();
    QTest::newRow("utf8 mark, umlaut")
        << mark + utf8 << umlaut << 0 << mark + utf8 + umlaut.toUtf8();
    // Pure ASCII fits UTF-8 and the code page alike. This row pins the choice: the first umlaut
    // typed is saved as the two bytes C3 A4, not as the single byte E4.
    QTest::newRow("ascii, umlaut")
        << QByteArray("int a;\n") << umlaut << 0 << QByteArray("int a;\n") + umlaut.toUtf8();
    QTest::newRow("code page, umlaut") << cp1252 << umlaut << 0 << cp1252 + "\xE4";
    // After Yes the whole file changes, not just the new character: the 6 code page bytes of the
    // old text become 8 in UTF-8, and the arrow adds 3, which makes 11.
    QTest::newRow("code page, arrow, made utf8")
        << cp1252 << arrow << int(mrYes) << utf8 + arrow.toUtf8();
    // After No the file on disk keeps its old bytes, without the typed character.
    QTest::newRow("code page, arrow, refused") << cp1252 << arrow << int(mrNo) << cp1252;
  }

  void typedTextIsSavedInTheFilesEncoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QByteArray, saved);
    std::unique_ptr<TMDIChild> child(open("typed.tc", bytes));
    QVERIFY(child);
    // A replacement character here would mean that the bytes were decoded with the wrong encoding,
    // and a save would then lose the original character.
    QVERIFY(!child->SynMem1->text().contains(QChar::ReplacementCharacter));
    child->show();
    // Ctrl+End puts the caret behind the last line break, so the typed text lands at the end and
    // the expected file is simply the old bytes plus the new ones.
    QTest::keyClick(child->SynMem1, Qt::Key_End, Qt::ControlModifier);
    typeKeys(child->SynMem1, typed);
    QVERIFY(child->modified);
    // Without an expected question the queue stays empty; a question that comes all the same is
    // cancelled, and the count below fails.
    if (answer) answers_ = {answer};
    const bool refused = answer == mrNo;
    QCOMPARE(child->SaveFile(child->path), !refused);
    QCOMPARE(fileBytes(file("typed.tc")), saved);
    QCOMPARE(questions_.size(), answer ? 1 : 0);
    if (answer)
      QCOMPARE(questions_[0], QStringLiteral("The file %1 contains characters that its encoding "
                                             "Windows-1252 cannot hold.\nSave it as UTF-8?")
                                  .arg(file("typed.tc")));
    QVERIFY(errors_.isEmpty());
    // A refused save must leave the text modified, with the star in the title, so that closing the
    // window still asks.
    QCOMPARE(child->modified, refused);
    QCOMPARE(child->windowTitle(),
             refused ? QStringLiteral("typed.tc *") : QStringLiteral("typed.tc"));
    // Typed into and saved once more, the file keeps the encoding it has now, unasked.
    if (!refused) {
      typeKeys(child->SynMem1, typed);
      QVERIFY(child->SaveFile(child->path));
      // The expected bytes follow the encoding the first save left. After "made utf8" the arrow is
      // added as E2 86 92. A row still in the code page here typed "ä", so the fixed byte E4 is
      // enough.
      const QByteArray more = decodeText(saved).encoding == TextEncoding::CodePage
                                  ? QByteArray("\xE4")
                                  : typed.toUtf8();
      QCOMPARE(fileBytes(file("typed.tc")), saved + more);
      // The count has not grown: once the file is UTF-8, the second save has nothing left to ask.
      QCOMPARE(questions_.size(), answer ? 1 : 0);
    }
  }

  void aMissingFileOpensEmpty() {
    TMDIChild child(&host_);
    QVERIFY(child.OpenDoc(file("new.tbas")));
    QCOMPARE(child.SynMem1->text(), QString());
    QVERIFY(!child.modified);
    QCOMPARE(child.windowTitle(), QStringLiteral("new.tbas"));
    QCOMPARE(child.path, file("new.tbas"));
    // No file on disk means no file time; an invalid time tells this apart from a file that was
    // read.
    QVERIFY(!child.file_time.isValid());
    // The stub would answer 3 for this path, so 0 shows that OpenDoc leaves the index alone; the
    // gutter test sees 3 after FormActivate.
    QCOMPARE(child.src_index, 0);
    QVERIFY(!child.autoReplaceOn());
    QVERIFY(errors_.isEmpty());
  }

  void anUnreadableFileIsReportedAndOpensNoWindow() {
    // A folder with a source file's name fails to read for each user, root included, which taking
    // away permissions would not do.
    QVERIFY(QDir(dir_.path()).mkpath("folder.tc"));
    TMDIChild child(&host_);
    QVERIFY(!child.OpenDoc(file("folder.tc")));
    QCOMPARE(errors_.size(), 1);
    QVERIFY(errors_[0].contains("folder.tc"));
  }

  void aFailedSaveIsReportedAndTheTextStaysModified() {
    std::unique_ptr<TMDIChild> child(open("keep.tc", "old\n"));
    QVERIFY(child);
    // Taken before the failing save. Were the time updated without a write, it would no longer
    // describe the file that the text was read from.
    const QDateTime time = child->file_time;
    child->SynMem1->append("more\n");
    QVERIFY(!child->SaveFile(file("missing/keep.tc")));
    QCOMPARE(errors_.size(), 1);
    QVERIFY(child->modified);
    QCOMPARE(child->windowTitle(), QStringLiteral("keep.tc *"));
    // A path joins the recent files after a successful save, so the missing folder must not show
    // up there.
    QVERIFY(host_.recent.isEmpty());
    QCOMPARE(child->file_time, time);
    // The close question answered Yes with a failing save keeps the window open.
    child->path = file("missing/keep.tc");
    // The window's path now lies in the missing folder, so Yes leads to a save that fails. The
    // query must then answer false, or the window would close and lose the text.
    answers_ = {mrYes};
    QVERIFY(!child->FormCloseQuery());
    QVERIFY(!child->close_confirmed);
    QCOMPARE(fileBytes(file("keep.tc")), QByteArray("old\n"));
  }

  void closeQuestion_data() {
    QTest::addColumn<bool>("modify");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("dialog_chooses");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    // The row order matters, because the folder is shared and the test compares QFile::exists with
    // `saved`. "yes saves" creates close.tc and so comes after the rows that expect it to be
    // absent; in the same way "dialog cancelled" comes before "file chosen", which creates
    // chosen.tc.
    QTest::newRow("unmodified closes unasked") << false << true << 0 << false << true << false;
    QTest::newRow("cancel stays") << true << true << int(mrCancel) << false << false << false;
    QTest::newRow("no closes unsaved") << true << true << int(mrNo) << false << true << false;
    QTest::newRow("yes saves") << true << true << int(mrYes) << false << true << true;
    QTest::newRow("yes unnamed, dialog cancelled")
        << true << false << int(mrYes) << false << false << false;
    QTest::newRow("yes unnamed, file chosen")
        << true << false << int(mrYes) << true << true << true;
  }

  void closeQuestion() {
    QFETCH(bool, modify);
    QFETCH(bool, bound);
    QFETCH(int, answer);
    QFETCH(bool, dialog_chooses);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    // Made directly and not through open(), so the window keeps deleting itself on close. The
    // QPointer turns null when that happens, which lets the test watch for it without touching
    // freed memory.
    auto* child = new TMDIChild(&host_);
    QPointer<TMDIChild> guard(child);
    // close.tc does not exist yet in these rows: OpenDoc gives an empty, unmodified window that
    // already has its path.
    if (bound) QVERIFY(child->OpenDoc(file("close.tc")));
    if (modify) child->SynMem1->setText("int x;\n");
    // In the unasked row this leaves a 0 in the queue that nobody takes; the count of questions
    // shows that no box came up.
    answers_ = {answer};
    host_.dialog_answer = dialog_chooses ? std::optional<QString>(file("chosen.tc")) : std::nullopt;
    child->show();
    QCOMPARE(child->close(), closes);
    QCOMPARE(questions_.size(), modify ? 1 : 0);
    // The question uses the file's path. An unnamed window has just the star mark to show, so its
    // question reads "Save File  * ?" with two blanks before the star.
    if (modify)
      QCOMPARE(
          questions_[0],
          QStringLiteral("Save File %1 ?").arg(bound ? file("close.tc") : QStringLiteral(" *")));
    const QString target = bound ? file("close.tc") : file("chosen.tc");
    QCOMPARE(QFile::exists(target), saved);
    if (saved) QCOMPARE(fileBytes(target), QByteArray("int x;\n"));
    // The save dialog belongs to one case: no path yet and the answer Yes. No and Cancel must not
    // bring it up.
    QCOMPARE(host_.dialogs, !bound && answer == mrYes ? 1 : 0);
    if (closes) {
      QCOMPARE(host_.closed.size(), 1);
      // The window is deleted from the event loop after close() has returned, so the check is
      // repeated for a while instead of made once.
      QTRY_VERIFY(guard.isNull());
    } else {
      QVERIFY(!child->close_confirmed);
      QVERIFY(host_.closed.isEmpty());
      // A window that refused to close is still alive and has no other owner. In the other branch
      // it deletes itself, and a delete there would be a second one.
      delete child;
    }
  }

  void closeConfirmationIsClearedWhenTheCloseDoesNotHappen() {
    std::unique_ptr<TMDIChild> child(open("conf.tc", "a\n"));
    child->SynMem1->append("b\n");
    // Two answers for three queries: No is taken by the first, the second must not ask because the
    // close is already confirmed, and Cancel is taken by the third, after CloseAborted.
    answers_ = {mrNo, mrCancel};
    QVERIFY(child->FormCloseQuery());
    QVERIFY(child->close_confirmed);
    QVERIFY(child->FormCloseQuery());  // confirmed: not asked again
    QCOMPARE(questions_.size(), 1);
    // Withdraws the confirmation, as when another window stops the program from closing. Without
    // it the next close would drop the changed text unasked.
    child->CloseAborted();
    QVERIFY(!child->close_confirmed);
    QVERIFY(!child->FormCloseQuery());
    QCOMPARE(questions_.size(), 2);
    // A change of the text after the question asks again.
    answers_ = {mrNo, mrCancel};
    QVERIFY(child->FormCloseQuery());
    child->SynMem1->append("c\n");
    QVERIFY(!child->close_confirmed);
    QVERIFY(!child->FormCloseQuery());
  }

  void gutterObjectsFollowTheDebugger() {
    std::unique_ptr<TMDIChild> child(open("gut.tc", "a\nb\nc\nd\ne\n"));
    // Fetches the source index 3 from the stub. With the index still 0 the stub would report state
    // 0 for each line and no marks would appear.
    child->FormActivate();
    QCOMPARE(child->src_index, 3);
    host_.stub_debugger.states = {{0, 1}, {1, 2}, {2, 1}, {3, 2}};
    host_.mark_child = child.get();
    host_.mark_kind = kMarkExecutionPoint;
    host_.mark_line = 2;
    child->RepaintEditor();
    QCOMPARE(child->gutterObjectAt(0), GutterObject::Code);
    QCOMPARE(child->gutterObjectAt(1), GutterObject::Breakpoint);
    QCOMPARE(child->gutterObjectAt(2), GutterObject::ExecutionCode);
    QCOMPARE(child->gutterObjectAt(3), GutterObject::Breakpoint);
    QCOMPARE(child->gutterObjectAt(4), GutterObject::None);
    // The mask keeps the lowest four markers. The value 4 means that marker 2 stands alone: the
    // plain code mark must be gone, not drawn underneath.
    QCOMPARE(child->SynMem1->markersAtLine(2) & 0xF, 1u << 2);  // image 18 only
    QCOMPARE(child->lineColourAt(2), LineColour::ExecutionPoint);
    QCOMPARE(child->lineColourAt(1), LineColour::None);

    // The execution point on a breakpoint line shows the one combined object.
    host_.mark_line = 3;
    child->RepaintEditor();
    QCOMPARE(child->SynMem1->markersAtLine(3) & 0xF, 1u << 3);
    QCOMPARE(child->gutterObjectAt(2), GutterObject::Code);

    // A click into the gutter toggles the breakpoint and draws the gutter again.
    child->SynMem1GutterClick(0);
    QCOMPARE(host_.stub_debugger.toggled, QStringList{file("gut.tc") + ":0"});
    QCOMPARE(child->gutterObjectAt(0), GutterObject::Breakpoint);

    // A mark that belongs to another window draws neither arrow nor colour here.
    host_.mark_child = nullptr;
    child->RepaintEditor();
    QCOMPARE(child->gutterObjectAt(3), GutterObject::Breakpoint);
    QCOMPARE(child->lineColourAt(3), LineColour::None);
  }

  void anErrorLocationIsColouredAndClearedByTheCaret() {
    std::unique_ptr<TMDIChild> child(open("err.tc", "a\nb\nc\n"));
    std::unique_ptr<TMDIChild> other(open("other.tc", "a\nb\nc\n"));
    child->show();
    other->show();
    host_.mark_child = child.get();
    host_.mark_kind = kMarkErrorLocation;
    host_.mark_line = 0;
    child->RepaintEditor();
    QCOMPARE(child->lineColourAt(0), LineColour::ErrorLocation);
    other->SynMem1->setCursorPosition(2, 0);
    // That something does not happen cannot be polled for, so the test gives the event loop 50 ms
    // to handle the caret move and then checks that the mark is still there.
    QTest::qWait(50);
    QCOMPARE(host_.mark_line, 0);  // another window's caret leaves the mark
    child->SynMem1->setCursorPosition(0, 1);
    QTest::qWait(50);
    QCOMPARE(host_.mark_line, 0);  // a caret on the marked line (as navigation puts it) too
    child->SynMem1->setCursorPosition(1, 0);
    QTRY_COMPARE(host_.mark_line, -1);  // also a mark on the first line is cleared
  }

  void statusBarShowsLineColumnAndInsertMode() {
    std::unique_ptr<TMDIChild> child(open("st.tc", "abc\ndef\n"));
    child->show();
    child->SynMem1->setCursorPosition(1, 2);
    QTRY_COMPARE(host_.status[0], QStringLiteral("2:2"));
    QCOMPARE(host_.status[1], QStringLiteral("Ins "));
    child->FormActivate();
    LangDispatcher::instance().setActiveLanguage(kLangGerman);
    // The panel follows the change of language by itself; no UpdateStatusBar call stands between
    // the two lines.
    QCOMPARE(host_.status[1], QStringLiteral("Einf"));
    child->SynMem1->setOverwriteMode(true);
    child->UpdateStatusBar();
    // Overwrite mode is shown by an empty panel, not by a word of its own.
    QCOMPARE(host_.status[1], QString());
  }

  void tabIndentsTheSelectedLines() {
    std::unique_ptr<TMDIChild> child(open("tab.tc", "a = 1;\nb = 2;\nc = 3;\n"));
    child->show();
    EditorControl* e = child->SynMem1;
    e->setSelection(0, 2, 1, 3);
    QTest::keyClick(e, Qt::Key_Tab);
    QCOMPARE(e->text(), QStringLiteral("\ta = 1;\n\tb = 2;\nc = 3;\n"));
    // The selection has to survive, so that a second Tab indents the same lines once more.
    QVERIFY(e->hasSelectedText());
    // A selection inside one line is indented too, not replaced by a tab.
    e->setSelection(2, 0, 2, 1);
    QTest::keyClick(e, Qt::Key_Tab);
    QCOMPARE(e->text(), QStringLiteral("\ta = 1;\n\tb = 2;\n\tc = 3;\n"));
    // Without a selection the key types a tab.
    e->setCursorPosition(2, 1);
    QTest::keyClick(e, Qt::Key_Tab);
    QCOMPARE(e->text(), QStringLiteral("\ta = 1;\n\tb = 2;\n\t\tc = 3;\n"));
  }

  // Enter typed with "|" as the caret: the new line takes the indentation characters of the
  // nearest line above that has any.
  void enterKeepsTheIndentationCharacters_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("auto_indent");
    QTest::addColumn<QString>("after");
    QTest::newRow("blanks stay blanks") << QByteArray("    a|") << true << "    a\n    x";
    QTest::newRow("tabs stay tabs") << QByteArray("\t\ta|") << true << "\t\ta\n\t\tx";
    QTest::newRow("tab, then blanks") << QByteArray("\t  a|") << true << "\t  a\n\t  x";
    QTest::newRow("blanks, then a tab") << QByteArray("  \ta|") << true << "  \ta\n  \tx";
    // The caret is on the empty third line. Enter adds a fourth; going up, two empty lines are
    // passed before "  a" supplies its two blanks.
    QTest::newRow("over empty lines") << QByteArray("  a\n\n|") << true << "  a\n\n\n  x";
    // The four blanks behind the caret are dropped when the line is split, so "b" follows the new
    // indentation directly and not tab plus blanks.
    QTest::newRow("splitting a line") << QByteArray("\ta|    b") << true << "\ta\n\txb";
    QTest::newRow("no indentation") << QByteArray("a|") << true << "a\nx";
    // The new line break takes the form the file already uses, so no lone "\n" gets into a CRLF
    // text.
    QTest::newRow("crlf") << QByteArray("  a|\r\n") << true << "  a\r\n  x\r\n";
    QTest::newRow("switched off") << QByteArray("    a|") << false << "    a\nx";
  }

  void enterKeepsTheIndentationCharacters() {
    QFETCH(QByteArray, before);
    QFETCH(bool, auto_indent);
    QFETCH(QString, after);
    // This must come before open(): replace() changes `before` itself, and afterwards the "|" can
    // no longer be found. The texts are ASCII, so the character index is also the byte position
    // that SCI_GOTOPOS needs.
    const int caret = int(before.indexOf('|'));
    std::unique_ptr<TMDIChild> child(open("indent.tc", before.replace("|", "")));
    QVERIFY(child);
    if (!auto_indent) {
      // Changing the option alone is not enough for an open window; ApplyEditorSettings hands it
      // on.
      child->editorSettings().options &= ~kAutoIndentMode;
      child->ApplyEditorSettings();
    }
    child->show();
    EditorControl* e = child->SynMem1;
    e->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, caret);
    QTest::keyClick(e, Qt::Key_Return);
    // The typed "x" shows where the caret ended up: behind the copied indentation, not in front of
    // it.
    QTest::keyClicks(e, "x");
    QCOMPARE(e->text(), after);
  }

  void valueHintsOnlyWhileHalted() {
    std::unique_ptr<TMDIChild> child(open("hint.tc", "int x;\nx = y;\n"));
    StubDebugger& d = host_.stub_debugger;
    d.values = {{"x", "42"}};
    const int x_second = child->offsetToPosition(7);
    QVERIFY(!child->SynMem1GetTokenHint(x_second));
    d.debug_mode = true;
    QVERIFY(!child->SynMem1GetTokenHint(x_second));
    d.is_halted = true;
    QCOMPARE(child->SynMem1GetTokenHint(x_second), std::optional<QString>("42"));
    // A single request after three calls: while not debugging, and while debugging but running,
    // the debugger was not even asked.
    QCOMPARE(d.hint_requests, QStringList{"x@1:0"});
    // A failed lookup is not repeated for the same token on the same line.
    const int y = child->offsetToPosition(11);
    QVERIFY(!child->SynMem1GetTokenHint(y));
    QVERIFY(!child->SynMem1GetTokenHint(y));
    QCOMPARE(d.hint_requests, (QStringList{"x@1:0", "y@1:4"}));
    // The remembered token is what stops the repeat. It has to be kept for a failed lookup too,
    // since moving the mouse over an unknown word would otherwise ask again and again.
    QCOMPARE(child->last_hint_text, QStringLiteral("y"));

    // Resting the mouse on a value shows it in the control's own hint, until the mouse moves.
    EditorControl* e = child->SynMem1;
    d.hint_requests.clear();
    emit e->SCN_DWELLSTART(child->offsetToPosition(0) + 4, 10, 10);  // "x" of the first line
    QCOMPARE(d.hint_requests, QStringList{"x@0:4"});
    QVERIFY(e->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE) != 0);
    emit e->SCN_DWELLEND(0, 0, 0);
    // The end of the dwell must take the hint down, or an old value would stay on screen once the
    // program runs on.
    QVERIFY(e->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE) == 0);
  }

  void wordListsFollowLanguageAndCpu() {
    const auto has = [](const TMDIChild& child, const CompletionWord& word) {
      return child.word_list.contains(word);
    };
    // The extension in capitals still selects the language.
    std::unique_ptr<TMDIChild> basic(open("UP.TBAS", "Dim a\n"));
    QCOMPARE(basic->language(), std::optional(tarn::syntax::Language::TarnBasic));
    QVERIFY(has(*basic, {"Dim", kKeywordWord}));
    QVERIFY(!has(*basic, {"while", kKeywordWord}));
    QVERIFY(has(*basic, {"Msg_WriteText( )", kFunctionWord}));
    QVERIFY(!has(*basic, {"ETH_SendTCP( )", kFunctionWord}));
    const QStringList items = basic->autoReplaceItemList();
    // The order counts here: the keywords of the language come first, then the functions. Basic
    // uses list 1 and C list 0, both followed by list 2.
    QCOMPARE(items, tarn::syntax::wordList(1) + tarn::syntax::wordList(2));
    // A window opened for the 32-bit model takes its lists; the one opened before keeps its own.
    host_.chip = 4;
    std::unique_ptr<TMDIChild> c(open("m4.tc", ""));
    QVERIFY(has(*c, {"while", kKeywordWord}));
    QVERIFY(has(*c, {"ETH_SendTCP( )", kFunctionWord}));
    // The Basic window was opened while chip was 1. Its lists were settled then and do not change
    // with the host's new value.
    QVERIFY(!has(*basic, {"ETH_SendTCP( )", kFunctionWord}));
    QCOMPARE(c->autoReplaceItemList(), tarn::syntax::wordList(0) + tarn::syntax::wordList(2));
    // Plain text has no keywords.
    std::unique_ptr<TMDIChild> plain(open("notes.txt", ""));
    QVERIFY(!plain->language());
    QVERIFY(!has(*plain, {"while", kKeywordWord}));
  }

  void keywordsAreCorrectedOutsideComments() {
    // Set before the window opens; aMissingFileOpensEmpty shows the other case, where
    // autoReplaceOn() is false because the host's flag is.
    host_.auto_replace = true;
    std::unique_ptr<TMDIChild> child(open("ar.tc", ""));
    QVERIFY(child->autoReplaceOn());
    child->show();
    EditorControl* e = child->SynMem1;
    QTest::keyClicks(e, "WHILE(x) msg_writetext(1);");
    QCOMPARE(e->text(), QStringLiteral("while(x) Msg_WriteText(1);"));
    QTest::keyClick(e, Qt::Key_Return);
    QTest::keyClicks(e, "// WHILE ");
    // The part after the first line break is the comment line. The blank typed after "WHILE" ends
    // the word, so a correction would have happened by now if comments were not left out.
    QCOMPARE(e->text().section('\n', 1), QStringLiteral("// WHILE "));
  }

  void misspeltCommentWordsAreMarked() {
    host_.spell = true;
    std::unique_ptr<TMDIChild> child(open("sp.tc", "int Tset; // ein Tset\n"));
    QTRY_COMPARE(child->spellMarks().size(), size_t(1));
    // Position 17 is the "Tset" in the comment. The same word at position 4 is code and gets no
    // mark, and so the count is one.
    QCOMPARE(child->spellMarks()[0].start, 17);
    host_.spell = false;
    // Changing the host's flag alone does not reach the window; the refresh makes it look again
    // and drop its marks.
    child->RefreshSyntax();
    QTRY_VERIFY(child->spellMarks().empty());
  }

  void foldMarginFoldsTheRangeOfItsLine() {
    std::unique_ptr<TMDIChild> child(
        open("fold.tbas", "Dim a As Integer\nSub main()\n  a = 1\nEnd Sub\n"));
    child->resize(600, 300);
    child->show();
    EditorControl* e = child->SynMem1;
    // Styles the text from start to end at once. Fold levels come from the styling, and without
    // them the clicks below would find no range to fold.
    e->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    auto visible = [e](int line) {
      return e->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, line) != 0;
    };
    // A click on a line that opens no range changes nothing.
    emit e->marginClicked(2, 0, Qt::NoModifier);
    QVERIFY(visible(2));
    emit e->marginClicked(2, 1, Qt::NoModifier);
    QVERIFY(!visible(2));
    QVERIFY(e->SendScintilla(QsciScintillaBase::SCI_GETFOLDEXPANDED, 1) == 0);
    child->toggleFold(1);
    QVERIFY(visible(2));
    // The gutter's own band still toggles breakpoints, not folds.
    emit e->marginClicked(1, 1, Qt::NoModifier);
    QCOMPARE(host_.stub_debugger.toggled.size(), 1);
    QVERIFY(visible(2));
  }

  void collapseAllShowsTheFoldedTexts() {
    std::unique_ptr<TMDIChild> child(
        open("all.tbas",
             "Dim a As Integer\nSub main()\n  a = 1\nEnd Sub\nSub two()\n  a = 2\nEnd Sub\n"));
    child->resize(600, 300);
    child->show();
    EditorControl* e = child->SynMem1;
    auto visible = [e](int line) {
      return e->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, line) != 0;
    };
    // A steady caret, so that two pictures of the same state are equal.
    e->SendScintilla(QsciScintillaBase::SCI_SETCARETPERIOD, 0L);
    // The menu's entry, as the user chooses it.
    std::unique_ptr<QMenu> menu(child->buildContextMenu());
    QAction* collapse = nullptr;
    QAction* expand = nullptr;
    // The entries are found by their English texts, which hold because init() sets the language.
    for (QAction* action : menu->actions()) {
      if (action->text() == QStringLiteral("Collapse all")) collapse = action;
      if (action->text() == QStringLiteral("Expand all")) expand = action;
    }
    QVERIFY(collapse && expand);
    collapse->trigger();
    QVERIFY(!visible(2));
    QVERIFY(!visible(5));
    QVERIFY(visible(4));
    // Folded by the menu, each Sub shows the same text as one folded from the margin.
    QCOMPARE(child->foldedRangeHint(1), std::optional<QString>(QStringLiteral("  a = 1\nEnd Sub")));
    const QPixmap collapsed = e->grab();
    // Resting the mouse over a folded Sub, also right of its text, shows the hidden lines.
    auto dwellOnLine = [e](int line) {
      // Takes down a hint left by an earlier call, so that the result tells about this dwell
      // alone.
      e->SendScintilla(QsciScintillaBase::SCI_CALLTIPCANCEL);
      const long start = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
      const int y = int(e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, start)) + 2;
      // Position -1 means that the mouse is over no character, as it is 20 pixels from the right
      // edge. The line must then be found from y, which lies 2 pixels below the line's top.
      emit e->SCN_DWELLSTART(-1, e->viewport()->width() - 20, y);
      return e->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE) != 0;
    };
    QVERIFY(dwellOnLine(1));
    QVERIFY(!dwellOnLine(0));
    expand->trigger();
    QVERIFY(visible(2));
    QVERIFY(visible(5));
    child->toggleFold(1);
    child->toggleFold(4);
    // The same state is reached again one range at a time. Equal pictures show that folding by the
    // menu and by toggleFold also draws the same text behind each head.
    QCOMPARE(e->grab().toImage(), collapsed.toImage());
  }

  void foldShowsItsTextOnTheLineWhereItStarts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("function, brace on its own line")
        << "f.tc" << QByteArray("int x;\nint main(void)\n{\n\tx = 1;\n}\n") << 2 << "main(void)";
    QTest::newRow("function, brace on the head's line")
        << "f.tc" << QByteArray("int main(void) {\n\tx = 1;\n}\n") << 0 << "main(void)";
    QTest::newRow("function, a comment before the brace")
        << "f.tc" << QByteArray("void run(int n)\n// steps\n{\n\tn = 1;\n}\n") << 2 << "run(int n)";
    QTest::newRow("#if") << "f.tc" << QByteArray("#if FAST\nint x;\n#endif\n") << 0 << "#if FAST";
    QTest::newRow("block comment")
        << "f.tc" << QByteArray("int x;\n/* one\n   two */\nint y;\n") << 1 << "{ ... }";
    QTest::newRow("Sub") << "f.tbas"
                         << QByteArray("Dim a As Integer\nSub main()\n  a = 1\nEnd Sub\n") << 1
                         << "()";
  }
  void foldShowsItsTextOnTheLineWhereItStarts() {
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, shown);
    std::unique_ptr<TMDIChild> child(open(name, text));
    child->resize(600, 300);
    child->show();
    QVERIFY(QTest::qWaitForWindowExposed(child.get()));
    EditorControl* e = child->SynMem1;
    e->SendScintilla(QsciScintillaBase::SCI_SETCARETPERIOD, 0L);
    e->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    const long line_end = e->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    // Starts as a rectangle of width 0 at the end of the line's text and is then stretched to the
    // viewport's right edge, where the folded text will appear.
    QRect after = lineArea(e, line_end, line_end);
    after.setLeft(after.left() + 2);
    after.setRight(e->viewport()->width() - 1);
    // Without the line drawn under a folded line.
    after.setBottom(after.bottom() - 2);
    // The background is taken from the picture itself, at the right end of the area, so the test
    // does not depend on a fixed paper colour.
    const QRgb paper = e->grab().toImage().pixel(e->viewport()->mapTo(e, after.topRight()));
    // The area must be empty before the fold; ink found later is then sure to come from the folded
    // text.
    QCOMPARE(inkPixels(e, after, paper), 0);
    // A click into the fold margin beside the line.
    int x = 0;
    // Adds up the margins left of the fold margin, then half of its own width. Widths of 30, 16
    // and 14 would put the click at x = 53.
    for (int margin = 0; margin < 2; ++margin)
      x += int(e->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, margin));
    x += int(e->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 2)) / 2;
    QTest::mouseClick(e->viewport(), Qt::LeftButton, {}, QPoint(x, after.center().y()));
    QVERIFY(e->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, line + 1) == 0);
    // The folded text stands boxed behind the line.
    QRect extent;
    QVERIFY(inkPixels(e, after, paper, &extent) > 0);
    const QByteArray utf8 = shown.toUtf8();
    // Measured in the style the folded text is drawn in, as another font would give another width.
    const int width =
        int(e->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                             QsciScintillaBase::STYLE_FOLDDISPLAYTEXT, utf8.constData()));
    // The ink may be up to 24 pixels wider than the text, which leaves room for the box around it.
    // A text measuring 70 must give 70 to 94; a cut or a clearly longer text falls outside.
    QVERIFY2(extent.width() >= width && extent.width() <= width + 24,
             qPrintable(QStringLiteral("%1 for %2").arg(extent.width()).arg(width)));
  }

  void markedLineKeepsEveryFormatReadable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("background");
    // Two file types with two kinds of mark make four rows. The colours are the line backgrounds
    // the test measures against, one for each kind of mark.
    for (const char* name : {"m.tc", "m.tbas"}) {
      QTest::addRow("%s error", name) << name << int(kMarkErrorLocation) << QColor(0, 0x80, 0x80);
      QTest::addRow("%s execution", name)
          << name << int(kMarkExecutionPoint) << QColor(0xB9, 0xD1, 0xEA);
    }
  }
  void markedLineKeepsEveryFormatReadable() {
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QColor, background);
    std::unique_ptr<TMDIChild> child(open(name, "WMWMWMWM\nend\n"));
    child->resize(600, 300);
    child->show();
    QVERIFY(QTest::qWaitForWindowExposed(child.get()));
    EditorControl* e = child->SynMem1;
    // Moves the caret off the line that is measured, where it would count as ink. This is done
    // before the mark is set, since a caret leaving the marked line clears an error mark.
    e->setCursorPosition(1, 0);
    host_.mark_child = child.get();
    host_.mark_line = 0;
    host_.mark_kind = kind;
    child->RepaintEditor();
    QCOMPARE(child->lineColourAt(0),
             kind == kMarkErrorLocation ? LineColour::ErrorLocation : LineColour::ExecutionPoint);
    const long end = e->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, 0L);
    const QRect text = lineArea(e, 0, end);
    // The line in each format of the language in turn.
    QsciLexer* lexer = e->lexer();
    QVERIFY(lexer != nullptr);
    QStringList unreadable;
    int formats = 0;
    for (int style = 0; style < 128; ++style) {
      // The predefined styles are for line numbers, call tips and the like, not for formats of the
      // language, so they are skipped.
      if (style >= QsciScintillaBase::STYLE_DEFAULT &&
          style <= QsciScintillaBase::STYLE_LASTPREDEFINED)
        continue;
      // A lexer describes the styles it uses; an empty description means that the number is not in
      // use.
      if (lexer->description(style).isEmpty()) continue;
      ++formats;
      // SCI_SETSTYLING continues from where SCI_STARTSTYLING was set, so the start goes back to 0
      // for each style. Otherwise the second round would begin behind the text.
      e->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, 0L);
      e->SendScintilla(QsciScintillaBase::SCI_SETSTYLING, e->length(), style);
      // Fewer than 10 pixels that stand out from the mark's colour means that the letters have
      // nearly the colour of the line. The name is collected and the loop goes on, so one run
      // reports all such formats.
      if (inkPixels(e, text, background.rgb()) < 10) unreadable << lexer->description(style);
    }
    // Guards against an empty success: if the lexer described hardly any styles, the list of
    // unreadable ones would be empty without much having been tested.
    QVERIFY(formats >= 8);
    QCOMPARE(unreadable.join(QStringLiteral(", ")), QString());
  }

  void foldedRangeHintShowsTheHiddenLines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("fold");
    QTest::addColumn<int>("line");
    QTest::addColumn<std::optional<QString>>("hint");
    const std::optional<QString> none;
    // In the hint a tab becomes four blanks, and the line break after the last hidden line is left
    // off.
    QTest::newRow("folded Sub") << QByteArray("Sub main()\n\tx = 1\nEnd Sub\n") << 0 << 0
                                << std::optional(QStringLiteral("    x = 1\nEnd Sub"));
    // A fold of -1 leaves the text unfolded: a Sub whose lines are visible has nothing to show in
    // a hint.
    QTest::newRow("open Sub") << QByteArray("Sub main()\n  x = 1\nEnd Sub\n") << -1 << 0 << none;
    QTest::newRow("no range") << QByteArray("Sub main()\n  x = 1\nEnd Sub\n") << 0 << 1 << none;
    QTest::newRow("beyond the text") << QByteArray("Sub main()\nEnd Sub\n") << 0 << 9 << none;
    QByteArray longer("Sub main()\n");
    QString cut;
    // With End Sub the range hides 26 lines. The hint holds the first 20, "x = 0" to "x = 19", and
    // then "..." in place of the other six.
    for (int i = 0; i < 25; ++i) {
      longer += "  x = " + QByteArray::number(i) + "\n";
      if (i < 20) cut += QStringLiteral("  x = %1\n").arg(i);
    }
    longer += "End Sub\n";
    QTest::newRow("long range is cut")
        << longer << 0 << 0 << std::optional(cut + QStringLiteral("..."));
  }

  void foldedRangeHintShowsTheHiddenLines() {
    QFETCH(QByteArray, text);
    QFETCH(int, fold);
    QFETCH(int, line);
    QFETCH(std::optional<QString>, hint);
    std::unique_ptr<TMDIChild> child(open("hint.tbas", text));
    child->resize(600, 300);
    child->show();
    child->SynMem1->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    if (fold >= 0) child->toggleFold(fold);
    QCOMPARE(child->foldedRangeHint(line), hint);
  }

  void scrollHintNamesTheFirstLineWhileDragging() {
    QByteArray text("Sub main()\n  a = 0\nEnd Sub\n");
    for (int i = 0; i < 200; ++i) text += "' line\n";
    std::unique_ptr<TMDIChild> child(open("scroll.tbas", text));
    child->resize(600, 200);
    child->show();
    QVERIFY(QTest::qWaitForWindowExposed(child.get()));
    EditorControl* e = child->SynMem1;
    e->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    child->toggleFold(0);
    QScrollBar* bar = e->verticalScrollBar();
    QVERIFY(bar->maximum() > 20);
    // Scrolling without the slider (wheel, keys) shows no hint.
    bar->setValue(5);
    QVERIFY(!child->scrollHint()->isVisible());
    // Plays the user holding the slider. The value must change after this, because the hint
    // appears with a change made while the slider is down.
    bar->setSliderDown(true);
    bar->setValue(20);
    QVERIFY(child->scrollHint()->isVisible());
    // Shown line 20 is text line 22: the folded Sub hides two lines.
    QCOMPARE(child->scrollHint()->text(), QStringLiteral("Line 23"));
    QCOMPARE(child->scrollHint()->palette().color(QPalette::Window), QColor(255, 255, 198));
    LangDispatcher::instance().setActiveLanguage(kLangGerman);
    bar->setValue(21);
    QCOMPARE(child->scrollHint()->text(), QStringLiteral("Zeile 24"));
    bar->setSliderDown(false);
    QVERIFY(!child->scrollHint()->isVisible());
  }

  void outlineOfTheText() {
    std::unique_ptr<TMDIChild> child(open("ol.tbas", "Sub main()\nEnd Sub\n"));
    // The spy is attached after open() has returned, so the signal it waits for comes later, from
    // the event loop, and not from within OpenDoc.
    QSignalSpy spy(child.get(), &TMDIChild::outlineChanged);
    QTRY_VERIFY(spy.count() > 0);
    QCOMPARE(child->outline().size(), size_t(1));
    QCOMPARE(child->outline()[0].tree_text, QStringLiteral("main()"));
  }

  void syntaxTreeShowsTheOutlineAndJumps() {
    std::unique_ptr<TMDIChild> child(
        open("tree.tc", "int a()\n{\n}\n\nvoid main(void)\n{\n  a();\n}\n"));
    SyntaxTreeView tree;
    tree.setEditor(child.get());
    QTRY_COMPARE(tree.topLevelItemCount(), 2);
    QCOMPARE(tree.topLevelItem(1)->text(0), QStringLiteral("main(void)"));
    emit tree.itemActivated(tree.topLevelItem(1), 0);
    int line = -1;
    int index = -1;
    child->SynMem1->getCursorPosition(&line, &index);
    QCOMPARE(line, 4);
    QCOMPARE(index, 5);
    // A change of the text shows in the tree; a closed editor leaves it empty.
    child->SynMem1->append("int b() { }\n");
    QTRY_COMPARE(tree.topLevelItemCount(), 3);
    child.reset();
    // Deleting the window alone leaves the three entries standing. They go with
    // setEditor(nullptr), which must work although the editor it replaces no longer exists.
    QCOMPARE(tree.topLevelItemCount(), 3);
    tree.setEditor(nullptr);
    QCOMPARE(tree.topLevelItemCount(), 0);
  }
};

// Creates the application that widgets need and runs the slots of the class. The include below
// brings in the code moc generates, which is needed here because the Q_OBJECT class is defined in
// a .cpp file.
QTEST_MAIN(TMDIChildTest)
#include "tmdi_child_test.moc"
