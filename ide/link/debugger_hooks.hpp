#pragma once
// What the editor windows and the main window ask of the debugger. Every call has a default that
// does nothing (no symbol data, no breakpoints, not halted), so the environment works before the
// debugger is connected; the debugger derives from this class and overrides what it provides.
// Line numbers are 0-based editor lines throughout.

#include <QString>
#include <QStringList>

class DebuggerHooks {
 public:
  virtual ~DebuggerHooks() = default;

  // Index of a source path in the symbol file's file table, -1 when it is not there.
  virtual int FindSourceIndex(const QString& path) const {
    (void)path;
    return -1;
  }
  // 0 no code on the line, 1 code and no breakpoint, 2 a breakpoint.
  virtual int GetBreakpointState(int src_index, int line) const {
    (void)src_index;
    (void)line;
    return 0;
  }
  // Sets or clears the breakpoint on a line; true when something changed.
  virtual bool ToggleBreakpoint(const QString& path, int line) {
    (void)path;
    (void)line;
    return false;
  }
  // Value of a variable named by a token under the mouse while halted; false when there is none.
  virtual bool GetVariableHint(const QString& token, const QString& path, int column, int line,
                               QString& hint) {
    (void)token;
    (void)path;
    (void)column;
    (void)line;
    (void)hint;
    return false;
  }
  // Loads the symbol file written by a build; false when it cannot be read.
  virtual bool LoadSymbolData(const QString& sym_path) {
    (void)sym_path;
    return false;
  }
  // Variable names visible at a line of a source file, for completion.
  virtual QStringList SymbolNamesAt(int src_index, int line) const {
    (void)src_index;
    (void)line;
    return {};
  }
  // The project's life: closing a project closes the array windows, clears the breakpoints and
  // forgets the symbol data.
  virtual void CloseArrayWindows() {}
  virtual void ClearBreakpoints() {}
  virtual void ClearDebugInfo() {}
  virtual bool IsDebugMode() const { return false; }
  virtual bool IsHalted() const { return false; }
};

// The do-nothing debugger, for windows created before a real one exists and for tests.
inline DebuggerHooks& NoDebugger() {
  static DebuggerHooks none;
  return none;
}
