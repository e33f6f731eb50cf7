// The model of one array window: the array's layout, one row per element with its index text
// and last value, the three refresh modes and the refresh cycle that the windows' shared timer
// drives. Values are read through the debug port in runs of rows (a screenful and 4 after a
// refresh request, then 7 at every seventh row) and filled in as the reads complete.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "debug_port.hpp"
#include "debug_state.hpp"

namespace tarn::debug {

class ArrayView {
 public:
  static constexpr int kMaxDims = 16;
  static constexpr uint32_t kMaxReadBytes = 0x10000;
  enum RefreshMode { kAuto = 0, kAtBreakpoint = 1, kManual = 2 };

  ArrayView(DebugState& state, DebugPort& port, std::string function_name,
            std::string variable_name);

  // Told when rows got new values (first row, count) so the window repaints them.
  void OnRowsChanged(std::function<void(int, int)> f) { rows_changed_ = std::move(f); }

  // Looks the array up again in the current symbol data. A variable that is gone (or no longer
  // an array) keeps the previous layout, and the window reads nothing until it is back.
  void Bind();
  std::string IndexText(int row) const;
  // Text of a cell; asking for a value not yet read this refresh starts its read.
  std::string CellText(int row, int column);
  // The value column is drawn upright only with current values in context.
  bool ValueUpright() const;
  // Rows the window shows at once (its height over the row height).
  void SetVisibleRows(int rows) { visible_rows_ = rows > 0 ? rows : 1; }

  // A stop, leaving debug mode or the opening asks for a refresh; mode decides whether values
  // are read or the stored ones shown again.
  void RequestRefresh(bool stepping);
  // The refresh button: read in every mode.
  void RefreshNow();
  void SetRefreshMode(int mode);
  // The window painted: a requested refresh has been shown (a paint before the refresh ran
  // shows the old values and does not count).
  void Painted() {
    if (refresh_state_ == 1 && refreshed_) refresh_state_ = 2;
  }

  const std::string& caption() const { return caption_; }
  const std::string& function_name() const { return function_name_; }
  const std::string& variable_name() const { return variable_name_; }
  bool known() const { return known_; }
  int elem_count() const { return elem_count_; }
  int elem_type() const { return elem_type_; }
  int elem_size() const { return elem_size_; }
  const std::vector<int>& dims() const { return dims_; }
  int refresh_mode() const { return refresh_mode_; }
  int refresh_state() const { return refresh_state_; }
  // 1 asks for a refresh (the timer runs it), 0 ends it.
  void set_refresh_state(int s) {
    refresh_state_ = s;
    refreshed_ = false;
  }
  bool read_values() const { return read_values_; }
  // Reads issued and the bytes asked for, for tests and the benchmark.
  int reads() const { return reads_; }
  const std::vector<uint32_t>& read_counts() const { return read_counts_; }

 private:
  struct Row {
    std::array<uint8_t, 4> value{};
    bool has_value = false;
    bool fresh = false;    // read since the last refresh request
    bool pending = false;  // a read for it is on its way
    bool failed = false;   // its read failed in this refresh
  };
  bool InContext() const;
  void StartRefresh(bool read);
  void ReadFrom(int row);
  std::string StoredText(int row) const;

  DebugState& state_;
  DebugPort& port_;
  std::string function_name_;
  std::string variable_name_;
  std::string caption_;
  bool known_ = false;
  int elem_type_ = 0;
  int elem_size_ = 1;
  uint32_t base_address_ = 0;
  uint32_t var_flags_ = 0;
  std::vector<int> dims_;
  int elem_count_ = 0;
  std::vector<Row> rows_;
  int refresh_mode_ = kAuto;
  bool read_values_ = false;
  bool reload_rows_ = true;
  int refresh_state_ = 0;
  bool refreshed_ = false;  // RequestRefresh ran since the refresh was asked for
  int visible_rows_ = 20;
  int generation_ = 0;
  int reads_ = 0;
  std::vector<uint32_t> read_counts_;
  std::function<void(int, int)> rows_changed_;
};

}  // namespace tarn::debug
