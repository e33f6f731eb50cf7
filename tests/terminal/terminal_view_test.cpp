// The terminal view driven as a user does: keys typed become bytes, the mouse selects text for
// the clipboard, the view follows new output unless the user scrolled back, and the screen's
// colours reach the pixels.
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "terminal_view.hpp"

using tarn::terminal::TerminalScreen;
using tarn::terminal::TerminalView;

// Qt Test runs each private slot as a test, with init() before and cleanup() after it, and again
// for every row of a _data slot. So each test starts with a new view: no output, no selection, and
// keys not sent until setSendsKeys(true).
class TerminalViewTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TerminalView> view_;

  TerminalView& view() { return *view_; }
  // The middle of a character cell, in viewport coordinates.
  QPoint cell(int row, int column) const {
    // Half a cell is added to land in the middle, and the horizontal scroll value is taken off
    // because columns count from the line's start. Rows count from the top of the viewport, not of
    // the scroll-back. With cells 8 wide and no scrolling, column 2 gives x = 20.
    return {column * view_->cellWidth() + view_->cellWidth() / 2 -
                view_->horizontalScrollBar()->value(),
            row * view_->lineHeight() + view_->lineHeight() / 2};
  }
  // The boundary to the left of a character cell.
  QPoint boundary(int row, int column) const {
    // One pixel inside the cell, so the point is nearer to this column's left edge than to the
    // next one. Horizontal scrolling is not taken into account: use it only while the view stands
    // at its left end.
    return {column * view_->cellWidth() + 1, row * view_->lineHeight() + view_->lineHeight() / 2};
  }
  // The events go to the viewport, the child widget that receives the mouse in a scroll area. Both
  // points are boundaries in most tests, so a drag from boundary 0 to boundary 5 selects columns 0
  // to 4.
  void drag(QPoint from, QPoint to) {
    QTest::mousePress(view_->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view_->viewport(), to);
    QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, to);
  }

 private slots:
  void init() {
    // Ten rows are few enough for 30 short lines to overflow the screen, and 50 lines of
    // scroll-back are enough to lose none of them.
    view_ = std::make_unique<TerminalView>(10, TerminalScreen::kDefaultColumns, 50);
    view_->resize(view_->sizeHint());
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    view_->setFocus();
    // The clipboard outlives the view. Text left by an earlier test would break the rows that
    // expect an empty clipboard.
    QApplication::clipboard()->clear();
  }
  void cleanup() { view_.reset(); }

  void typedKeysBecomeBytes() {
    view().setSendsKeys(true);
    QSignalSpy sent(&view(), &TerminalView::keyBytes);
    QTest::keyClicks(&view(), "Ab1 ");
    QTest::keyClick(&view(), Qt::Key_Tab);
    QTest::keyClick(&view(), Qt::Key_Backspace);
    QTest::keyClick(&view(), Qt::Key_Escape);
    QTest::keyClick(&view(), Qt::Key_Return);
    QTest::keyClick(&view(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&view(), Qt::Key_D, Qt::ControlModifier);
    QByteArray bytes;
    // The bytes of all signals are joined, so the test fixes their order and values but not how
    // they are spread over signals.
    for (const auto& args : sent) bytes += args.at(0).toByteArray();
    // Return and keypad Enter both give a carriage return. Ctrl+D gives the letter's code less
    // 0x40: 0x44 becomes 0x04.
    QCOMPARE(bytes, QByteArray("Ab1 \t\b\x1b\r\r\x04"));
    QVERIFY(view().hasFocus());  // Tab stayed with the terminal
    // What was typed is not echoed: the module answers if it wants.
    QCOMPARE(view().toPlainText(), QString());
  }

  // The keys a VT100 sends as sequences; the cursor keys switch to their application form when
  // the module asks for it (ESC [ ? 1 h), as on a real terminal.
  void specialKeysSendTheirSequences_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QByteArray>("normal");
    // "normal" is expected before ESC [ ? 1 h and after ESC [ ? 1 l, "application" in between.
    QTest::addColumn<QByteArray>("application");
    const int none = Qt::NoModifier;
    QTest::newRow("up") << int(Qt::Key_Up) << none << QByteArray("\x1b[A") << QByteArray("\x1bOA");
    QTest::newRow("down") << int(Qt::Key_Down) << none << QByteArray("\x1b[B")
                          << QByteArray("\x1bOB");
    QTest::newRow("right") << int(Qt::Key_Right) << none << QByteArray("\x1b[C")
                           << QByteArray("\x1bOC");
    QTest::newRow("left") << int(Qt::Key_Left) << none << QByteArray("\x1b[D")
                          << QByteArray("\x1bOD");
    // Home and End change their form together with the four arrows.
    QTest::newRow("home") << int(Qt::Key_Home) << none << QByteArray("\x1b[H")
                          << QByteArray("\x1bOH");
    QTest::newRow("end") << int(Qt::Key_End) << none << QByteArray("\x1b[F")
                         << QByteArray("\x1bOF");
    // From here on both columns hold the same bytes: the mode must not touch these keys.
    QTest::newRow("insert") << int(Qt::Key_Insert) << none << QByteArray("\x1b[2~")
                            << QByteArray("\x1b[2~");
    QTest::newRow("delete") << int(Qt::Key_Delete) << none << QByteArray("\x1b[3~")
                            << QByteArray("\x1b[3~");
    QTest::newRow("page up") << int(Qt::Key_PageUp) << none << QByteArray("\x1b[5~")
                             << QByteArray("\x1b[5~");
    QTest::newRow("page down") << int(Qt::Key_PageDown) << none << QByteArray("\x1b[6~")
                               << QByteArray("\x1b[6~");
    QTest::newRow("F1") << int(Qt::Key_F1) << none << QByteArray("\x1bOP") << QByteArray("\x1bOP");
    QTest::newRow("F2") << int(Qt::Key_F2) << none << QByteArray("\x1bOQ") << QByteArray("\x1bOQ");
    QTest::newRow("F3") << int(Qt::Key_F3) << none << QByteArray("\x1bOR") << QByteArray("\x1bOR");
    QTest::newRow("F4") << int(Qt::Key_F4) << none << QByteArray("\x1bOS") << QByteArray("\x1bOS");
    // With a modifier the key keeps its ESC [ form even in application mode. The 2 is xterm's
    // parameter for Shift: 1 plus 1 for the Shift key.
    QTest::newRow("shift up") << int(Qt::Key_Up) << int(Qt::ShiftModifier)
                              << QByteArray("\x1b[1;2A") << QByteArray("\x1b[1;2A");
  }
  void specialKeysSendTheirSequences() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QByteArray, normal);
    QFETCH(QByteArray, application);
    view().setSendsKeys(true);
    QSignalSpy sent(&view(), &TerminalView::keyBytes);
    QTest::keyClick(&view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toByteArray(), normal);
    // A device-attributes query in the output is answered by nobody: only keys go out.
    view().feed("\x1b[c\x1b[?1h");
    QTest::keyClick(&view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Two keys, two signals: an answer to the query going out through keyBytes would make it
    // three.
    QCOMPARE(sent.count(), 2);
    QCOMPARE(sent.at(1).at(0).toByteArray(), application);
    // The same view goes through all three states, so this also shows that the mode can be left
    // again.
    view().feed("\x1b[?1l");
    QTest::keyClick(&view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(sent.at(2).at(0).toByteArray(), normal);
  }

  // Ctrl+C interrupts the module unless text is selected; Ctrl+Shift+C always copies.
  void controlCCopiesOnlyASelection_data() {
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("clipboard");
    const int ctrl = Qt::ControlModifier;
    const int ctrl_shift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("ctrl+c, nothing selected") << false << ctrl << QByteArray("\x03") << QString();
    QTest::newRow("ctrl+c, text selected")
        << true << ctrl << QByteArray() << QStringLiteral("hello");
    QTest::newRow("ctrl+shift+c, text selected")
        << true << ctrl_shift << QByteArray() << QStringLiteral("hello");
    // Neither the byte 0x03 nor a copy: the clipboard stays empty as init() left it.
    QTest::newRow("ctrl+shift+c, nothing selected")
        << false << ctrl_shift << QByteArray() << QString();
  }
  void controlCCopiesOnlyASelection() {
    QFETCH(bool, selected);
    QFETCH(int, modifiers);
    QFETCH(QByteArray, sent);
    QFETCH(QString, clipboard);
    view().setSendsKeys(true);
    view().feed("hello world");
    if (selected) drag(boundary(0, 0), boundary(0, 5));
    // Checks the starting condition first, so a drag that selects nothing is not mistaken for a
    // wrong key reaction.
    QCOMPARE(view().hasSelection(), selected);
    QSignalSpy spy(&view(), &TerminalView::keyBytes);
    QTest::keyClick(&view(), Qt::Key_C, Qt::KeyboardModifiers(modifiers));
    QByteArray bytes;
    for (const auto& args : spy) bytes += args.at(0).toByteArray();
    QCOMPARE(bytes, sent);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
  }

  void shiftPageUpScrollsWhilePageUpGoesToThePort() {
    view().setSendsKeys(true);
    // Thirty lines and the empty one with the cursor make 31, more than the 10-row screen holds,
    // so there is something to scroll.
    for (int i = 0; i < 30; ++i) view().feed("line " + QByteArray::number(i) + "\r\n");
    QScrollBar* bar = view().verticalScrollBar();
    QSignalSpy sent(&view(), &TerminalView::keyBytes);
    QTest::keyClick(&view(), Qt::Key_PageUp, Qt::ShiftModifier);
    QVERIFY(bar->value() < bar->maximum());
    QCOMPARE(sent.count(), 0);
    // One page down makes up for one page up and ends exactly at the bottom.
    QTest::keyClick(&view(), Qt::Key_PageDown, Qt::ShiftModifier);
    QCOMPARE(bar->value(), bar->maximum());
    // Without Shift the key belongs to the port: one signal, and the view does not move.
    QTest::keyClick(&view(), Qt::Key_PageUp);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(sent.count(), 1);
  }

  void withoutSendingKeysNothingGoesOut() {
    QSignalSpy sent(&view(), &TerminalView::keyBytes);
    QTest::keyClicks(&view(), "abc");
    QTest::keyClick(&view(), Qt::Key_Return);
    QCOMPARE(sent.count(), 0);
  }

  void copyTakesTheSelectionNotAByte() {
    view().setSendsKeys(true);
    view().feed("hello world\r\nsecond line\r\nthird");
    QSignalSpy sent(&view(), &TerminalView::keyBytes);
    // From column 6 of the first line to its end, then columns 0 to 5 of the second. The line
    // break between them is copied as a single line feed.
    drag(boundary(0, 6), boundary(1, 6));
    QVERIFY(view().hasSelection());
    QCOMPARE(view().selectedText(), QStringLiteral("world\nsecond"));
    QTest::keyClick(&view(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("world\nsecond"));
    QCOMPARE(sent.count(), 0);
    // Dragged backwards: the same text.
    drag(boundary(1, 6), boundary(0, 6));
    QCOMPARE(view().selectedText(), QStringLiteral("world\nsecond"));
    // A click without dragging drops the selection; Copy then leaves the clipboard alone.
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, cell(2, 1));
    QVERIFY(!view().hasSelection());
    view().copy();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("world\nsecond"));
  }

  void doubleClickSelectsAWordAndSelectAllEverything() {
    view().feed("value = 42;\r\nnext\r\n");
    // Column 9 is the 2 of "42;". A word reaches to the next blank on either side, so the
    // semicolon belongs to it.
    QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, cell(0, 9));
    QCOMPARE(view().selectedText(), QStringLiteral("42;"));
    view().selectAll();
    // The empty line on which the cursor stands after the last line feed adds nothing to the text.
    QCOMPARE(view().selectedText(), QStringLiteral("value = 42;\nnext"));
  }

  void selectionStaysOnItsTextWhileOutputScrolls() {
    view().feed("keep me\r\n");
    drag(boundary(0, 0), boundary(0, 4));
    QCOMPARE(view().selectedText(), QStringLiteral("keep"));
    // With the cursor's line there are now 22 lines, so 12 have left the 10-row screen. That is
    // within the 50 lines of scroll-back: the selected text has scrolled off but still exists.
    for (int i = 0; i < 20; ++i) view().feed("more output\r\n");
    QCOMPARE(view().selectedText(), QStringLiteral("keep"));
  }

  void viewFollowsOutputUnlessScrolledBack() {
    for (int i = 0; i < 30; ++i) view().feed("line " + QByteArray::number(i) + "\r\n");
    QScrollBar* bar = view().verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    // The last visible row, topLine() + visibleRows() - 1, has to show the same text as the
    // cursor's line.
    QCOMPARE(view().screen().lineText(view().topLine() + view().visibleRows() - 1),
             view().screen().lineText(view().screen().cursor().line));
    // The user scrolls back: new output leaves the lines shown where they are.
    QTest::keyClick(&view(), Qt::Key_PageUp);
    // Keys are not being sent in this test, so plain Page Up scrolled the view.
    QVERIFY(bar->value() < bar->maximum());
    const QString shown = view().screen().lineText(view().topLine());
    // Five more lines bring the total to 36, of which 26 are off the screen. The scroll-back is
    // not full, so the line being compared cannot have been dropped.
    for (int i = 0; i < 5; ++i) view().feed("later\r\n");
    QCOMPARE(view().screen().lineText(view().topLine()), shown);
    // Back at the bottom it follows again.
    bar->setValue(bar->maximum());
    view().feed("newest");
    QCOMPARE(bar->value(), bar->maximum());
  }

  void clearEmptiesScreenScrollBackAndSelection() {
    for (int i = 0; i < 30; ++i) view().feed("x\r\n");
    // Gives clear() a selection to remove, one that covers the scroll-back too.
    view().selectAll();
    view().clear();
    QVERIFY(!view().hasSelection());
    QCOMPARE(view().toPlainText(), QString());
    QCOMPARE(view().screen().scrollBackLines(), 0);
    QCOMPARE(view().verticalScrollBar()->maximum(), 0);
  }

  void coloursReachThePixels() {
    // Red background, reverse video, and a selected stretch of plain text.
    view().feed("\x1b[41m   \x1b[0m\x1b[7m   \x1b[0m   plain");
    // Columns 0 to 2 are red, 3 to 5 reversed, and 6 to 8 the blanks selected here; "plain" starts
    // at 9. Only blanks are sampled below, so no letter's strokes can cover the pixel in a cell's
    // middle.
    drag(boundary(0, 6), boundary(0, 9));
    const QImage image = view().viewport()->grab().toImage();
    auto at = [&](int column) { return image.pixelColor(cell(0, column)); };
    // Wide limits: the test asks for a red, not for one exact shade.
    QVERIFY(at(1).red() > 150 && at(1).green() < 100 && at(1).blue() < 100);
    QCOMPARE(at(4), QColor(Qt::black));  // reverse: the text colour fills the cell
    QCOMPARE(at(7), view().palette().color(QPalette::Active, QPalette::Highlight));
    // Column 20 lies behind the end of the text, which stops at column 13, and shows the view's
    // own background.
    QCOMPARE(at(20), QColor(Qt::white));
  }

  void sizeHintHoldsTheWholeScreen() {
    // The terminal window's 45 rows of 80 columns fit its view without scrolling.
    TerminalView terminal(45, 80, 500);
    terminal.resize(terminal.sizeHint());
    terminal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&terminal, kWaitMs));
    // More rows than 45 are accepted, as a window may turn out taller than asked for.
    QVERIFY(terminal.visibleRows() >= 45);
    QCOMPARE(terminal.horizontalScrollBar()->maximum(), 0);
  }
};

// The macro supplies main() with the application object the widgets need. The moc output is
// included after it because a Q_OBJECT class defined in a .cpp file has to be visible to that
// generated code.
QTEST_MAIN(TerminalViewTest)
#include "terminal_view_test.moc"
