#pragma once
// What an editor window asks of the debugger. Every call has a do-nothing answer, so a window
// works before a program was built and in tests, which stub only what they check.

#include <QString>

namespace tarn::editor {

class EditorDebugger {
 public:
  virtual ~EditorDebugger() = default;

  // 0 no code on the line, 1 code without a breakpoint, 2 a breakpoint.
  virtual int GetBreakpointState(int /*src_index*/, int /*line*/) { return 0; }
  // The file's index in the symbol data, or -1.
  virtual int FindSourceIndex(const QString& /*path*/) { return -1; }
  virtual void ToggleBreakpoint(const QString& /*path*/, int /*line*/) {}
  // The value of the variable `text` names at that place; true with `text` replaced by it.
  virtual bool GetVariableHint(QString& /*text*/, const QString& /*path*/, int /*column*/,
                               int /*line*/) {
    return false;
  }
  virtual bool debugMode() const { return false; }
  virtual bool halted() const { return false; }
};

}  // namespace tarn::editor
