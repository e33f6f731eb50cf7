// The simulated module's program scripts: the text form, the run modes, spinning and the stop
// request, and a script built from a compiled program's line table run through the link.

#include <gtest/gtest.h>

#include "debug_bench.hpp"
#include "program_script.hpp"

namespace tarn::sim {
namespace {

// Parses script text into a ProgramScript, lets a ScriptRunner play it, and checks the module's
// answer and the run state after each call. Go takes the run mode, 0 for a new run or 1 to go on,
// the breakpoint addresses and the RAM to write. The runner keeps its position between calls, so
// the order of the calls in a test matters. The last test builds its script from a compiled line
// table and runs it through the debugger bench instead.
const char* kScript = R"(# three lines, the middle one in a called function
step 100 3f0 1
out hello\r\n
step 200 3e0 2 spin
ram 00fe 2a 00
step 300 3f0 1
end #!ERR2,1,200
)";

TEST(ProgramScript, TextForm) {
  ProgramScript s;
  std::string error;
  ASSERT_TRUE(ParseProgramScript(kScript, s, &error)) << error;
  ASSERT_EQ(s.steps.size(), 3u);
  EXPECT_EQ(s.steps[0].address, 0x100u);
  // kScript is a raw string, so the parser receives backslash sequences and has to turn them into
  // a real CR and LF.
  EXPECT_EQ(s.steps[0].output, "hello\r\n");
  EXPECT_EQ(s.steps[1].frame, 0x3E0u);
  EXPECT_EQ(s.steps[1].depth, 2);
  EXPECT_TRUE(s.steps[1].spin);
  ASSERT_EQ(s.steps[1].ram.size(), 1u);
  EXPECT_EQ(s.steps[1].ram[0].first, 0xFE);
  EXPECT_EQ(s.steps[1].ram[0].second, (std::vector<uint8_t>{0x2A, 0}));
  // The script text has no CR after the end line; the parser adds the one that closes a status
  // line.
  EXPECT_EQ(s.end, "#!ERR2,1,200\r");
  struct Bad {
    const char* text;
    const char* error;
  } bad[] = {
      {"ram 10 01", "line 1: ram before the first step"},
      {"step 10 3f0", "line 1: step needs ADDRESS FRAME DEPTH"},
      {"step 10 3f0 1 fly", "line 1: unknown word fly"},
      {"step 10 3f0 1\nram ffff 01 02", "line 2: ram beyond 64 KB"},
      {"end STOP", "line 1: end needs a #! line"},
      {"jump 10", "line 1: unknown item jump"},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(ParseProgramScript(b.text, s, &error)) << b.text;
    EXPECT_EQ(error, b.error);
  }
}

TEST(ProgramScript, RunModes) {
  ProgramScript s;
  ASSERT_TRUE(ParseProgramScript(kScript, s));
  // Without this the middle step would hold the run in the running state and Go could not pass it.
  s.steps[1].spin = false;
  ScriptRunner runner(s);
  std::vector<uint8_t> ram(0x10000);
  std::string state;
  EXPECT_EQ(runner.Go(2, 0, {}, ram, state), "hello\r\n#!BREAK 100:3f0\r");
  EXPECT_EQ(state, "halted");
  EXPECT_EQ(runner.Go(3, 1, {}, ram, state), "#!BREAK 300:3f0\r");  // over the deeper step
  EXPECT_EQ(ram[0xFE], 0x2A);                                       // written on the way
  EXPECT_EQ(runner.Go(0, 1, {}, ram, state), "#!ERR2,1,200\r");
  EXPECT_EQ(state, "stopped");
  // A new run (second value 0) starts over; a run stops only at breakpoints.
  EXPECT_EQ(runner.Go(1, 0, {0x200}, ram, state), "hello\r\n#!BREAK 200:3e0\r");
  // The breakpoint at the current position does not stop the run again, so it goes on to the end.
  EXPECT_EQ(runner.Go(1, 1, {0x200}, ram, state), "#!ERR2,1,200\r");
}

TEST(ProgramScript, SpinningStepWaitsForTheStopRequest) {
  ProgramScript s;
  ASSERT_TRUE(ParseProgramScript(kScript, s));
  ScriptRunner runner(s);
  std::vector<uint8_t> ram(0x10000);
  std::string state;
  // The run reaches the spinning step and returns only the earlier output; the BREAK line comes
  // from Wait.
  EXPECT_EQ(runner.Go(1, 0, {}, ram, state), "hello\r\n");
  EXPECT_EQ(state, "running");
  EXPECT_EQ(runner.Wait(state), "#!BREAK 200:3e0\r");
  EXPECT_EQ(state, "halted");
  EXPECT_EQ(runner.Wait(state), "");  // halted already: nothing
  // Going on from the spinning step leaves it behind instead of spinning again.
  EXPECT_EQ(runner.Go(2, 1, {}, ram, state), "#!BREAK 300:3f0\r");
}

TEST(ProgramScript, CompiledProgramRunsThroughTheLink) {
  tarn::debug::testing::DebugBench bench(true);
  const auto& lines = bench.state.symbols().line_table();
  ProgramScript script;
  for (const auto& e : lines) script.steps.push_back({e.address, 0x3F0, 1, {}, {}, false});
  bench.UseScript(script);
  bench.run.RunDebug(1);
  bench.Pump();
  // The first run halts at the first entry, so n lines need n - 1 steps to reach the last.
  for (size_t k = 1; k < lines.size(); ++k) {
    ASSERT_TRUE(bench.HaltedAt(lines[k - 1].line)) << k;
    bench.run.Step(2, true);
    bench.Pump();
  }
  EXPECT_TRUE(bench.HaltedAt(lines.back().line));
  bench.run.RunDebug(1);
  bench.Pump();
  EXPECT_FALSE(bench.state.debug_mode);
  EXPECT_EQ(bench.sim.module.run_state(), "stopped");
}

}  // namespace
}  // namespace tarn::sim
