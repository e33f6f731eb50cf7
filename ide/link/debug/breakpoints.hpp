// The sixteen breakpoint slots: file index and 0-based line each, never addresses, so that a
// compile that moves code keeps the breakpoints on their lines.
#pragma once

#include <array>

namespace tarn::debug {

class BreakpointTable {
 public:
  static constexpr int kSlots = 16;

  // Slot holding the place, -1 when none.
  int FindBreakpoint(int src, int line) const;
  // Takes the first free slot; nothing when all are used.
  void AddBreakpoint(int src, int line);
  void RemoveBreakpoint(int src, int line);
  // Empties every slot and marks the table changed.
  void ClearBreakpoints();

  int count() const { return count_; }
  int src(int slot) const { return src_[slot]; }
  int line(int slot) const { return line_[slot]; }  // -1: free
  // The table changed since it was last sent to the module.
  bool changed() const { return changed_; }
  bool& changed() { return changed_; }

 private:
  int count_ = 0;
  std::array<int, kSlots> src_{};
  std::array<int, kSlots> line_{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  bool changed_ = false;
};

}  // namespace tarn::debug
