// The debugger over the link worker's thread and the simulator's pseudo-terminal, once for the
// TarnC and once for the TarnBasic test program: breakpoints, watches of a global and a local,
// a written value read back, step over, run on, the stop request, the end of the program and a
// runtime error. The window thread only ever waits here in the test's own loop.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "compiled_program.hpp"
#include "condition_wait.hpp"
#include "debugger_core.hpp"
#include "link_worker.hpp"
#include "memory_settings_store.hpp"
#include "recording_env.hpp"
#include "recording_ui.hpp"
#include "sim_transports.hpp"
#include "worker_debug_port.hpp"

namespace tarn::debug {
namespace {

bool WaitFor(const std::function<bool()>& cond, int ms = tarn::test::kWaitMs) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

// The places of one dialect's test program the run goes through.
struct Dialect {
  bool basic;
  int main_first, loop, call, after, end;  // main's lines
  std::vector<int> callee;                 // the called function's lines
  const char* local;                       // main's loop variable as a watch name
  uint16_t local_offset;                   // its frame offset
};

const Dialect kDialects[] = {
    {false, 16, 19, 20, 21, 22, {7, 11, 12, 13, 14}, "main:i", 8},
    {true, 9, 11, 12, 14, 14, {3, 5, 6, 7}, "main:i", 6},
};

constexpr uint32_t kFrame = 0x3F0;
constexpr uint32_t kCalleeFrame = 0x3E0;

class DebugOverWorker : public ::testing::TestWithParam<int> {
 protected:
  DebugOverWorker()
      : dialect_(kDialects[GetParam()]),
        program_(testing::CompileTestProgram(dialect_.basic, true,
                                             dialect_.basic ? "worker_tbas" : "worker_tc")),
        module_(Interpreter()),
        pty_(module_),
        worker_(ui_, settings_),
        port_(worker_),
        core_(env_, port_, Language::English) {
    QObject::connect(&worker_, &link::LinkWorker::moduleOutput, [this](const QByteArray& b) {
      core_.run().HandleModuleOutput(std::string_view(b.constData(), b.size()));
    });
    worker_.Start();
    worker_.ChooseTypedPort(pty_.path());
    EXPECT_TRUE(worker_.WaitIdle(tarn::test::kWaitMs));
    core_.SymbolsLoaded(program_.sym_path);
  }
  static sim::ModuleConfig Interpreter() {
    sim::ModuleConfig c;
    c.mode = 1;
    return c;
  }
  // main's first line, two calls of the function (a step of its body may spin), then the rest.
  sim::ProgramScript Script(const std::string& end, bool spin_at_end = false) {
    const SymbolData& s = core_.state().symbols();
    sim::ProgramScript script;
    auto step = [&](int line, uint32_t frame, int depth, bool spin = false) {
      std::optional<uint32_t> a = s.LineToAddress(0, line);
      EXPECT_TRUE(a) << "line " << line;
      script.steps.push_back({a.value_or(0), frame, depth, {}, {}, spin});
    };
    step(dialect_.main_first, kFrame, 1);
    for (int call = 0; call < 2; ++call) {
      step(dialect_.loop, kFrame, 1);
      step(dialect_.call, kFrame, 1);
      for (int line : dialect_.callee) step(line, kCalleeFrame, 2);
    }
    step(dialect_.after, kFrame, 1);
    if (dialect_.end != dialect_.after)
      step(dialect_.end, kFrame, 1, spin_at_end);
    else
      script.steps.back().spin = spin_at_end;
    script.end = end + "\r";
    return script;
  }
  bool HaltedAt(int line) {
    return WaitFor([&] {
      const DebugState& s = core_.state();
      return s.debug_mode && s.halted && s.break_line == line && env_.mark_line == line;
    });
  }
  const WatchEntry* Watch(int id) { return core_.watches().Find(id); }

  Dialect dialect_;
  testing::CompiledProgram program_;
  sim::ModuleSim module_;
  sim::PtyModule pty_;
  sim::RecordingUi ui_;
  link::MemorySettingsStore settings_;
  link::LinkWorker worker_;
  testing::RecordingEnv env_;
  WorkerDebugPort port_;
  DebuggerCore core_;
};

TEST_P(DebugOverWorker, BreakpointsWatchesStepsStopAndEnd) {
  const std::string path = core_.state().symbols().src_name(0);
  module_.SetScript(Script("#!STOPM0000000A", true));
  module_.SetRam(0x100 - 2, 3);  // count
  module_.SetRam(0x100 - 1, 0);
  module_.SetRam(kFrame + dialect_.local_offset, 1);
  module_.SetRam(kFrame + dialect_.local_offset + 1, 0);
  ASSERT_TRUE(core_.state().ToggleBreakpoint(path, dialect_.call));
  ASSERT_TRUE(core_.state().ToggleBreakpoint(path, dialect_.after));
  WatchList& watches = core_.watches();
  int global = watches.Append();
  watches.SetName(global, "count");
  int local = watches.Append();
  watches.SetName(local, dialect_.local);
  ASSERT_TRUE(WaitFor([&] { return port_.IsSerialLinkOpen(); }));

  RunControl& run = core_.run();
  ASSERT_TRUE(run.CanDebug(true));
  run.Debug();
  ASSERT_TRUE(HaltedAt(dialect_.call));
  EXPECT_TRUE(env_.editors_read_only);
  // The global lies below the global base, the local above the frame.
  ASSERT_TRUE(WaitFor([&] { return Watch(global)->valid && Watch(local)->valid; }));
  EXPECT_EQ(Watch(global)->value_text, "3 (0x3)");
  EXPECT_EQ(Watch(global)->address, 0x100 - 2);
  EXPECT_EQ(Watch(local)->value_text, "1 (0x1)");
  EXPECT_EQ(Watch(local)->address, kFrame + dialect_.local_offset);
  // A written value goes to the module and is read back.
  ASSERT_TRUE(watches.WriteWatchValue(global, "0x2A"));
  ASSERT_TRUE(WaitFor([&] { return Watch(global)->value_text == "42 (0x2a)"; }));
  EXPECT_EQ(module_.ram(0x100 - 2), 0x2A);

  // Step over the call: back at the loop line of main.
  ASSERT_TRUE(WaitFor([&] { return run.CanStep(true); }));
  run.Step(3, true);
  ASSERT_TRUE(HaltedAt(dialect_.loop));
  // Run: the second call's breakpoint, then the second breakpoint.
  run.RunDebug(1);
  ASSERT_TRUE(HaltedAt(dialect_.call));
  run.RunDebug(1);
  ASSERT_TRUE(HaltedAt(dialect_.after));
  // The program spins at its last step until the stop request halts it.
  run.RunDebug(1);
  if (dialect_.end != dialect_.after) {
    ASSERT_TRUE(WaitFor([&] { return module_.run_state() == "running" && !run.run_pending(); }));
    EXPECT_TRUE(run.CanStopProgram(true));
    run.StopProgram();
    ASSERT_TRUE(HaltedAt(dialect_.end));
    run.RunDebug(1);
  }
  // The end leaves debug mode with the run time in the terminal.
  ASSERT_TRUE(WaitFor([&] { return !core_.state().debug_mode; }));
  EXPECT_NE(env_.terminal.find("Interpreter stopped\r\nTime 100ms"), std::string::npos);
  EXPECT_FALSE(env_.editors_read_only);
  EXPECT_EQ(Watch(global)->value_text, "not in Debug Mode");
}

TEST_P(DebugOverWorker, RuntimeErrorMarksTheNearestEarlierLine) {
  const SymbolData& s = core_.state().symbols();
  const uint32_t at = *s.LineToAddress(0, dialect_.after);
  module_.SetScript(Script(link::FormatText("#!ERR2,1,%X", at)));
  core_.run().Debug();
  ASSERT_TRUE(HaltedAt(dialect_.main_first));
  core_.run().RunDebug(1);
  ASSERT_TRUE(WaitFor([&] { return !core_.state().debug_mode && env_.mark_kind == 1; }));
  EXPECT_EQ(env_.error_path, s.src_name(0));
  std::optional<SourceLine> expected = s.AddressToNearestLine(at);
  ASSERT_TRUE(expected);
  EXPECT_EQ(env_.mark_line, expected->line);
  EXPECT_NE(env_.terminal.find(link::FormatText("at address %u in Thread 1", at)),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Dialects, DebugOverWorker, ::testing::Values(0, 1));

}  // namespace
}  // namespace tarn::debug
