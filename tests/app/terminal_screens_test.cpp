// The terminal window and the main window's output terminal as terminal screens, on the real
// main window with the link against the module simulator: what a program prints (progress
// lines rewritten in place, a cleared screen, backspaces, colours, more lines than screen and
// scroll-back hold), keys typed going to the port, and Clear and Copy from their menus.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTabWidget>
#include <atomic>
#include <thread>
#include <vector>

#include "flood_writer.hpp"
#include "link_window_fixture.hpp"
#include "main_form_shell.hpp"
#include "pty_pair.hpp"
#include "shell_commands.hpp"
#include "terminal_form.hpp"
#include "terminal_view.hpp"

using namespace tarn::sim;
using namespace linktest;
using tarn::terminal::TerminalView;

// Counts the events of one type that reach an object.
class EventCounter : public QObject {
 public:
  EventCounter(QObject* target, QEvent::Type type, int* count)
      : target_(target), type_(type), count_(count) {
    target_->installEventFilter(this);
  }
  ~EventCounter() override { target_->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) ++*count_;
    return false;
  }

 private:
  QObject* target_;
  QEvent::Type type_;
  int* count_;
};

class TerminalScreensTest : public LinkWindowTest {
  Q_OBJECT

  // A right click on the terminal opens its menu; the entry `caption` is clicked there.
  void chooseFromMenu(TerminalView* view, QPoint at, const QString& caption) {
    bool clicked = false;
    when([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
         [&] {
           auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
           for (QAction* a : menu->actions()) {
             if (a->text() != caption) continue;
             QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
             clicked = true;
             return;
           }
           menu->close();
         },
         5000);
    // What a right click on the terminal sends.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    QTRY_VERIFY2(clicked, qPrintable(caption));
  }
  QPoint cellAt(TerminalView* view, int row, int column) {
    return {column * view->cellWidth() + 1, row * view->lineHeight() + view->lineHeight() / 2};
  }
  void dragOver(TerminalView* view, QPoint from, QPoint to) {
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
  }
  TTerminalForm* openTerminal(const PtyPair& far_end) {
    TTerminalForm* t = link().terminal_form;
    t->show();
    link().OpenTerminalPort(far_end.path, 115200);
    [&] { QVERIFY(link().worker().WaitIdle(kWaitMs)); }();
    return t;
  }

 private slots:
  void init() {
    initLink();
    QApplication::clipboard()->clear();
  }
  void cleanup() { cleanupLink(); }

  void terminalWindowRewritesAProgressLineAndClearsItsScreen() {
    start(Module(0x0201, 1));
    PtyPair program;
    QVERIFY(program.master >= 0);
    TTerminalForm* t = openTerminal(program);
    QVERIFY(t->port().isOpen());
    TerminalView* screen = t->AdTerminal1;
    QCOMPARE(screen->screen().rows(), TTerminalForm::kRows);
    QCOMPARE(screen->screen().scrollBackLimit(), TTerminalForm::kScrollBack);

    QVERIFY(program.write("Copying\r\n"));
    for (int percent = 10; percent <= 100; percent += 10) {
      QVERIFY(
          program.write(QByteArray("\r") + QByteArray::number(percent).rightJustified(3) + "%"));
      QTest::qWait(5);  // separate blocks, as a program prints them
    }
    QVERIFY(program.write("\r\n\x1b[32mdone\x1b[0m, err\b\b\bno errors\r\n"));
    QTRY_COMPARE(screen->toPlainText(), QStringLiteral("Copying\n100%\ndone, no errors"));
    QVERIFY(!screen->screen().row(2)[0].default_fg);  // "done" in colour

    QVERIFY(program.write("\x1b[2J\x1b[Hmenu\r\n1) start"));
    QTRY_COMPARE(screen->toPlainText(), QStringLiteral("menu\n1) start"));
  }

  void terminalWindowSendsTypedKeysToThePort() {
    start(Module(0x0201, 1));
    PtyPair program;
    TTerminalForm* t = openTerminal(program);
    QVERIFY(t->port().isOpen());
    QTest::mouseClick(t->AdTerminal1->viewport(), Qt::LeftButton);
    QTest::keyClicks(t->AdTerminal1, "run 5");
    QTest::keyClick(t->AdTerminal1, Qt::Key_Backspace);
    // Cursor, editing and function keys as a VT100 sends them; Ctrl+C without a selection is
    // the interrupt character.
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Left, Qt::Key_Home, Qt::Key_Delete, Qt::Key_F1})
      QTest::keyClick(t->AdTerminal1, key);
    QTest::keyClick(t->AdTerminal1, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(t->AdTerminal1, Qt::Key_Return);
    QByteArray sent;
    QTRY_VERIFY((sent += program.read()).endsWith('\r'));
    QCOMPARE(sent, QByteArray("run 5\b\x1b[A\x1b[D\x1b[H\x1b[3~\x1bOP\x03\r"));
    // The Send button still goes out through the same port.
    t->Edit1->setText(QStringLiteral("x"));
    QTest::mouseClick(t->LMDButton1, Qt::LeftButton);
    sent.clear();
    QTRY_VERIFY(!(sent += program.read()).isEmpty());
    QCOMPARE(sent, QByteArray("x"));
  }

  void terminalWindowKeepsFortyFiveRowsAndFiveHundredOfScrollBack() {
    start(Module(0x0201, 1));
    PtyPair program;
    TTerminalForm* t = openTerminal(program);
    QByteArray lines;
    for (int i = 0; i < 600; ++i) lines += "line " + QByteArray::number(i) + "\r\n";
    QVERIFY(program.write(lines));
    const tarn::terminal::TerminalScreen& s = t->AdTerminal1->screen();
    QTRY_COMPARE(s.lineText(s.lineCount() - 2), QStringLiteral("line 599"));
    QCOMPARE(s.lineCount(), TTerminalForm::kRows + TTerminalForm::kScrollBack);
    QCOMPARE(s.lineText(0), QStringLiteral("line 56"));
    QCOMPARE(t->AdTerminal1->verticalScrollBar()->value(),
             t->AdTerminal1->verticalScrollBar()->maximum());
  }

  void terminalWindowCopiesAndClearsFromItsMenu() {
    start(Module(0x0201, 1));
    PtyPair program;
    TTerminalForm* t = openTerminal(program);
    TerminalView* screen = t->AdTerminal1;
    QByteArray lines;
    for (int i = 0; i < 60; ++i) lines += "row " + QByteArray::number(i) + "\r\n";
    QVERIFY(program.write(lines + "last"));
    QTRY_VERIFY(screen->toPlainText().endsWith(QStringLiteral("last")));
    // Without a selection: screen and scroll-back.
    chooseFromMenu(screen, cellAt(screen, 0, 0), QStringLiteral("Copy to Clipboard"));
    const QString all = QApplication::clipboard()->text();
    QVERIFY(all.startsWith(QStringLiteral("row 0\nrow 1\n")));
    QVERIFY(all.endsWith(QStringLiteral("row 59\nlast")));
    // With a selection made by the mouse: only that.
    screen->verticalScrollBar()->setValue(0);
    dragOver(screen, cellAt(screen, 1, 0), cellAt(screen, 2, 3));
    chooseFromMenu(screen, cellAt(screen, 1, 1), QStringLiteral("Copy to Clipboard"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("row 1\nrow"));
    chooseFromMenu(screen, cellAt(screen, 0, 0), QStringLiteral("Clear"));
    QCOMPARE(screen->toPlainText(), QString());
    QCOMPARE(screen->screen().scrollBackLines(), 0);
    // Output after Clear starts at the top.
    QVERIFY(program.write("again"));
    QTRY_COMPARE(screen->screen().lineText(0), QStringLiteral("again"));
  }

  // The last line with text, as a line number of a flood.
  static int lastNumberShown(const TerminalView* view) {
    return LineNumber(view->toPlainText().section(QLatin1Char('\n'), -1));
  }
  // Scroll-back and screen hold the newest lines of a flood, one after the other.
  static void verifyNewestLinesInOrder(const TerminalView* view, int last, int scroll_back) {
    const tarn::terminal::TerminalScreen& s = view->screen();
    QCOMPARE(s.scrollBackLines(), scroll_back);
    int expected = LineNumber(s.lineText(0));
    QVERIFY(expected > 0);
    for (int line = 0; line < s.lineCount() && expected <= last; ++line, ++expected)
      QCOMPARE(LineNumber(s.lineText(line)), expected);
    QCOMPARE(expected, last + 1);
  }

  // The module ends its lines with CR LF, LF alone and CR alone: the Output page shows each
  // line once, CR LF being one line break as in the terminal window.
  void outputTerminalShowsCrLfAsOneLineBreak() {
    start(Module(0x0201));
    TerminalView* out = form_->AdTerminal1;
    const QString before = out->toPlainText();
    pty_->Inject("A1\r\nB2\nC3\rD4\r\nE5\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(out->toPlainText().contains(QStringLiteral("E5")), 15000);
    QCOMPARE(out->toPlainText().mid(before.size()).trimmed(), QStringLiteral("A1\nB2\nC3\nD4\nE5"));
  }

  // A module printing as fast as it can: the output terminal keeps its scroll-back, shows the
  // newest line shortly after the flood ends, and loses no line of what it keeps.
  void outputTerminalKeepsUpWithAFlood() {
    start(Module(0x0201));
    TerminalView* out = form_->AdTerminal1;
    int last = 0;
    {
      FloodWriter module([this](QByteArrayView b) { pty_->Inject(b.toByteArray().toStdString()); },
                         NumberedLines(3 * 1024 * 1024, "\r", &last));
      QTRY_VERIFY_WITH_TIMEOUT(module.done(), 60000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(lastNumberShown(out), last, kWaitMs);
    verifyNewestLinesInOrder(out, last, 500);
  }

  // The same for the terminal window, which also draws no more often than the screen shows.
  void terminalWindowKeepsUpWithAFloodAndDrawsAtTheScreensRate() {
    start(Module(0x0201, 1));
    PtyPair program;
    TTerminalForm* t = openTerminal(program);
    QVERIFY(t->port().isOpen());
    int paints = 0;
    EventCounter counter(t->AdTerminal1->viewport(), QEvent::Paint, &paints);
    QElapsedTimer clock;
    clock.start();
    int last = 0;
    {
      FloodWriter far_end([&](QByteArrayView b) { WriteAllTo(program.master, b); },
                          NumberedLines(3 * 1024 * 1024, "\r\n", &last));
      QTRY_VERIFY_WITH_TIMEOUT(far_end.done(), 60000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(lastNumberShown(t->AdTerminal1), last, kWaitMs);
    const qint64 frames = clock.elapsed() * 120 / 1000;  // even on a fast screen
    QVERIFY2(paints <= frames + 5, qPrintable(QStringLiteral("%1 paints").arg(paints)));
    verifyNewestLinesInOrder(t->AdTerminal1, last, TTerminalForm::kScrollBack);
  }

  // A program prints a burst and waits (a prompt, no line end): every byte of it shows without
  // anything more arriving, for bursts of many sizes (within one read and across the port's
  // read-ahead and the pseudo-terminal's buffers), written while the machine is busy.
  void terminalWindowShowsEveryBurstWithoutFurtherInput() {
    start(Module(0x0201, 1));
    PtyPair program;
    TTerminalForm* t = openTerminal(program);
    QVERIFY(t->port().isOpen());
    TerminalView* view = t->AdTerminal1;
    // Busy threads beside the window's and the writer's.
    std::atomic<bool> busy{true};
    std::vector<std::thread> load;
    for (int i = 0; i < 4; ++i)
      load.emplace_back([&busy] {
        while (busy.load(std::memory_order_relaxed)) {}
      });
    auto stop_load = qScopeGuard([&] {
      busy = false;
      for (std::thread& th : load) th.join();
    });
    // Lines of 79 characters and their line end fill one row each; the prompt follows.
    const int kLineCounts[] = {0, 1, 2, 51, 52, 204, 205, 409, 410, 819, 820, 1000};
    int burst = 0;
    for (int lines : kLineCounts) {
      for (int tail : {1, 7, 40}) {
        ++burst;
        QByteArray text;
        for (int i = 0; i < lines; ++i)
          text += QByteArray::number(burst).leftJustified(6, '.') +
                  QByteArray::number(i).rightJustified(73, '-') + "\n";
        const QByteArray prompt = ("b" + QByteArray::number(burst) + ">").leftJustified(tail, '_');
        text += prompt;
        view->clear();
        const quint64 scrolled = view->screen().linesScrolledOff();
        std::thread writer([&] { WriteAllTo(program.master, text); });
        // Nothing is written after the burst: the prompt must show by itself.
        const bool shown = QTest::qWaitFor(
            [&] { return view->toPlainText().endsWith(QString::fromLatin1(prompt)); }, kWaitMs);
        writer.join();
        QVERIFY2(shown, qPrintable(QStringLiteral("burst of %1 lines and a prompt of %2: %3")
                                       .arg(lines)
                                       .arg(tail)
                                       .arg(view->toPlainText().right(200))));
        const tarn::terminal::TerminalPos cursor = view->screen().cursor();
        const quint64 rows = view->screen().linesScrolledOff() - scrolled +
                             quint64(cursor.line - view->screen().scrollBackLines());
        QCOMPARE(rows, quint64(lines));
        QCOMPARE(cursor.column, int(prompt.size()));
        // The last whole line is there as written.
        if (lines > 0)
          QVERIFY(view->toPlainText().contains(
              QString::fromLatin1(text.mid(text.size() - prompt.size() - 80, 79))));
      }
    }
    QVERIFY(t->port().isOpen());
    QVERIFY(boxTexts().isEmpty());
  }

  // Another reader on the same line (a second program that opened the device) takes some of
  // the bytes the terminal was told of: its read finds nothing, which the port reports as a
  // read error. The line is still there: the terminal keeps its port, reports no loss and
  // shows what comes once the other reader is gone.
  void terminalWindowKeepsItsPortWhenAReadFindsNothing() {
    start(Module(0x0201, 1));
    PtyPair program;
    const int other =
        ::open(program.path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(other >= 0);
    auto close_other = qScopeGuard([other] { ::close(other); });
    TTerminalForm* t = openTerminal(program);
    QVERIFY(t->port().isOpen());
    std::atomic<bool> reading{true};
    std::atomic<int> taken{0};
    std::thread thief([&] {
      char buf[64];
      while (reading) {
        pollfd p{other, POLLIN, 0};
        if (::poll(&p, 1, 5) > 0 && ::read(other, buf, sizeof buf) > 0) ++taken;
      }
    });
    for (int i = 0; i < 1000 && t->port().isOpen(); ++i) {
      QVERIFY(program.write("x"));
      QTest::qWait(2);
    }
    reading = false;
    thief.join();
    QVERIFY2(taken > 0, "the other reader took nothing");
    QVERIFY2(t->port().isOpen(), qPrintable(boxTexts().join(QLatin1Char('|'))));
    QVERIFY(boxTexts().isEmpty());
    QVERIFY(program.write("\r\nready> "));
    QTRY_VERIFY(t->AdTerminal1->toPlainText().endsWith(QStringLiteral("ready>")));
  }

  void outputTerminalTakesItsRowsFromThePanel() {
    start(Module(0x0201));
    TerminalView* out = form_->AdTerminal1;
    auto* shell = form_->findChild<MainShellCommands*>();
    form_->BottomPages->setCurrentIndex(form_->BottomPages->indexOf(out->parentWidget()));
    for (int height : {40, 59, 85, 300}) {
      out->resize(400, height);  // a visible widget hears of its new size at once
      QCOMPARE(shell->terminalRows(), TerminalRows(height));
      QCOMPARE(out->screen().rows(), std::max(TerminalRows(height), 1));
    }
    // And the height the main window's layout gives it.
    QCoreApplication::processEvents();
    QCOMPARE(out->screen().rows(), std::max(TerminalRows(out->height()), 1));
  }

  void outputTerminalShowsModuleOutputAsAScreen() {
    start(Module(0x0201));
    TerminalView* out = form_->AdTerminal1;
    form_->BottomPages->setCurrentIndex(form_->BottomPages->indexOf(out->parentWidget()));
    // The module's CR ends a line here (it becomes CR LF on the way); the rest is the screen's.
    pty_->Inject("\x1b[2J\x1b[Hstatus: ok\b\b\bOK!\r");
    pty_->Inject("\x1b[31mALARM\x1b[0m\r");
    QTRY_COMPARE(out->toPlainText(), QStringLiteral("status:OK!\nALARM"));
    QVERIFY(!out->screen().row(1)[0].default_fg);
    // Copy takes the mouse's selection, Clear empties the terminal: from its menu.
    dragOver(out, cellAt(out, 0, 7), cellAt(out, 0, 10));
    chooseFromMenu(out, cellAt(out, 0, 8), QStringLiteral("Copy to Clipboard"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("OK!"));
    chooseFromMenu(out, cellAt(out, 0, 0), QStringLiteral("Clear"));
    QCOMPARE(out->toPlainText(), QString());
  }
};

QTEST_MAIN(TerminalScreensTest)
#include "terminal_screens_test.moc"
