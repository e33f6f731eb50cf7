// Memory of the environment while a module floods its line, on the real main window with the
// link against the module simulator: the output terminal (module output through the link) and
// the terminal window (its own port). The module writes numbered lines as fast as the line
// takes them for TARN_FLOOD_SECONDS seconds each (default 60); the resident set is printed
// every ten seconds, then how long after the flood the newest line is shown.
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include "flood_writer.hpp"
#include "link_window_fixture.hpp"
#include "pty_pair.hpp"
#include "terminal_form.hpp"
#include "terminal_view.hpp"

using namespace tarn::sim;
using namespace linktest;
using tarn::terminal::TerminalView;

namespace {

// The process's resident set in KB (VmRSS).
qint64 ResidentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  return -1;
}

int FloodSeconds() {
  const int s = qEnvironmentVariableIntValue("TARN_FLOOD_SECONDS");
  return s > 0 ? s : 60;
}

}  // namespace

class TerminalFloodBench : public LinkWindowTest {
  Q_OBJECT

  // Runs `write` with the same block of numbered lines over and over for the flood's time,
  // printing the resident set, then waits for `view` to show the block's last line.
  void flood(const char* what, const std::function<void(QByteArrayView)>& write,
             const char* line_end, TerminalView* view) {
    int last = 0;
    const QByteArray block = NumberedLines(1024 * 1024, line_end, &last);
    QCoreApplication::processEvents();
    const qint64 before = ResidentKb();
    qint64 peak = before;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<qint64> carried{0};
    std::thread module([&] {
      while (!stop) {
        write(block);
        carried += block.size();
      }
      finished = true;
    });
    QElapsedTimer clock;
    clock.start();
    const qint64 seconds = FloodSeconds();
    for (qint64 next = 10; clock.elapsed() < seconds * 1000;) {
      QTest::qWait(200);
      peak = std::max(peak, ResidentKb());
      if (clock.elapsed() >= next * 1000 || clock.elapsed() >= seconds * 1000) {
        qInfo("BENCH %s: %3llds %7.1f MB carried, resident %lld KB", what, clock.elapsed() / 1000,
              carried / 1048576.0, ResidentKb());
        next += 10;
      }
    }
    stop = true;
    while (!finished) QTest::qWait(10);  // the block being written goes out meanwhile
    module.join();
    const qint64 flood_ms = clock.elapsed();
    QElapsedTimer catch_up;
    catch_up.start();
    QTRY_VERIFY_WITH_TIMEOUT(LineNumber(view->toPlainText().section(QLatin1Char('\n'), -1)) == last,
                             60000);
    QCOMPARE(view->screen().scrollBackLines(), view->screen().scrollBackLimit());
    qInfo(
        "BENCH %s: %.1f MB in %.1f s (%.0f KB/s); resident before %lld KB, peak %lld KB, "
        "after %lld KB (+%lld KB); newest line shown %lld ms after the flood",
        what, carried / 1048576.0, flood_ms / 1000.0, carried / 1024.0 / (flood_ms / 1000.0),
        before, peak, ResidentKb(), ResidentKb() - before, catch_up.elapsed());
  }

 private slots:
  void init() { initLink(); }
  void cleanup() { cleanupLink(); }

  void outputTerminalUnderAFlood() {
    start(Module(0x0201));
    flood(
        "output terminal",
        [this](QByteArrayView b) { pty_->Inject(b.toByteArray().toStdString()); }, "\r",
        form_->AdTerminal1);
  }

  void terminalWindowUnderAFlood() {
    start(Module(0x0201, 1));
    PtyPair program;
    TTerminalForm* t = link().terminal_form;
    t->show();
    link().OpenTerminalPort(program.path, 115200);
    QVERIFY(link().worker().WaitIdle(kWaitMs));
    QVERIFY(t->port().isOpen());
    flood(
        "terminal window", [&](QByteArrayView b) { WriteAllTo(program.master, b); }, "\r\n",
        t->AdTerminal1);
  }
};

QTEST_MAIN(TerminalFloodBench)
#include "terminal_flood_bench.moc"
