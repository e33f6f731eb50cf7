/*
 * Joins the symbol data with the breakpoint table and turns a variable's symbol entry into a
 * module address. A breakpoint is set only on a line for which the symbols give code, and
 * addresses follow whatever frame and global base are stored at the time.
 */
#include "debug_state.hpp"

#include "link_texts.hpp"

namespace tarn::debug {

SymbolData::LoadStatus DebugState::LoadSymbolFile(const std::string& path) {
  debug_mode = false;
  break_scope = nullptr;
  SymbolData::LoadStatus status = symbols_.Load(path, lang_);
  if (status == SymbolData::LoadStatus::Refused && !symbols_.message().empty())
    env_.WriteTerminal(symbols_.message() + "\r\n");
  return status;
}

// The address is written only for results 1 and 2; with 0 the caller's value stays as it was.
int DebugState::GetBreakpointState(int src, int line, uint32_t* address) const {
  if (!symbols_.debug_info() || src < 0) return 0;
  std::optional<uint32_t> a = symbols_.LineToAddress(src, line);
  if (!a) return 0;
  if (address) *address = *a;
  return breakpoints_.FindBreakpoint(src, line) >= 0 ? 2 : 1;
}

bool DebugState::ToggleBreakpoint(const std::string& path, int line) {
  if (!symbols_.debug_info()) return false;
  int src = symbols_.FindSourceIndex(path);
  if (src < 0 || !symbols_.LineToAddress(src, line)) return false;
  breakpoints_.changed() = true;
  if (breakpoints_.FindBreakpoint(src, line) >= 0) {
    breakpoints_.RemoveBreakpoint(src, line);
    return false;
  }
  // Checked after the removal branch, so a click on a set breakpoint still clears it when the
  // table is full.
  if (breakpoints_.count() >= BreakpointTable::kSlots) {
    env_.ShowMessage(BoxKind::Warning, "IDS_138", Text("IDS_138"));
    return false;
  }
  breakpoints_.AddBreakpoint(src, line);
  return true;
}

void DebugState::ClearBreakpoints() {
  breakpoints_.ClearBreakpoints();
  env_.RepaintEditors();
}

// Globals count down from global_base, everything else up from frame_base. With frame_base 0x2000,
// offset 8 and size 2, a parameter slot on the 32-bit unit gives 0x2008 + 2 = 0x200A; size must
// not exceed 4 there.
uint16_t DebugState::VariableAddress(const TSymVar& var, int size, bool orska,
                                     bool parameter_slot) const {
  uint32_t offset = var.address & 0xFFFF;
  uint32_t address;
  if (var.flags & kVarGlobal) {
    address = static_cast<uint32_t>(global_base) - offset;
  } else {
    address = static_cast<uint32_t>(frame_base) + offset;
    // On the 32-bit unit a parameter fills a 4-byte slot; a narrower value lies at its end.
    if (parameter_slot && orska && (var.flags & kVarParameter)) address += 4 - size;
  }
  return static_cast<uint16_t>(address);
}

}  // namespace tarn::debug
