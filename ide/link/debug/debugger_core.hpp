// The debugger as the editors and the main window see it: the symbol data, the breakpoints,
// run control, the watch and array models over one debug port, behind the interface the editor
// windows call (gutter states, breakpoint clicks, value hints, completion names).
#pragma once

#include "array_windows.hpp"
#include "debug_port.hpp"
#include "debug_state.hpp"
#include "debugger_hooks.hpp"
#include "run_control.hpp"
#include "watch_list.hpp"

namespace tarn::debug {

class DebuggerCore : public DebuggerHooks {
 public:
  DebuggerCore(DebugEnv& env, DebugPort& port, Language lang = Language::German);

  DebugState& state() { return state_; }
  RunControl& run() { return run_; }
  WatchList& watches() { return watches_; }
  ArrayWindows& arrays() { return arrays_; }

  // After a compile and at project open: new symbol data, watches and array windows bound to it.
  void SymbolsLoaded(const std::string& sym_path);
  // The project closed: no symbol data, no breakpoints, no array windows.
  void ProjectClosed();
  // Told after every load of symbol data (the editors look up their file index again).
  void OnSymbolsLoaded(std::function<void()> f) { symbols_loaded_ = std::move(f); }
  // Told after a breakpoint was set or cleared through the hooks below.
  void OnBreakpointsChanged(std::function<void()> f) { breakpoints_changed_ = std::move(f); }

  // ---- DebuggerHooks
  int FindSourceIndex(const QString& path) const override;
  int GetBreakpointState(int src_index, int line) const override;
  bool ToggleBreakpoint(const QString& path, int line) override;
  // A hint whose reads complete at once is returned here; a later one is handed to the hint
  // listener (the editor shows it when it arrives).
  bool GetVariableHint(const QString& token, const QString& path, int column, int line,
                       QString& hint) override;
  bool LoadSymbolData(const QString& sym_path) override;
  QStringList SymbolNamesAt(int src_index, int line) const override;
  // A project's close, in the order the project calls them.
  void CloseArrayWindows() override;
  void ClearBreakpoints() override;
  void ClearDebugInfo() override;
  bool IsDebugMode() const override { return state_.debug_mode; }
  bool IsHalted() const override { return state_.halted; }

  void OnLateHint(std::function<void(const QString&)> f) { late_hint_ = std::move(f); }

 private:
  DebugState state_;
  DebugPort& port_;
  RunControl run_;
  WatchList watches_;
  ArrayWindows arrays_;
  std::function<void(const QString&)> late_hint_;
  std::function<void()> symbols_loaded_;
  std::function<void()> breakpoints_changed_;
};

}  // namespace tarn::debug
