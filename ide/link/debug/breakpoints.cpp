/*
 * Keeps breakpoints in fixed slots where a line of -1 means free, so a removal leaves a gap that a
 * later addition fills.
 */
#include "breakpoints.hpp"

namespace tarn::debug {

int BreakpointTable::FindBreakpoint(int src, int line) const {
  for (int i = 0; i < kSlots; ++i)
    if (line_[i] != -1 && src_[i] == src && line_[i] == line) return i;
  return -1;
}

// Neither looks for a duplicate nor sets the changed flag; ToggleBreakpoint does both beforehand.
void BreakpointTable::AddBreakpoint(int src, int line) {
  for (int i = 0; i < kSlots; ++i) {
    if (line_[i] == -1) {
      src_[i] = src;
      line_[i] = line;
      ++count_;
      return;
    }
  }
}

void BreakpointTable::RemoveBreakpoint(int src, int line) {
  int slot = FindBreakpoint(src, line);
  if (slot < 0) return;
  line_[slot] = -1;
  --count_;
}

void BreakpointTable::ClearBreakpoints() {
  count_ = 0;
  line_.fill(-1);
  changed_ = true;
}

}  // namespace tarn::debug
