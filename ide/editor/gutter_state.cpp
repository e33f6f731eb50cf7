/*
 * Stateless decisions for one line: which gutter picture it gets and which colour, each from the
 * values passed in.
 */
#include "gutter_state.hpp"

namespace tarn::editor {

// A line without code gets no picture, even at the execution point.
GutterObject gutterObjectFor(BreakpointState state, bool execution_point) {
  switch (state) {
    case BreakpointState::Code:
      return execution_point ? GutterObject::ExecutionCode : GutterObject::Code;
    case BreakpointState::Breakpoint:
      return execution_point ? GutterObject::ExecutionBreakpoint : GutterObject::Breakpoint;
    case BreakpointState::None: break;
  }
  return GutterObject::None;
}

// The check for line >= 0 matters because an unset mark has line -1 and would otherwise equal a
// line of -1.
bool isExecutionPoint(const LineMark& mark, int line) {
  return mark.in_this_window && mark.kind == MarkKind::ExecutionPoint && mark.line == line &&
         line >= 0;
}

LineColour lineColourFor(const LineMark& mark, int line) {
  if (!mark.in_this_window || line < 0 || mark.line != line) return LineColour::None;
  switch (mark.kind) {
    case MarkKind::ErrorLocation: return LineColour::ErrorLocation;
    case MarkKind::ExecutionPoint: return LineColour::ExecutionPoint;
    case MarkKind::None: break;
  }
  return LineColour::None;
}

}  // namespace tarn::editor
