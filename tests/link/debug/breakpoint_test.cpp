// The breakpoint slots and the gutter's questions on a compiled program's line table.

#include <gtest/gtest.h>

#include <fstream>

#include "compiled_program.hpp"
#include "debug_state.hpp"
#include "recording_env.hpp"

namespace tarn::debug {
namespace {

using testing::kTarnCPath;

// The suite compiles the program once, since every case only reads its files, while each case gets
// a new DebugState and RecordingEnv, so breakpoints, messages and repaint counts start afresh.
// SetUp loads the symbols again because the line table belongs to that new state.
class BreakpointTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    program_ = new testing::CompiledProgram(testing::CompileTestProgram(false, true, "bp_tc"));
  }
  static void TearDownTestSuite() { delete program_; }
  void SetUp() override {
    ASSERT_EQ(state_.LoadSymbolFile(program_->sym_path), SymbolData::LoadStatus::Loaded);
  }
  // Code lines of the program, in table order.
  std::vector<int> CodeLines() const {
    std::vector<int> lines;
    for (const TLineEntry& e : state_.symbols().line_table()) lines.push_back(e.line);
    return lines;
  }

  static testing::CompiledProgram* program_;
  testing::RecordingEnv env_;
  DebugState state_{env_, Language::English};
};
testing::CompiledProgram* BreakpointTest::program_ = nullptr;

TEST_F(BreakpointTest, GutterStatesFollowTheLineTable) {
  uint32_t address = 0;
  EXPECT_EQ(state_.GetBreakpointState(0, 1, &address), 0);  // a declaration
  EXPECT_EQ(state_.GetBreakpointState(-1, testing::kTcAddBody), 0);
  EXPECT_EQ(state_.GetBreakpointState(0, testing::kTcAddBody, &address), 1);
  // The optional is dereferenced without a check, so this line must have code; the state 1
  // expected just above rests on the same line-table entry.
  EXPECT_EQ(address, *state_.symbols().LineToAddress(0, testing::kTcAddBody));
  EXPECT_TRUE(state_.ToggleBreakpoint(kTarnCPath, testing::kTcAddBody));
  EXPECT_EQ(state_.GetBreakpointState(0, testing::kTcAddBody), 2);
  // ToggleBreakpoint returns true only when a breakpoint was set. False covers both a removal and
  // a refusal, so the gutter state and the count have to tell the two apart.
  EXPECT_FALSE(state_.ToggleBreakpoint(kTarnCPath, testing::kTcAddBody));  // removed again
  EXPECT_EQ(state_.GetBreakpointState(0, testing::kTcAddBody), 1);
  EXPECT_EQ(state_.breakpoints().count(), 0);
}

TEST_F(BreakpointTest, ALineWithoutCodeTakesNoBreakpointAndChangesNothing) {
  EXPECT_FALSE(state_.ToggleBreakpoint(kTarnCPath, 1));
  EXPECT_FALSE(state_.breakpoints().changed());
  // This line has code in the TarnC program, so the unknown path alone causes the refusal.
  EXPECT_FALSE(state_.ToggleBreakpoint("/proj/other.tc", testing::kTcAddBody));
  EXPECT_FALSE(state_.breakpoints().changed());
}

TEST_F(BreakpointTest, SeventeenthBreakpointWarnsAndRemovingStillWorks) {
  // The program has fewer than sixteen code lines: fill the slots through the table itself.
  std::vector<int> lines = CodeLines();
  BreakpointTable& table = state_.breakpoints();
  for (int i = 0; i < BreakpointTable::kSlots; ++i) table.AddBreakpoint(0, 1000 + i);
  ASSERT_EQ(table.count(), 16);
  env_.messages.clear();
  // The direct adds count as changes too. Resetting the flag through the returned reference leaves
  // the check below to see the refused toggle alone.
  table.changed() = false;
  EXPECT_FALSE(state_.ToggleBreakpoint(kTarnCPath, lines[0]));
  EXPECT_EQ(env_.messages, std::vector<std::string>{"IDS_138"});
  EXPECT_EQ(env_.message_texts.back(), "only 16 breakpoints allowed");
  EXPECT_TRUE(table.changed());  // set all the same
  EXPECT_EQ(table.count(), 16);
  // With a breakpoint on a code line among the sixteen, a click there removes it.
  table.RemoveBreakpoint(0, 1000);
  // The count goes from 16 to 15 with the removal above, and back to 16 here. The next toggle
  // finds its own breakpoint in the full table and removes it, so no second warning is due.
  EXPECT_TRUE(state_.ToggleBreakpoint(kTarnCPath, lines[0]));
  EXPECT_EQ(table.count(), 16);
  EXPECT_FALSE(state_.ToggleBreakpoint(kTarnCPath, lines[0]));
  EXPECT_EQ(table.count(), 15);
  EXPECT_EQ(env_.messages.size(), 1u);
}

TEST_F(BreakpointTest, SlotsAreReusedInOrderAndClearedTogether) {
  BreakpointTable& t = state_.breakpoints();
  t.AddBreakpoint(0, 5);
  t.AddBreakpoint(0, 6);
  t.AddBreakpoint(1, 5);
  EXPECT_EQ(t.FindBreakpoint(1, 5), 2);
  t.RemoveBreakpoint(0, 5);
  EXPECT_EQ(t.line(0), -1);
  // Slot 0 is free again and is taken before slot 3, which was never used. The slots then hold (0,
  // 9), (0, 6) and (1, 5).
  t.AddBreakpoint(0, 9);
  EXPECT_EQ(t.FindBreakpoint(0, 9), 0);
  t.RemoveBreakpoint(0, 77);  // not there: nothing
  EXPECT_EQ(t.count(), 3);
  state_.ClearBreakpoints();
  EXPECT_EQ(t.count(), 0);
  EXPECT_TRUE(t.changed());
  // This is the total since the fixture was built, so clearing three breakpoints may ask for one
  // repaint, not three.
  EXPECT_EQ(env_.repaints, 1);
  for (int i = 0; i < BreakpointTable::kSlots; ++i) EXPECT_EQ(t.line(i), -1);
}

TEST_F(BreakpointTest, BreakpointsOutliveASymbolLoadWithoutDebugInfo) {
  ASSERT_TRUE(state_.ToggleBreakpoint(kTarnCPath, testing::kTcMainCall));
  testing::CompiledProgram plain = testing::CompileTestProgram(false, false, "bp_plain");
  state_.LoadSymbolFile(plain.sym_path);
  EXPECT_EQ(state_.GetBreakpointState(0, testing::kTcMainCall), 0);  // no line table
  EXPECT_FALSE(state_.ToggleBreakpoint(kTarnCPath, testing::kTcMainCall));
  // The refused toggle must not drop the breakpoint set earlier. It stays in its slot without a
  // line table, and the gutter shows it again once the first symbols are back.
  EXPECT_EQ(state_.breakpoints().count(), 1);
  state_.LoadSymbolFile(program_->sym_path);
  EXPECT_EQ(state_.GetBreakpointState(0, testing::kTcMainCall), 2);
}

TEST_F(BreakpointTest, RefusedFileWritesItsMessageToTheTerminal) {
  std::string bad = program_->sym_path + ".bad";
  {
    std::ofstream out(bad, std::ios::binary);
    // Nine bytes are only the start of a symbol file. The inner block closes the stream, so they
    // are on disk before the load.
    out.write(reinterpret_cast<const char*>(program_->sym_image.data()), 9);
  }
  EXPECT_EQ(state_.LoadSymbolFile(bad), SymbolData::LoadStatus::Refused);
  EXPECT_NE(env_.terminal.find(bad), std::string::npos);
  // SetUp had loaded good symbols, so a refused file also takes away the debug info held before.
  EXPECT_FALSE(state_.symbols().debug_info());
}

}  // namespace
}  // namespace tarn::debug
