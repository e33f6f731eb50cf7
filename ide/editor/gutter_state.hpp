#pragma once
// What the editor's gutter and line colouring show for one line, from the debugger's breakpoint
// state of the line and the one marked source line of the main window.

namespace tarn::editor {

// The debugger's answer for a line: no code, code without a breakpoint, a breakpoint.
enum class BreakpointState { None = 0, Code = 1, Breakpoint = 2 };

// Kinds of the marked source line.
enum class MarkKind { None = 0, ErrorLocation = 1, ExecutionPoint = 2 };

// The gutter objects, each shown with its own picture; None shows nothing.
enum class GutterObject {
  None = -1,
  Code = 0,
  Breakpoint = 1,
  ExecutionCode = 2,
  ExecutionBreakpoint = 3
};

GutterObject gutterObjectFor(BreakpointState state, bool execution_point);

// The marked line as this window sees it: the line it marks in this window, or -1.
struct LineMark {
  int line = -1;
  MarkKind kind = MarkKind::None;
  bool in_this_window = false;
};

bool isExecutionPoint(const LineMark& mark, int line);

enum class LineColour { None, ErrorLocation, ExecutionPoint };

LineColour lineColourFor(const LineMark& mark, int line);

}  // namespace tarn::editor
