// The variable window at a stop with 200 watches, over the link worker and the simulator's
// pseudo-terminal paced at 115200 baud: the window thread must keep running (a 10 ms timer on
// it never waits more than 50 ms) while the values come in. Prints the time from the stop to
// the last value and the number of memory reads ("RR") the module answered.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <string>

#include "compiled_program.hpp"
#include "debugger_core.hpp"
#include "link_worker.hpp"
#include "memory_settings_store.hpp"
#include "recording_env.hpp"
#include "recording_ui.hpp"
#include "sim_transports.hpp"
#include "variable_window.hpp"
#include "worker_debug_port.hpp"

using namespace tarn::debug;

namespace {

constexpr int kWatches = 200;
constexpr int kBaud = 115200;
constexpr qint64 kLongestStallMs = 50;

// 200 word globals and a main of one line (line 0-based kStopLine) to stop at.
std::string WatchProgram() {
  std::string s;
  for (int i = 0; i < kWatches; ++i) s += "int g" + std::to_string(i) + ";\n";
  s += "void main(void)\n{\n    g0 = 1;\n}\n";
  return s;
}
constexpr int kStopLine = kWatches + 2;

}  // namespace

class WatchBench : public QObject {
  Q_OBJECT

 private slots:
  void twoHundredWatchesAtAStop() {
    const testing::CompiledProgram program =
        testing::CompileProgram(false, WatchProgram(), "watch_bench");
    tarn::sim::ModuleConfig cfg;
    cfg.mode = 1;
    cfg.global_base = 0x1000;
    tarn::sim::ModuleSim module(cfg);
    for (int i = 0; i < 2 * kWatches; ++i)
      module.SetRam(static_cast<uint16_t>(0x1000 - 2 * kWatches + i), static_cast<uint8_t>(i));
    tarn::sim::PtyModule pty(module);
    QVERIFY(pty.ok());
    pty.SetPaced(true);

    tarn::sim::RecordingUi ui;
    tarn::link::MemorySettingsStore settings;
    tarn::link::LinkWorker worker(ui, settings);
    WorkerDebugPort port(worker);
    testing::RecordingEnv env;
    DebuggerCore core(env, port, Language::English);
    VariableWindow window(core.watches(), core.state(), Language::English);
    window.resize(400, 600);
    window.show();

    // The stop is taken when the status line has been handled (the core's slot runs first).
    QElapsedTimer clock;
    clock.start();
    qint64 stop_at = -1;
    QObject::connect(&worker, &tarn::link::LinkWorker::moduleOutput, &window,
                     [&](const QByteArray& b) {
                       core.run().HandleModuleOutput(std::string_view(b.constData(), b.size()));
                       if (stop_at < 0 && core.state().halted) stop_at = clock.elapsed();
                     });
    worker.Start();
    worker.ChooseTypedPort(pty.path());
    QVERIFY(worker.WaitIdle(kWaitMs));
    QCOMPARE(worker.snapshot().baud, kBaud);
    core.SymbolsLoaded(program.sym_path);
    QVERIFY(core.state().symbols().debug_info());

    WatchList& watches = core.watches();
    for (int i = 0; i < kWatches; ++i) watches.SetName(watches.Append(), "g" + std::to_string(i));
    const std::string path = core.state().symbols().src_name(0);
    QVERIFY(core.state().ToggleBreakpoint(path, kStopLine));
    tarn::sim::ProgramScript script;
    tarn::sim::ScriptStep step;
    step.address = core.state().symbols().LineToAddress(0, kStopLine).value_or(0);
    step.frame = 0x3F0;
    step.depth = 1;
    script.steps.push_back(step);
    module.SetScript(script);

    // The window thread's pulse: the longest gap between two ticks of a 10 ms timer.
    qint64 last_tick = clock.elapsed();
    qint64 longest_gap = 0;
    QTimer pulse;
    pulse.setInterval(10);
    QObject::connect(&pulse, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      longest_gap = std::max(longest_gap, now - last_tick);
      last_tick = now;
    });

    qint64 last_value_at = -1;
    QEventLoop loop;
    auto all_valid = [&] {
      for (const WatchEntry& e : watches.entries())
        if (!e.valid) return false;
      return true;
    };
    QObject::connect(window.watchModel(), &QAbstractItemModel::dataChanged, &loop, [&] {
      if (last_value_at < 0 && stop_at >= 0 && all_valid()) {
        last_value_at = clock.elapsed();
        loop.quit();
      }
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);

    // The window's first paint (fonts, layout) is done before the measurement starts.
    QVERIFY(QTest::qWaitForWindowExposed(&window, kWaitMs));
    QTest::qWait(50);
    pulse.start();
    last_tick = clock.elapsed();
    core.run().Debug();
    loop.exec();
    pulse.stop();

    QVERIFY2(stop_at >= 0, "the program did not stop");
    QVERIFY2(last_value_at >= 0, "not every watch got its value");
    int reads = 0;
    for (const std::string& c : module.Commands()) reads += c.rfind("RR ", 0) == 0;
    std::printf(
        "%d watches at a stop over the pty paced at %d baud: last value %lld ms after the stop, "
        "%d \"RR\" exchanges, longest window-thread gap %lld ms\n",
        kWatches, kBaud, static_cast<long long>(last_value_at - stop_at), reads,
        static_cast<long long>(longest_gap));
    std::fflush(stdout);
    // Every value is the module's.
    for (int i = 0; i < kWatches; ++i) {
      const WatchEntry& e = watches.entries()[static_cast<size_t>(i)];
      QCOMPARE(e.address, static_cast<uint16_t>(0x1000 - e.variable.address));
    }
    QVERIFY2(longest_gap <= kLongestStallMs,
             qPrintable(QString("the window thread stalled %1 ms").arg(longest_gap)));
  }
};

QTEST_MAIN(WatchBench)
#include "watch_bench.moc"
