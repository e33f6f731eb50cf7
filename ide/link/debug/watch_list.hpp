// The variable window's model: watched names with their resolved variables and last values.
//
// An entry is a global's name or "function:name". Each keeps its name and a copy of what it
// resolved to (never a pointer into the symbol data), so a new symbol load cannot leave it
// pointing into replaced data; entries are resolved again after every load. Values are read
// through the debug port and filled in as the reads complete.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "debug_port.hpp"
#include "debug_state.hpp"

namespace tarn::debug {

struct WatchEntry {
  enum State { kNothing = 0, kError = 1, kNote = 2, kValue = 3 };

  int id = 0;
  std::string name;
  std::string value_text;
  int state = kNothing;  // selects the value column's style
  std::string text_key;  // the message key of an error or note text ("" for a value)

  bool has_data = false;      // resolved at least once
  bool resolved = false;      // `variable` holds the variable the name denotes
  std::string function_name;  // the function the entry belongs to; "" for a global
  TSymVar variable;
  bool auto_update = true;
  bool no_value = true;  // no value read since the last resolution: the value is not editable
  bool valid = false;    // a value was read since the last stop
  int size = 0;
  int type = 0;
  uint16_t address = 0;
  std::array<uint8_t, 4> value{};
  int generation = 0;  // counts resolutions; a read of an older one is dropped
};

class WatchList {
 public:
  WatchList(DebugState& state, DebugPort& port) : state_(state), port_(port) {}

  // Told whenever an entry's text, state or data changed (-1: the whole list).
  void OnChanged(std::function<void(int id)> f) { changed_ = std::move(f); }

  const std::vector<WatchEntry>& entries() const { return entries_; }
  const WatchEntry* Find(int id) const;
  // Index of the first entry named exactly so, -1 when none.
  int FindWatch(const std::string& name) const;

  // VarWinInsert1: an empty entry; its name comes through SetName.
  int Append(const std::string& name = {});
  // The name column was edited.
  void SetName(int id, const std::string& name);
  // ToVarWindow1: the word at an editor's caret; messages IDS_211, IDS_212, IDS_213.
  bool AddFromCaret(const std::string& word, const std::string& path, int line);
  void Remove(int id);
  void ClearWatches();

  void ResolveWatch(int id);
  void ResolveWatches();
  void EvaluateWatch(int id, bool forced);
  void EvaluateWatches(bool forced);
  void InvalidateWatches();
  // The environment's language changed: the error and note texts are shown in the new one.
  void Retranslate();
  // At a stop: every value is outdated, every entry read again unless it is not auto-updated.
  void Refresh() {
    InvalidateWatches();
    EvaluateWatches(false);
  }
  void SetAutoUpdate(int id, bool on);
  // Whether the value column may be edited now.
  bool CanEditValue(int id) const;
  // The value column was edited: parse, write, read back. False when refused (IDS_244).
  bool WriteWatchValue(int id, const std::string& text);

 private:
  WatchEntry* Get(int id);
  void SetText(WatchEntry& e, const std::string& text, int state);
  // An error or note by its message key, in the debugger's language.
  void SetKeyText(WatchEntry& e, const char* key, int state);
  void ShowWatchValue(WatchEntry& e);
  void Changed(int id) {
    if (changed_) changed_(id);
  }

  DebugState& state_;
  DebugPort& port_;
  std::vector<WatchEntry> entries_;
  int next_id_ = 1;
  std::function<void(int)> changed_;
};

}  // namespace tarn::debug
