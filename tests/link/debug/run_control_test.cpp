// Run control against the simulated module running a script of the compiled TarnC program:
// debug runs, steps, the stop request, the end of the program, runtime errors and failures.

#include <gtest/gtest.h>

#include "debug_bench.hpp"

namespace tarn::debug {
namespace {

using testing::DebugBench;

// Drives the run control of a bench whose simulated module plays the compiled program's script,
// loaded anew for each test by SetUp. A test issues a run or step, pumps the bench so that the
// module's answer is handled, then checks the debugger state, the recorded environment and the
// commands sent. With no breakpoints the first Run(1) only halts at the first line, and a second
// one goes on from there, which is why several tests call it twice. Some tests pass module text
// straight to HandleModuleOutput instead.
struct RunControlTest : ::testing::Test {
  void SetUp() override { bench.UseScript(testing::TarnCScript(bench.state.symbols())); }
  void Run(int mode) {
    bench.run.RunDebug(mode);
    bench.Pump();
  }
  DebugBench bench;
};

TEST_F(RunControlTest, DebugWithoutBreakpointsHaltsAtTheFirstLine) {
  EXPECT_TRUE(bench.run.CanDebug(true));
  bench.run.Debug();
  bench.Pump();
  // Three lines above the loop is the first line of main that has code.
  EXPECT_TRUE(bench.HaltedAt(testing::kTcMainLoop - 3));
  EXPECT_TRUE(bench.env.editors_read_only);
  EXPECT_EQ(bench.state.frame_base, static_cast<int>(testing::kMainFrame));
  EXPECT_EQ(bench.state.global_base, 0x100);
  EXPECT_EQ(bench.state.break_scope->name, "main");
  const auto sent = bench.Sent();
  // The breakpoint table is sent even though no breakpoint is set.
  EXPECT_NE(std::find(sent.begin(), sent.end(), "SB 00"), sent.end());
  EXPECT_EQ(sent.back(), "GO 02 00");      // the run became a step into
  EXPECT_FALSE(bench.run.CanDebug(true));  // a second Debug1 is impossible in debug mode
}

TEST_F(RunControlTest, RunsFromBreakpointToBreakpointAndStepsOverAndInto) {
  bench.Break(testing::kTcMainCall);
  bench.Break(testing::kTcMainTotal);
  Run(1);
  ASSERT_TRUE(bench.HaltedAt(testing::kTcMainCall));
  // With breakpoints set the run keeps mode 01 instead of becoming a step; the 00 marks a new run,
  // where the later step sends 01 to go on.
  EXPECT_EQ(bench.Sent().back(), "GO 01 00");
  // Step into enters add; step over from the call line stays in main.
  bench.run.Step(2, true);
  bench.Pump();
  EXPECT_TRUE(bench.HaltedAt(testing::kTcAddFirst));
  EXPECT_EQ(bench.state.break_scope->name, "add");
  EXPECT_EQ(bench.state.frame_base, static_cast<int>(testing::kAddFrame));
  bench.run.Step(3, true);
  bench.Pump();
  EXPECT_TRUE(bench.HaltedAt(testing::kTcAddBody));
  EXPECT_EQ(bench.Sent().back(), "GO 03 01");
  // Removing the call line's breakpoint: a run goes on to the second one.
  ASSERT_FALSE(bench.state.ToggleBreakpoint(testing::kTarnCPath, testing::kTcMainCall));
  Run(1);
  EXPECT_TRUE(bench.HaltedAt(testing::kTcMainTotal));
  EXPECT_EQ(bench.sim.module.breakpoints().size(), 1u);  // the changed table was sent again
}

TEST_F(RunControlTest, StepOverSkipsTheCalledFunction) {
  bench.Break(testing::kTcMainCall);
  Run(1);
  // Mode 3 passes the deeper steps of add, so the next halt is back in main at the loop line.
  bench.run.Step(3, true);
  bench.Pump();
  EXPECT_TRUE(bench.HaltedAt(testing::kTcMainLoop));
}

TEST_F(RunControlTest, EndOfTheProgramLeavesDebugMode) {
  Run(1);
  Run(1);  // no breakpoints: runs to the end
  EXPECT_FALSE(bench.state.debug_mode);
  EXPECT_FALSE(bench.env.editors_read_only);
  EXPECT_EQ(bench.env.mark_line, -1);
  EXPECT_NE(bench.env.terminal.find("\r\nInterpreter stopped\r\nTime 100ms\r\n"),
            std::string::npos);
  // Leaving debug mode also resets the global base that was set when the run began.
  EXPECT_EQ(bench.state.global_base, 0);
}

TEST_F(RunControlTest, RuntimeErrorMarksTheNearestEarlierLine) {
  const SymbolData& symbols = bench.state.symbols();
  uint32_t at = *symbols.LineToAddress(0, testing::kTcMainTotal);
  // The address goes into the status line in hex, while the terminal text checked below shows the
  // same number in decimal.
  bench.UseScript(testing::TarnCScript(symbols, "#!ERR2,1," + link::FormatText("%X", at)));
  Run(1);
  Run(1);
  EXPECT_FALSE(bench.state.debug_mode);
  // Unlike a normal end, which clears the mark, an error leaves its line marked after debug mode
  // is over.
  EXPECT_EQ(bench.env.mark_kind, 1);
  EXPECT_EQ(bench.env.error_path, testing::kTarnCPath);
  // The error address equals the entry of the total line: the line before it is marked.
  EXPECT_EQ(bench.env.mark_line, testing::kTcMainCall);
  EXPECT_NE(bench.env.terminal.find(
                link::FormatText("stack RAM access failure at address %u in Thread 1", at)),
            std::string::npos);
}

TEST_F(RunControlTest, StopRequestHaltsASpinningProgram) {
  sim::ProgramScript script = testing::TarnCScript(bench.state.symbols());
  script.steps[4].spin = true;  // add's body, first call
  bench.UseScript(script);
  Run(1);
  Run(1);
  // While the program spins, debug mode is on but nothing is halted, so stopping is offered and
  // stepping is not.
  EXPECT_TRUE(bench.state.debug_mode);
  EXPECT_FALSE(bench.state.halted);
  EXPECT_TRUE(bench.run.CanStopProgram(true));
  EXPECT_FALSE(bench.run.CanStep(true));
  bench.run.StopProgram();
  bench.Pump();
  EXPECT_TRUE(bench.HaltedAt(testing::kTcAddBody));
}

TEST_F(RunControlTest, FailedRunCommandLeavesTheStateAsItWas) {
  // The fault hits one GO command only, so the Run after it succeeds. The test covers a failure
  // from idle, which must not enter debug mode, and one from a halt, which must leave the halt in
  // place so that stepping is still possible.
  bench.sim.module.AddFault({sim::SerialFaultKind::ErrorTail, "GO ", 1, 0, "?B", {}, ""});
  Run(1);
  EXPECT_FALSE(bench.state.debug_mode);
  EXPECT_FALSE(bench.env.editors_read_only);
  Run(1);
  ASSERT_TRUE(bench.HaltedAt(testing::kTcMainLoop - 3));
  bench.sim.module.AddFault({sim::SerialFaultKind::ErrorTail, "GO ", 1, 0, "?B", {}, ""});
  bench.run.Step(2, true);
  bench.Pump();
  EXPECT_TRUE(bench.HaltedAt(testing::kTcMainLoop - 3));
  EXPECT_TRUE(bench.run.CanStep(true));
}

TEST_F(RunControlTest, UnreadableGlobalBaseStartsNothing) {
  // No answer to GP05 leaves the global base unknown, and the run must be given up before any GO
  // command is sent.
  bench.sim.module.AddFault({sim::SerialFaultKind::Silence, "GP05", 1, 0, "", {}, ""});
  Run(1);
  EXPECT_FALSE(bench.state.debug_mode);
  const auto sent = bench.Sent();
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                          [](const std::string& c) { return c.rfind("GO ", 0) == 0; }),
            0);
}

TEST_F(RunControlTest, WithoutDebugInfoNothingIsSent) {
  testing::CompiledProgram plain = testing::CompileTestProgram(false, false, "run_plain");
  bench.state.LoadSymbolFile(plain.sym_path);
  // Drops the commands recorded so far, so that Sent() shows only what RunDebug itself causes.
  bench.sim.module.ClearCommands();
  bench.run.RunDebug(1);
  EXPECT_EQ(bench.env.messages, std::vector<std::string>{"IDS_202"});
  EXPECT_EQ(bench.env.message_texts.back(), "No debug code in project files");
  EXPECT_TRUE(bench.Sent().empty());
}

TEST_F(RunControlTest, StopOutsideTheLineTableOrInAMissingFileIsNotPlaced) {
  Run(1);
  // The bench is not pumped after this step, so the module's own answer does not interfere with
  // the lines passed in by hand below.
  bench.run.Step(2, true);  // running again
  bench.state.halted = false;
  // Address 0x10 belongs to no line entry, so the stop cannot be shown and the state stays not
  // halted.
  bench.run.HandleModuleOutput("#!BREAK 10:3f0\r");
  EXPECT_FALSE(bench.state.halted);
  bench.env.missing_file = testing::kTarnCPath;
  // This address does have a line, so the lookup succeeds and it is the missing file that prevents
  // the halt.
  uint32_t at = *bench.state.symbols().LineToAddress(0, testing::kTcMainTotal);
  bench.run.HandleModuleOutput(link::FormatText("#!BREAK %x:3f0\r", at));
  EXPECT_FALSE(bench.state.halted);
  EXPECT_EQ(bench.env.messages.back(), "IDS_148");
  EXPECT_EQ(bench.env.message_texts.back(), "file /proj/dbg.tc does not exist");
}

TEST_F(RunControlTest, ResetBannerLeavesDebugModeAndGoesToTheTerminal) {
  Run(1);
  // The banner arrives while the program is halted, and the debug session ends without any command
  // from the user.
  bench.run.HandleModuleOutput("#! Tarnis Pro\r");
  EXPECT_FALSE(bench.state.debug_mode);
  EXPECT_NE(bench.env.terminal.find("Tarnis Pro"), std::string::npos);
  EXPECT_GT(bench.env.output_page_shown, 0);
}

}  // namespace
}  // namespace tarn::debug
