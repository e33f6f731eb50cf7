// The debugger's state beside the symbol data: the breakpoint table, the run state (idle,
// running, halted), the place and frame of the current stop and the base of the global data,
// with the breakpoint operations the editor's gutter uses and the target address of a variable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "breakpoints.hpp"
#include "debug_env.hpp"
#include "symbol_data.hpp"

namespace tarn::debug {

class DebugState {
 public:
  DebugState(DebugEnv& env, Language lang = Language::German) : env_(env), lang_(lang) {}

  void SetLanguage(Language lang) { lang_ = lang; }
  Language language() const { return lang_; }
  DebugEnv& env() { return env_; }
  std::string Text(const std::string& key) const { return DebugText(key, lang_); }

  SymbolData& symbols() { return symbols_; }
  const SymbolData& symbols() const { return symbols_; }
  BreakpointTable& breakpoints() { return breakpoints_; }
  const BreakpointTable& breakpoints() const { return breakpoints_; }

  // Loads the symbol file; leaves debug mode's flag (only the flag) and forgets the stop's
  // scope, which pointed into the old data. A refused file's message goes to the terminal.
  SymbolData::LoadStatus LoadSymbolFile(const std::string& path);

  // 0 no code on the line, 1 code, 2 a breakpoint; with 1 and 2 the line's code address.
  int GetBreakpointState(int src, int line, uint32_t* address = nullptr) const;
  // A click in the gutter: true when a breakpoint was set.
  bool ToggleBreakpoint(const std::string& path, int line);
  void ClearBreakpoints();

  // True while the program stands in the function of this scope, or for a global (no scope).
  bool InContext(const TSymScope* scope) const { return !scope || scope == break_scope; }
  // Where a variable's bytes lie on the module (16 bits); `size` is the bytes to be read.
  uint16_t VariableAddress(const TSymVar& var, int size, bool orska, bool parameter_slot) const;

  // Run state; see RunControl.
  bool debug_mode = false;
  bool halted = false;
  bool stepping = false;
  int break_src = 0;
  int break_line = 0;
  const TSymScope* break_scope = nullptr;
  int frame_base = 0;
  int global_base = 0;

 private:
  DebugEnv& env_;
  Language lang_;
  SymbolData symbols_;
  BreakpointTable breakpoints_;
};

}  // namespace tarn::debug
