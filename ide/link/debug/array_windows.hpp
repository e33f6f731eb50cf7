// The sixteen array-window slots: opening a window for the word at the caret, refresh requests
// at stops, the shared refresh timer that lets one window read per tick, rebinding after a
// compile and closing at the project's close.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "array_view.hpp"

namespace tarn::debug {

class ArrayWindows {
 public:
  static constexpr int kSlots = 16;
  static constexpr int kTimerMs = 100;

  ArrayWindows(DebugState& state, DebugPort& port) : state_(state), port_(port) {}

  // Told when a window was opened (its slot) or closed; the window layer creates and closes
  // the real windows and keeps the window list.
  void OnOpened(std::function<void(int)> f) { opened_ = std::move(f); }
  void OnClosed(std::function<void(int)> f) { closed_ = std::move(f); }
  // Told when a refresh was asked for: the refresh timer runs until none is pending.
  void OnRefreshPending(std::function<void()> f) { refresh_asked_ = std::move(f); }

  // ShowArray1: a window for the word at an editor's caret. The slot, or -1 (with IDS_245,
  // IDS_211, IDS_247, IDS_248 or IDS_358 where the Part names them).
  int Open(const std::string& word, const std::string& path, int line);
  ArrayView* view(int slot) { return slots_[static_cast<size_t>(slot)].get(); }
  int open_count() const;
  // The window's close handler: frees its slot.
  void Forget(int slot);
  // The project closed: every window closes.
  void CloseArrayWindows();
  // At each stop and on leaving debug mode.
  void RefreshArrayWindows();
  void RequestArrayRefresh(int slot);
  // After a compile: every window looks its array up again.
  void RebindArrayWindows();
  // The refresh timer (every 100 ms while refresh_pending()): the first requested window
  // refreshes, the others wait.
  void TimerTick();
  bool refresh_pending() const { return refresh_pending_; }

 private:
  DebugState& state_;
  DebugPort& port_;
  std::array<std::unique_ptr<ArrayView>, kSlots> slots_;
  bool refresh_pending_ = false;
  std::function<void(int)> opened_;
  std::function<void(int)> closed_;
  std::function<void()> refresh_asked_;
};

}  // namespace tarn::debug
