/*
 * Pins down what the gutter draws for a line and how the line is coloured. gutterObjectFor is
 * checked over each pairing of breakpoint state and execution flag. lineColourFor and
 * isExecutionPoint are given the same LineMark and line, so that colour and execution point are
 * seen to agree.
 */
#include "gutter_state.hpp"

#include <gtest/gtest.h>

namespace tarn::editor {
namespace {

TEST(GutterState, ObjectByBreakpointStateAndExecutionPoint) {
  struct Case {
    BreakpointState state;
    bool execution;
    GutterObject object;
  };
  // A line with state None shows nothing even when execution stands on it; the execution flag only
  // changes lines that have code or a breakpoint.
  const Case cases[] = {
      {BreakpointState::None, false, GutterObject::None},
      {BreakpointState::None, true, GutterObject::None},
      {BreakpointState::Code, false, GutterObject::Code},
      {BreakpointState::Code, true, GutterObject::ExecutionCode},
      {BreakpointState::Breakpoint, false, GutterObject::Breakpoint},
      {BreakpointState::Breakpoint, true, GutterObject::ExecutionBreakpoint},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gutterObjectFor(c.state, c.execution), c.object)
        << int(c.state) << " " << c.execution;
}

TEST(GutterState, OnlyTheMarkedLineOfThisWindowIsColoured) {
  const LineMark error{0, MarkKind::ErrorLocation, true};
  EXPECT_EQ(lineColourFor(error, 0), LineColour::ErrorLocation);
  EXPECT_EQ(lineColourFor(error, 1), LineColour::None);
  EXPECT_FALSE(isExecutionPoint(error, 0));

  const LineMark stop{7, MarkKind::ExecutionPoint, true};
  EXPECT_EQ(lineColourFor(stop, 7), LineColour::ExecutionPoint);
  EXPECT_TRUE(isExecutionPoint(stop, 7));

  const LineMark elsewhere{7, MarkKind::ExecutionPoint, false};
  EXPECT_EQ(lineColourFor(elsewhere, 7), LineColour::None);
  EXPECT_FALSE(isExecutionPoint(elsewhere, 7));

  // Line -1 means no mark, so asking for line -1 must not count as a match although the numbers
  // are equal.
  const LineMark none{-1, MarkKind::ExecutionPoint, true};
  EXPECT_EQ(lineColourFor(none, -1), LineColour::None);
  EXPECT_FALSE(isExecutionPoint(none, -1));
}

}  // namespace
}  // namespace tarn::editor
