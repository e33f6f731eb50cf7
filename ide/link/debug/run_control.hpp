// Run control: the debug run, the two single steps, the stop request and leaving debug mode,
// and the module's status lines that move the program between running and halted.
//
// States: idle (not in debug mode), running (in debug mode, not halted) and halted (stopped at
// a line whose values can be read). A run or step command goes to the link as one request; the
// state changes when the module took it, so a failed command leaves the state as it was.
// Status lines that arrive while a command is on its way are handled after it completed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "debug_port.hpp"
#include "debug_state.hpp"
#include "module_output.hpp"

namespace tarn::debug {

class RunControl {
 public:
  RunControl(DebugState& state, DebugPort& port);

  // Told at each stop placed in the source (after `halted` is set) and on leaving debug mode;
  // the variable window and the array windows refresh from these.
  void OnStop(std::function<void()> f) { on_stop_.push_back(std::move(f)); }
  void OnLeave(std::function<void()> f) { on_leave_.push_back(std::move(f)); }

  // ---- action rules (`project_open`: a project is open)
  bool CanDebug(bool project_open) const;
  bool CanStep(bool project_open) const;
  bool CanStopProgram(bool project_open) const;
  bool CanLeaveDebugMode() const { return state_.debug_mode; }
  bool CanClearBreakpoints() const { return state_.breakpoints().count() != 0; }

  // ---- actions
  // Debug1: transfer check, then a run (which becomes a step into without breakpoints).
  void Debug();
  // StepInto1 (mode 2) and StepOver1 (mode 3).
  void Step(int mode, bool project_open);
  // Stop1: asks the running program to halt; the module's next status line tells the rest.
  void StopProgram();
  // DebugStop1 and every end of the program.
  void LeaveDebugMode();
  // The module of the debug run is gone (`reason`: "DEBUG_PORT_LOST" when its port was closed
  // or opened anew, "DEBUG_RESET" after a reset): debug mode is left and the Output page says
  // why. Nothing happens outside debug mode.
  void EndForGoneModule(const std::string& reason);

  // True with debug info; else the warning IDS_202.
  bool HasDebugInfo();
  // mode 1 run, 2 step into, 3 step over; the start action continues with mode 1.
  void RunDebug(int mode);
  bool run_pending() const { return run_pending_; }

  // ---- module output
  // Everything the module wrote on the serial link, block by block.
  void HandleModuleOutput(std::string_view block);
  void BreakpointReached(uint32_t address, uint32_t frame_base);
  void ShowErrorLocation(uint32_t address);
  ModuleOutputScanner& scanner() { return scanner_; }

 private:
  void FinishRun(const RunOutcome& outcome, bool was_debug_mode, bool was_halted);
  void HandleEvent(const StatusEvent& e);
  void Notify(const std::vector<std::function<void()>>& listeners);

  DebugState& state_;
  DebugPort& port_;
  ModuleOutputScanner scanner_;
  bool run_pending_ = false;
  std::vector<StatusEvent> deferred_;
  std::vector<std::function<void()>> on_stop_;
  std::vector<std::function<void()>> on_leave_;
};

}  // namespace tarn::debug
