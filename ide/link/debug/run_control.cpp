/*
 * Moves the debugged program between idle, running and halted from two sides: the user's commands
 * and the module's output. Commands gather in RunDebug, go to the port as one request and end in
 * FinishRun, which commits or takes back the state change. Output blocks pass through the scanner,
 * and their events reach HandleEvent, which records stops and leaves debug mode. Both sides write
 * the shared DebugState, so events that come while a command is pending wait in deferred_ until
 * FinishRun has settled the state.
 */
#include "run_control.hpp"

#include "link_texts.hpp"

namespace tarn::debug {

RunControl::RunControl(DebugState& state, DebugPort& port)
    : state_(state), port_(port), scanner_(state.language()) {}

bool RunControl::CanDebug(bool project_open) const {
  return port_.IsSerialLinkOpen() && project_open && state_.symbols().debug_info() &&
         !state_.debug_mode && !run_pending_;
}

bool RunControl::CanStep(bool project_open) const {
  return port_.IsSerialLinkOpen() && project_open && state_.debug_mode && state_.halted &&
         !port_.MemoryBusy() && !run_pending_;
}

bool RunControl::CanStopProgram(bool project_open) const {
  return port_.IsSerialLinkOpen() && project_open && state_.debug_mode && !state_.halted;
}

bool RunControl::HasDebugInfo() {
  if (state_.symbols().debug_info()) return true;
  state_.env().ShowMessage(BoxKind::Warning, "IDS_202", state_.Text("IDS_202"));
  return false;
}

void RunControl::Debug() {
  if (!state_.env().CheckTransferred()) return;
  state_.env().ClearLineMark();
  RunDebug(1);
}

void RunControl::Step(int mode, bool project_open) {
  // Missing debug info is told to the user with a warning, while a step that is merely not
  // possible now is dropped silently by CanStep.
  if (!HasDebugInfo()) return;
  if (!CanStep(project_open)) return;
  state_.env().ClearLineMark();
  state_.stepping = true;
  RunDebug(mode);
}

void RunControl::StopProgram() {
  port_.SendStop();
}

void RunControl::RunDebug(int mode) {
  if (run_pending_) return;
  if (!HasDebugInfo() || !state_.env().CheckTransferred()) return;
  const bool was_debug_mode = state_.debug_mode;
  const bool was_halted = state_.halted;
  state_.env().SetEditorsReadOnly(true);
  state_.env().ClearLineMark();
  RunRequest request;
  const BreakpointTable& table = state_.breakpoints();
  for (int slot = 0; slot < BreakpointTable::kSlots; ++slot) {
    if (table.line(slot) == -1) continue;
    // A breakpoint on a line without an address is left out of the request. If no breakpoint has
    // one, the list stays empty and a first run with mode 1 goes out as mode 2, just as with an
    // empty table.
    if (auto a = state_.symbols().LineToAddress(table.src(slot) & 0xFF, table.line(slot)))
      request.addresses.push_back(*a);
  }
  // Entering debug mode always sends the table.
  if (!was_debug_mode) state_.breakpoints().changed() = true;
  request.bp_changed = state_.breakpoints().changed();
  // Tests the caller's mode, not request.mode, so a first run that is turned into a step into
  // still reads the global base.
  request.read_global_base = mode == 1;
  // A first run without a breakpoint halts at the program's first line.
  request.mode = (mode == 1 && !was_debug_mode && request.addresses.empty()) ? 2 : mode;
  request.flag = was_debug_mode ? 1 : 0;
  // A step has cleared `halted` already; it is back if the command fails.
  state_.halted = false;
  // Must be set before StartRun: a port such as LinkDebugPort completes inside the call, and
  // setting it afterwards would undo FinishRun's reset and block later runs.
  run_pending_ = true;
  port_.StartRun(request, [this, was_debug_mode, was_halted](const RunOutcome& outcome) {
    FinishRun(outcome, was_debug_mode, was_halted);
  });
}

void RunControl::FinishRun(const RunOutcome& outcome, bool was_debug_mode, bool was_halted) {
  run_pending_ = false;
  state_.breakpoints().changed() = outcome.bp_changed;
  if (outcome.global_base_read) state_.global_base = outcome.global_base;
  if (outcome.run_accepted) {
    state_.stepping = false;
    state_.halted = false;
    state_.debug_mode = true;
  } else {
    // The module did not take the command: the state stays as it was.
    state_.halted = was_halted;
    // Takes back what RunDebug did to the editors: a failed first run makes them writable again,
    // and a failed command from a halt shows the stop line that was cleared before sending.
    if (!was_debug_mode) {
      state_.env().SetEditorsReadOnly(false);
    } else if (was_halted && state_.break_src < state_.symbols().src_count()) {
      state_.env().ShowStopLine(state_.symbols().src_name(state_.break_src), state_.break_line);
    }
  }
  std::vector<StatusEvent> events;
  // The events are moved out first, so that a listener that starts another run can cause new
  // deferrals without changing the list being walked.
  events.swap(deferred_);
  for (const StatusEvent& e : events) HandleEvent(e);
}

void RunControl::LeaveDebugMode() {
  state_.env().ClearLineMark();
  state_.env().SetEditorsReadOnly(false);
  state_.debug_mode = false;
  // The listeners run with debug_mode already false but global_base still at its old value; it is
  // zeroed after them.
  Notify(on_leave_);
  state_.global_base = 0;
}

void RunControl::EndForGoneModule(const std::string& reason) {
  if (!state_.debug_mode) return;
  LeaveDebugMode();
  state_.env().WriteTerminal(state_.Text(reason));
  state_.env().ShowOutputPage();
}

void RunControl::HandleModuleOutput(std::string_view block) {
  scanner_.SetLanguage(state_.language());
  ScanResult r = scanner_.Scan(block);
  // The text of the whole block is written before its events are handled, so a message about the
  // program's end is in the terminal before debug mode is left.
  if (!r.output.empty()) state_.env().WriteTerminal(r.output);
  if (!block.empty()) state_.env().ShowOutputPage();
  for (const StatusEvent& e : r.events) {
    // A Break handled now would set halted, and FinishRun would clear it again on accepting the
    // command, losing the stop. Kept back, it is applied after that, in the order of arrival.
    if (run_pending_) {
      deferred_.push_back(e);
    } else {
      HandleEvent(e);
    }
  }
}

void RunControl::HandleEvent(const StatusEvent& e) {
  switch (e.kind) {
    case StatusEvent::Kind::Break: BreakpointReached(e.address, e.frame); break;
    case StatusEvent::Kind::Stop:
    case StatusEvent::Kind::Reset:
      if (state_.debug_mode) LeaveDebugMode();
      break;
    case StatusEvent::Kind::Error:
      // Debug mode is left first because that clears the line mark; the error line is shown
      // afterwards. The location is shown outside debug mode too.
      if (state_.debug_mode) LeaveDebugMode();
      if (e.parsed) ShowErrorLocation(e.address);
      break;
    case StatusEvent::Kind::Start:
    case StatusEvent::Kind::Bootloader: break;
  }
}

void RunControl::BreakpointReached(uint32_t address, uint32_t frame_base) {
  const SymbolData& symbols = state_.symbols();
  if (!symbols.debug_info()) return;
  // Needs an exact match in the line table; an address between two entries places no stop.
  std::optional<SourceLine> place = symbols.AddressToLine(address);
  if (!place || place->src >= symbols.src_count()) return;
  state_.frame_base = static_cast<int>(frame_base);
  state_.break_src = place->src;
  state_.break_line = place->line;
  state_.break_scope = symbols.FindScopeAt(place->src, place->line);
  const std::string& path = symbols.src_name(place->src);
  DebugEnv& env = state_.env();
  if (!env.FileExists(path)) {
    env.ShowMessage(BoxKind::Error, "IDS_148",
                    link::FormatText(state_.Text("IDS_148").c_str(), path.c_str()));
    return;
  }
  if (!env.ShowStopLine(path, place->line)) return;
  // The cache still holds values from before the run, so it is emptied before the listeners read
  // variables for this stop.
  port_.ClearMemoryCache();
  state_.halted = true;
  Notify(on_stop_);
}

void RunControl::ShowErrorLocation(uint32_t address) {
  const SymbolData& symbols = state_.symbols();
  if (!symbols.debug_info()) return;
  // An error address may lie inside a line's code, so the nearest-line lookup is used here instead
  // of the exact one for breakpoints.
  std::optional<SourceLine> place = symbols.AddressToNearestLine(address);
  if (!place || place->src >= symbols.src_count()) return;
  state_.env().ShowErrorLine(symbols.src_name(place->src), place->line);
}

void RunControl::Notify(const std::vector<std::function<void()>>& listeners) {
  for (const auto& f : listeners) f();
}

}  // namespace tarn::debug
