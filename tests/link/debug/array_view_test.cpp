// Array windows on the simulated module: opening, index texts, read sizes, refresh modes and
// the shared timer, contexts, and rebinding after a compile.

#include <gtest/gtest.h>

#include "debug_bench.hpp"

namespace tarn::debug {
namespace {

using testing::DebugBench;

struct ArrayTest : ::testing::Test {
  void SetUp() override {
    bench.UseScript(testing::TarnCScript(bench.state.symbols()));
    // grid (global [2][3] of int at global_base - 21): 10, 11, ... 15.
    for (int k = 0; k < 6; ++k) {
      bench.sim.module.SetRam(static_cast<uint16_t>(0x100 - 21 + 2 * k),
                              static_cast<uint8_t>(10 + k));
      bench.sim.module.SetRam(static_cast<uint16_t>(0x100 - 21 + 2 * k + 1), 0);
    }
  }
  void HaltAt(int line) {
    if (bench.state.GetBreakpointState(0, line) != 2) bench.Break(line);
    bench.run.RunDebug(1);
    bench.Pump();
    ASSERT_TRUE(bench.HaltedAt(line));
  }
  int Open(const std::string& word, int line = 15) {
    return bench.arrays.Open(word, testing::kTarnCPath, line);
  }
  std::vector<std::string> Column(ArrayView& v, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < v.elem_count(); ++row) texts.push_back(v.CellText(row, column));
    return texts;
  }
  DebugBench bench;
};

TEST_F(ArrayTest, TwoDimensionalIndexTexts) {
  int slot = Open("grid");
  ASSERT_GE(slot, 0);
  ArrayView& v = *bench.arrays.view(slot);
  EXPECT_EQ(v.caption(), "Array: grid");
  EXPECT_EQ(Column(v, 0), (std::vector<std::string>{"0,0", "0,1", "0,2", "1,0", "1,1", "1,2"}));
  EXPECT_EQ(v.CellText(0, 1), "no Debug Mode");
  EXPECT_EQ(v.CellText(6, 1), "");  // beyond the rows
}

TEST_F(ArrayTest, OpeningRefusesWhatIsNoRamArray) {
  EXPECT_EQ(Open("count"), -1);
  EXPECT_EQ(Open("table"), -1);
  EXPECT_EQ(Open("nothing"), -1);
  EXPECT_EQ(bench.env.messages, (std::vector<std::string>{"IDS_248", "IDS_358", "IDS_211"}));
  EXPECT_EQ(bench.arrays.open_count(), 0);
}

TEST_F(ArrayTest, SeventeenthWindowIsRefusedBeforeAnyLookup) {
  for (int i = 0; i < ArrayWindows::kSlots; ++i) ASSERT_EQ(Open("grid"), i);
  EXPECT_EQ(Open("nothing"), -1);
  EXPECT_EQ(bench.env.messages, std::vector<std::string>{"IDS_245"});
  bench.arrays.Forget(3);
  EXPECT_EQ(Open("text"), 3);
  bench.arrays.CloseArrayWindows();
  EXPECT_EQ(bench.arrays.open_count(), 0);
}

TEST_F(ArrayTest, ValuesAreReadInRunsAtAStop) {
  int slot = Open("grid");
  ArrayView& v = *bench.arrays.view(slot);
  v.SetVisibleRows(1);
  HaltAt(testing::kTcMainCall);
  EXPECT_EQ(Column(v, 1), (std::vector<std::string>{"10 (0xa)", "11 (0xb)", "12 (0xc)", "13 (0xd)",
                                                    "14 (0xe)", "15 (0xf)"}));
  // A screenful (1) and 4 at first, then one at the row that is no multiple of 7.
  EXPECT_EQ(v.read_counts(), (std::vector<uint32_t>{5, 1}));
  EXPECT_TRUE(v.ValueUpright());
  // Asked again: no further read until the next refresh.
  Column(v, 1);
  EXPECT_EQ(v.reads(), 2);
}

TEST_F(ArrayTest, ReadsAreCutToTheRowsLeft) {
  int slot = Open("grid");
  ArrayView& v = *bench.arrays.view(slot);
  v.SetVisibleRows(0);  // taken as one row
  HaltAt(testing::kTcMainCall);
  v.CellText(5, 1);  // the first read starts where asked: 5 rows, cut to 1
  EXPECT_EQ(v.read_counts(), (std::vector<uint32_t>{1}));
  v.CellText(0, 1);  // row 0 is a multiple of 7: 7, cut to the 6 rows left
  EXPECT_EQ(v.read_counts(), (std::vector<uint32_t>{1, 6}));
}

TEST_F(ArrayTest, ManualModeShowsStoredValuesInItalics) {
  int slot = Open("grid");
  ArrayView& v = *bench.arrays.view(slot);
  v.SetRefreshMode(ArrayView::kManual);
  HaltAt(testing::kTcMainCall);
  v.RequestRefresh(false);
  EXPECT_EQ(v.CellText(0, 1), "????");  // never read
  EXPECT_FALSE(v.ValueUpright());
  v.RefreshNow();
  EXPECT_EQ(v.CellText(0, 1), "10 (0xa)");
  bench.sim.module.SetRam(0x100 - 21, 99);
  bench.run.RunDebug(1);  // the next stop at the same line
  bench.Pump();
  ASSERT_TRUE(bench.state.halted);
  bench.arrays.TimerTick();
  EXPECT_EQ(v.CellText(0, 1), "10 (0xa)");  // the stored value
  EXPECT_FALSE(v.ValueUpright());
  v.RefreshNow();
  EXPECT_EQ(v.CellText(0, 1), "99 (0x63)");
}

TEST_F(ArrayTest, AtBreakpointModeReadsAfterRunsAndShowsStoredWhileStepping) {
  int slot = Open("grid");
  ArrayView& v = *bench.arrays.view(slot);
  v.SetRefreshMode(ArrayView::kAtBreakpoint);
  v.RequestRefresh(false);
  EXPECT_TRUE(v.read_values());
  v.RequestRefresh(true);
  EXPECT_FALSE(v.read_values());
}

TEST_F(ArrayTest, LocalArrayHasContextOnlyInItsFunction) {
  int slot = Open("buf", testing::kTcMainCall);
  ASSERT_GE(slot, 0);
  ArrayView& v = *bench.arrays.view(slot);
  EXPECT_EQ(v.function_name(), "main");
  HaltAt(testing::kTcMainCall);
  EXPECT_NE(v.CellText(0, 1), "no Context");
  bench.run.Step(2, true);
  bench.Pump();
  ASSERT_TRUE(bench.HaltedAt(testing::kTcAddFirst));
  EXPECT_EQ(v.CellText(0, 1), "no Context");
  EXPECT_FALSE(v.ValueUpright());
}

TEST_F(ArrayTest, RunningShowsQuestionMarks) {
  int slot = Open("grid");
  HaltAt(testing::kTcMainCall);
  bench.state.halted = false;
  EXPECT_EQ(bench.arrays.view(slot)->CellText(0, 1), "????");
}

TEST_F(ArrayTest, ArrayGoneAfterACompileKeepsItsLayoutAndReadsNothing) {
  int slot = Open("grid");
  ArrayView& v = *bench.arrays.view(slot);
  testing::CompiledProgram basic = testing::CompileTestProgram(true, true, "array_reload");
  bench.state.LoadSymbolFile(basic.sym_path);
  bench.arrays.RebindArrayWindows();
  EXPECT_FALSE(v.known());
  EXPECT_EQ(v.elem_count(), 6);
  EXPECT_EQ(v.CellText(4, 0), "1,1");
  bench.state.debug_mode = bench.state.halted = true;
  int before = v.reads();
  EXPECT_EQ(v.CellText(0, 1), "Variable unknown");
  EXPECT_EQ(v.reads(), before);
}

TEST_F(ArrayTest, TimerRefreshesOneWindowPerTick) {
  int a = Open("grid");
  int b = Open("text");
  HaltAt(testing::kTcMainCall);
  ArrayView& va = *bench.arrays.view(a);
  ArrayView& vb = *bench.arrays.view(b);
  EXPECT_EQ(va.refresh_state(), 1);
  EXPECT_EQ(vb.refresh_state(), 1);
  bench.arrays.TimerTick();  // the first window refreshes; it waits for its paint
  EXPECT_TRUE(bench.arrays.refresh_pending());
  va.Painted();
  bench.arrays.TimerTick();  // painted: back to idle, the pass moves on to the second
  EXPECT_EQ(va.refresh_state(), 0);
  EXPECT_EQ(vb.refresh_state(), 1);
  vb.Painted();
  bench.arrays.TimerTick();
  bench.arrays.TimerTick();
  EXPECT_EQ(vb.refresh_state(), 0);
  EXPECT_FALSE(bench.arrays.refresh_pending());
}

// A paint between the request and the refresh shows the old values: the refresh still runs.
TEST_F(ArrayTest, APaintBeforeTheRefreshRanDoesNotEndIt) {
  ArrayView& v = *bench.arrays.view(Open("grid"));  // opened in auto mode: values read
  v.SetRefreshMode(ArrayView::kManual);
  HaltAt(testing::kTcMainCall);
  ASSERT_EQ(v.refresh_state(), 1);
  v.Painted();
  bench.arrays.TimerTick();
  EXPECT_FALSE(v.read_values());  // the manual window shows its stored values
  EXPECT_EQ(v.refresh_state(), 1);
  v.Painted();
  bench.arrays.TimerTick();
  EXPECT_EQ(v.refresh_state(), 0);
}

}  // namespace
}  // namespace tarn::debug
