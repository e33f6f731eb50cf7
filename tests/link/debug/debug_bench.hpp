// The debugger core wired to the module simulator in virtual time: a compiled test program's
// symbols, a script of its steps on the simulated module, the link, and the recording
// environment. Status lines reach the run control through the link's module-output poll.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compiled_program.hpp"
#include "debugger_core.hpp"
#include "link_debug_port.hpp"
#include "program_script.hpp"
#include "recording_env.hpp"
#include "sim_bench.hpp"

namespace tarn::debug::testing {

inline constexpr uint32_t kMainFrame = 0x3F0;
inline constexpr uint32_t kAddFrame = 0x3E0;

// The TarnC test program's run as script steps: main's lines at depth 1, add's at depth 2 for
// each of the loop's three calls, then the end; `end` is the final status line.
inline sim::ProgramScript TarnCScript(const SymbolData& symbols,
                                      const std::string& end = "#!STOPM0000000A") {
  sim::ProgramScript script;
  auto step = [&](int line, uint32_t frame, int depth) {
    sim::ScriptStep s;
    s.address = *symbols.LineToAddress(0, line);
    s.frame = frame;
    s.depth = depth;
    script.steps.push_back(s);
  };
  step(kTcMainLoop - 3, kMainFrame, 1);  // "void main(void)"
  for (int call = 0; call < 3; ++call) {
    step(kTcMainLoop, kMainFrame, 1);
    step(kTcMainCall, kMainFrame, 1);
    step(kTcAddFirst, kAddFrame, 2);
    step(kTcAddBody, kAddFrame, 2);
    step(kTcAddBody + 1, kAddFrame, 2);
    step(kTcAddBody + 2, kAddFrame, 2);
  }
  step(kTcMainTotal, kMainFrame, 1);
  step(kTcMainEnd, kMainFrame, 1);
  script.end = end + "\r";
  return script;
}

struct DebugBench {
  explicit DebugBench(bool basic = false, sim::ModuleConfig cfg = {})
      : program(CompileTestProgram(basic, true, basic ? "bench_tbas" : "bench_tc")),
        sim(cfg),
        port(*sim.link) {
    sim.OpenSerial();
    sim.link->SetModuleOutputHandler([this](std::string_view s) { run.HandleModuleOutput(s); });
    core.SymbolsLoaded(program.sym_path);
  }

  void UseScript(const sim::ProgramScript& script) { sim.module.SetScript(script); }
  // Lets virtual time pass and hands what the module wrote to the run control.
  void Pump() {
    for (int i = 0; i < 5; ++i) {
      sim.clock.SleepMs(20);
      sim.link->PollModuleOutput();
    }
  }
  // Sets a breakpoint on a line of the program's only file.
  void Break(int line) { ASSERT_TRUE(state.ToggleBreakpoint(state.symbols().src_name(0), line)); }
  bool HaltedAt(int line) const {
    return state.debug_mode && state.halted && state.break_line == line && env.mark_line == line;
  }
  std::vector<std::string> Sent() const { return sim.module.Commands(); }

  CompiledProgram program;
  sim::SimBench sim;
  RecordingEnv env;
  LinkDebugPort port;
  DebuggerCore core{env, port, Language::English};
  DebugState& state = core.state();
  RunControl& run = core.run();
  WatchList& watches = core.watches();
  ArrayWindows& arrays = core.arrays();
};

}  // namespace tarn::debug::testing
