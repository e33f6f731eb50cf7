// The interface the editor windows ask, answered by the debugger core: file index, gutter
// states, breakpoint clicks, completion names, hints; and a project's close.

#include <gtest/gtest.h>

#include "debug_bench.hpp"

namespace tarn::debug {
namespace {

using testing::DebugBench;

TEST(DebuggerCore, EditorQuestions) {
  DebugBench bench;
  DebuggerHooks& hooks = bench.core;
  const QString path = testing::kTarnCPath;
  EXPECT_EQ(hooks.FindSourceIndex(path), 0);
  EXPECT_EQ(hooks.FindSourceIndex("/proj/x.tc"), -1);
  EXPECT_EQ(hooks.GetBreakpointState(0, testing::kTcAddBody), 1);
  EXPECT_TRUE(hooks.ToggleBreakpoint(path, testing::kTcAddBody));
  EXPECT_EQ(hooks.GetBreakpointState(0, testing::kTcAddBody), 2);
  QStringList names = hooks.SymbolNamesAt(0, testing::kTcAddBody);
  EXPECT_TRUE(names.contains("a"));
  EXPECT_TRUE(names.contains("calls"));
  EXPECT_TRUE(hooks.SymbolNamesAt(5, 0).isEmpty());
  QString hint;
  EXPECT_FALSE(hooks.GetVariableHint("count", path, 0, 15, hint));  // not halted
  EXPECT_FALSE(hooks.IsDebugMode());
}

TEST(DebuggerCore, HintWhileHaltedAndProjectClose) {
  DebugBench bench;
  bench.UseScript(testing::TarnCScript(bench.state.symbols()));
  bench.sim.module.SetRam(0x100 - 2, 9);
  bench.sim.module.SetRam(0x100 - 1, 0);
  bench.Break(testing::kTcMainCall);
  bench.run.RunDebug(1);
  bench.Pump();
  ASSERT_TRUE(bench.core.IsHalted());
  QString hint;
  EXPECT_TRUE(bench.core.GetVariableHint("count", testing::kTarnCPath, 0, 15, hint));
  EXPECT_EQ(hint, "count = 9 (0x9)");
  ASSERT_GE(bench.arrays.Open("grid", testing::kTarnCPath, 15), 0);
  // Closed through the hooks the project calls: the run under the debugger ends too.
  DebuggerHooks& hooks = bench.core;
  hooks.CloseArrayWindows();
  hooks.ClearBreakpoints();
  hooks.ClearDebugInfo();
  EXPECT_FALSE(bench.core.IsDebugMode());
  EXPECT_FALSE(bench.env.editors_read_only);
  EXPECT_EQ(bench.state.break_scope, nullptr);
  EXPECT_EQ(bench.arrays.open_count(), 0);
  EXPECT_EQ(bench.state.breakpoints().count(), 0);
  EXPECT_FALSE(bench.state.symbols().debug_info());
}

}  // namespace
}  // namespace tarn::debug
