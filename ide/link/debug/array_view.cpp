/*
 * Keeps the rows of one array and reads their values only when a cell is asked for. Bind takes the
 * layout from the symbol data, a refresh marks the rows stale, and CellText then starts a read for
 * a row without a fresh value. When the read completes, it fills the rows and calls rows_changed_,
 * so the next CellText finds them. Each read carries the generation_ it was issued in, and raising
 * that number makes its late reply void.
 */
#include "array_view.hpp"

#include "link_texts.hpp"
#include "value_format.hpp"

namespace tarn::debug {

ArrayView::ArrayView(DebugState& state, DebugPort& port, std::string function_name,
                     std::string variable_name)
    : state_(state),
      port_(port),
      function_name_(std::move(function_name)),
      variable_name_(std::move(variable_name)),
      caption_(link::FormatText("Array: %s", variable_name_.c_str())) {}

void ArrayView::Bind() {
  ++generation_;  // reads of the old layout are dropped
  // A dropped reply no longer clears this flag, and a row left pending would not be asked for
  // again.
  for (Row& r : rows_) r.pending = false;
  VariableLookup r = state_.symbols().LookupVariable(function_name_, variable_name_);
  const TSymVar* v = r.variable;
  known_ = v && (v->flags & kVarArray) && v->dims.size() <= kMaxDims && !v->dims.empty();
  if (!known_) return;
  elem_type_ = v->type;
  elem_size_ = TypeSize(v->type);
  base_address_ = v->address;
  var_flags_ = v->flags;
  dims_.assign(v->dims.begin(), v->dims.end());
  int64_t count = 1;
  // Capping at every step keeps the product from overflowing: 300 by 300 is 90000 and becomes
  // 65536.
  for (int d : dims_) count = std::min<int64_t>(count * d, 0x10000);
  elem_count_ = static_cast<int>(count);
  // Only the row count follows the new layout: the rows keep the values stored at their last
  // read (a manual window shows them again after a compile), new rows have none.
  rows_.resize(static_cast<size_t>(elem_count_));
}

std::string ArrayView::IndexText(int row) const {
  std::vector<int> index(dims_.size());
  // The last dimension runs fastest. With dimensions 2 and 3, row 4 gives 4 % 3 = 1, then 4 / 3 =
  // 1, so the text is "1,1". A size of 0 counts as 1 to avoid dividing by zero.
  for (size_t k = dims_.size(); k-- > 0;) {
    int size = dims_[k] > 0 ? dims_[k] : 1;
    index[k] = row % size;
    row /= size;
  }
  std::string text;
  for (size_t k = 0; k < index.size(); ++k) {
    if (k) text += ",";
    text += std::to_string(index[k]);
  }
  return text;
}

bool ArrayView::InContext() const {
  // A global has no scope; an unknown function has none either.
  if (function_name_.empty() || !state_.symbols().FindScope(function_name_)) return true;
  return state_.break_scope && state_.break_scope->name == function_name_;
}

bool ArrayView::ValueUpright() const {
  return InContext() && read_values_ && state_.debug_mode && known_;
}

std::string ArrayView::StoredText(int row) const {
  const Row& r = rows_[static_cast<size_t>(row)];
  if (!r.has_value) return "????";
  return FormatValue(elem_type_, r.value.data(), r.value.size(), true, port_.IsOrskaUnit());
}

std::string ArrayView::CellText(int row, int column) {
  if (row < 0 || row >= elem_count_) return {};
  if (column == 0) return IndexText(row);
  if (!state_.debug_mode) return ArrayWindowText("IDS_1", state_.language());
  if (!state_.halted) return "????";
  if (!InContext()) return ArrayWindowText("IDS_2", state_.language());
  if (!known_) return state_.Text("IDS_226");
  if (!read_values_) return StoredText(row);
  Row& r = rows_[static_cast<size_t>(row)];
  // A failed row is not tried again until the next refresh; otherwise every repaint would start
  // another read.
  if (!r.fresh && !r.pending && !r.failed) ReadFrom(row);
  if (r.fresh) return StoredText(row);
  return "????";
}

void ArrayView::ReadFrom(int row) {
  uint32_t count;
  // With 20 visible rows the first read from row 0 takes 24. Rows 24 to 27 are then read singly,
  // and row 28 takes 7 because it is a multiple of 7.
  if (reload_rows_) {
    count = static_cast<uint32_t>(visible_rows_ + 4);
    reload_rows_ = false;
  } else {
    count = row % 7 == 0 ? 7 : 1;
  }
  count = std::min<uint32_t>(count, static_cast<uint32_t>(elem_count_ - row));
  count = std::min<uint32_t>(count, kMaxReadBytes / static_cast<uint32_t>(elem_size_));
  // A global's offset is subtracted from global_base, a local's is added to frame_base. Cutting
  // the sum to 16 bits makes negative local offsets work: 0x1000 + 0xFFFC becomes 0x0FFC.
  uint32_t array_address =
      (var_flags_ & kVarGlobal)
          ? static_cast<uint32_t>(state_.global_base) - (base_address_ & 0xFFFF)
          : static_cast<uint32_t>(state_.frame_base) + (base_address_ & 0xFFFF);
  uint16_t address = static_cast<uint16_t>(array_address + static_cast<uint32_t>(row) *
                                                               static_cast<uint32_t>(elem_size_));
  // Marked before the call, so that a port completing at once can clear the flag again.
  for (uint32_t k = 0; k < count; ++k) rows_[row + k].pending = true;
  ++reads_;
  read_counts_.push_back(count);
  const int generation = generation_;
  const uint32_t bytes = count * static_cast<uint32_t>(elem_size_);
  port_.ReadMemory(
      address, bytes,
      [this, generation, row, count, bytes](int result, const std::vector<uint8_t>& data) {
        // This must come before any access to rows_, which Bind may have made shorter since the
        // read was issued.
        if (generation != generation_) return;  // another refresh or layout
        // A short reply fails the whole run; the rows keep their earlier values.
        bool ok = result == 0 && data.size() >= bytes;
        for (uint32_t k = 0; k < count; ++k) {
          Row& r = rows_[row + k];
          r.pending = false;
          if (!ok) {
            r.failed = true;
            continue;
          }
          // Elements shorter than four bytes leave no remains of an older value behind.
          r.value.fill(0);
          std::copy(data.begin() + k * elem_size_, data.begin() + (k + 1) * elem_size_,
                    r.value.begin());
          r.has_value = true;
          r.fresh = true;
        }
        if (rows_changed_) rows_changed_(row, static_cast<int>(count));
      });
}

// Only the flags are reset. The values stay, so a refresh without reading can show them again.
void ArrayView::StartRefresh(bool read) {
  ++generation_;
  for (Row& r : rows_) {
    r.fresh = false;
    r.pending = false;
    r.failed = false;
  }
  if (read) reload_rows_ = true;
  read_values_ = read;
}

void ArrayView::RequestRefresh(bool stepping) {
  StartRefresh(refresh_mode_ == kAuto || (refresh_mode_ == kAtBreakpoint && !stepping));
  // State 1 together with refreshed_ lets the next Painted move on to state 2.
  refresh_state_ = 1;
  refreshed_ = true;
  if (rows_changed_) rows_changed_(0, elem_count_);
}

void ArrayView::RefreshNow() {
  StartRefresh(true);
  if (rows_changed_) rows_changed_(0, elem_count_);
}

void ArrayView::SetRefreshMode(int mode) {
  refresh_mode_ = mode;
  if (rows_changed_) rows_changed_(0, elem_count_);
}

}  // namespace tarn::debug
