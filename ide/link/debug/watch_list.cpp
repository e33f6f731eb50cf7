/*
 * Keeps the watched names and carries each from text to a shown value. ResolveWatch checks the
 * name and copies the variable it finds, EvaluateWatch starts a memory read, and its callback
 * stores the bytes and formats them. Reads complete later, so callbacks find their entry by id and
 * compare its generation instead of holding a pointer. Every change of text goes through Changed,
 * by which the view follows the list.
 */
#include "watch_list.hpp"

#include <cctype>

#include "value_format.hpp"

namespace tarn::debug {

// The pointer is good only until entries are added or removed, since the entries live in a vector.
const WatchEntry* WatchList::Find(int id) const {
  for (const WatchEntry& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}

WatchEntry* WatchList::Get(int id) {
  return const_cast<WatchEntry*>(Find(id));
}

int WatchList::FindWatch(const std::string& name) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return static_cast<int>(i);
  return -1;
}

int WatchList::Append(const std::string& name) {
  WatchEntry e;
  // Ids are not reused, so a read that completes after its entry was removed cannot land in
  // another one.
  e.id = next_id_++;
  e.name = name;
  entries_.push_back(e);
  Changed(-1);
  return e.id;
}

void WatchList::SetName(int id, const std::string& name) {
  WatchEntry* e = Get(id);
  if (!e) return;
  e->name = name;
  // What the old name showed goes: the new one is resolved and evaluated (without symbol data
  // it stays unresolved and shows nothing).
  SetText(*e, {}, WatchEntry::kNothing);
  ResolveWatch(id);
  Changed(id);
}

bool WatchList::AddFromCaret(const std::string& word, const std::string& path, int line) {
  if (word.empty()) return false;
  const SymbolData& symbols = state_.symbols();
  // A file the symbol data does not know is refused without a message.
  int src = symbols.FindSourceIndex(path);
  if (src < 0) return false;
  std::string name = word;
  VariableLookup found = symbols.LookupVariableAt(src, line, word);
  // A function's own variable or static local is named "function:name".
  if (found.variable && !found.function_name.empty()) name = found.function_name + ":" + word;
  if (!found.variable) {
    state_.env().ShowMessage(BoxKind::Error, "IDS_211", state_.Text("IDS_211"));
    return false;
  }
  if (found.variable->flags & kVarArray) {
    state_.env().ShowMessage(BoxKind::Error, "IDS_212", state_.Text("IDS_212"));
    return false;
  }
  state_.env().ShowOutputPage();
  // Compares the full name, so "main:i" and a global "i" can both be watched.
  if (FindWatch(name) >= 0) {
    state_.env().ShowMessage(BoxKind::Warning, "IDS_213", state_.Text("IDS_213"));
    return false;
  }
  int id = Append(name);
  ResolveWatch(id);
  return true;
}

void WatchList::Remove(int id) {
  std::erase_if(entries_, [id](const WatchEntry& e) { return e.id == id; });
  Changed(-1);
}

void WatchList::ClearWatches() {
  entries_.clear();
  Changed(-1);
}

void WatchList::SetText(WatchEntry& e, const std::string& text, int state) {
  e.state = state;
  e.value_text = text;
  // Cleared so that Retranslate leaves values alone; SetKeyText sets its key only after this call
  // for the same reason.
  e.text_key.clear();
  Changed(e.id);
}

void WatchList::SetKeyText(WatchEntry& e, const char* key, int state) {
  SetText(e, state_.Text(key), state);
  e.text_key = key;
}

void WatchList::Retranslate() {
  for (WatchEntry& e : entries_)
    if (!e.text_key.empty()) e.value_text = state_.Text(e.text_key);
  Changed(-1);
}

void WatchList::ShowWatchValue(WatchEntry& e) {
  // InvalidateWatches clears `valid`, so bytes from before the last stop are not formatted again.
  if (!e.resolved || !e.valid) return;
  SetText(e, FormatValue(e.type, e.value.data(), e.value.size(), true, port_.IsOrskaUnit()),
          WatchEntry::kValue);
}

void WatchList::ResolveWatch(int id) {
  WatchEntry* e = Get(id);
  // Without debug information the entry stays as it was, including what it resolved to earlier.
  if (!e || !state_.symbols().debug_info()) return;
  e->has_data = true;
  // Everything from the previous resolution is dropped before the name is checked, so each error
  // return below leaves an entry that is neither read nor editable.
  e->no_value = true;
  e->resolved = false;
  e->function_name.clear();
  e->variable = TSymVar{};
  // Reads still under way carry the old number and are discarded when they complete.
  ++e->generation;
  int colons = 0;
  size_t last_colon = 0;
  bool valid = true;
  for (size_t i = 0; i < e->name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(e->name[i]);
    if (c == ':') {
      ++colons;
      last_colon = i;
    } else if (!std::isalnum(c) && c != '_') {
      valid = false;
    }
  }
  // One colon must have text on both sides: "main:i" passes, while ":i", "main:" and "a:b:c" are
  // refused.
  if (!valid || colons > 1 ||
      (colons == 1 && (last_colon == 0 || last_colon + 1 == e->name.size()))) {
    SetKeyText(*e, "IDS_221", WatchEntry::kError);
    return;
  }
  std::string function = colons ? e->name.substr(0, last_colon) : std::string();
  std::string variable = colons ? e->name.substr(last_colon + 1) : e->name;
  VariableLookup r = state_.symbols().LookupVariable(function, variable);
  // A missing scope means the function is unknown; a known function without such a variable gets
  // the other message below.
  if (colons && !r.scope) {
    SetKeyText(*e, "IDS_228", WatchEntry::kError);
    return;
  }
  if (!r.variable) {
    SetKeyText(*e, "IDS_226", WatchEntry::kError);
    return;
  }
  // An array is shown in an array window, never read here: the entry says so, as adding it
  // from the editor does, and stays without a value to edit.
  if (r.variable->flags & kVarArray) {
    SetKeyText(*e, "IDS_212", WatchEntry::kError);
    return;
  }
  e->resolved = true;
  e->variable = *r.variable;
  e->function_name = function;
  // Forced, so an entry without automatic refresh still gets a first value.
  EvaluateWatch(id, true);
}

void WatchList::ResolveWatches() {
  // The ids are copied first because resolving calls the listener and the port; an id that has
  // gone by its turn is simply skipped.
  std::vector<int> ids;
  for (const WatchEntry& e : entries_) ids.push_back(e.id);
  for (int id : ids) ResolveWatch(id);
}

// Each test that fails leaves a note in place of the value or returns silently; only an entry that
// passes them all starts a read.
void WatchList::EvaluateWatch(int id, bool forced) {
  WatchEntry* e = Get(id);
  if (!e || !e->has_data || !e->resolved) return;
  if (!(state_.debug_mode && state_.halted)) {
    SetKeyText(*e, "IDS_236", WatchEntry::kNote);
    return;
  }
  // A function's variable is read only while the program is stopped in that function; "main:i"
  // shows the note when halted elsewhere. Globals skip this test.
  if (!e->function_name.empty() &&
      !(state_.break_scope && state_.break_scope->name == e->function_name)) {
    SetKeyText(*e, "IDS_238", WatchEntry::kNote);
    return;
  }
  if (!e->auto_update && !forced) {
    SetKeyText(*e, "IDS_240", WatchEntry::kNote);
    return;
  }
  if (e->variable.flags & (kVarArray | kVarFlash)) return;
  const int size = TypeSize(e->variable.type);
  const bool orska = port_.IsOrskaUnit();
  const uint16_t address = state_.VariableAddress(e->variable, size, orska, true);
  const int type = e->variable.type;
  const int generation = e->generation;
  port_.ReadMemory(
      address, static_cast<uint32_t>(size),
      [this, id, generation, size, type, address](int result, const std::vector<uint8_t>& bytes) {
        WatchEntry* w = Get(id);
        // Gone, resolved again meanwhile, or a failed read: nothing changes.
        if (!w || w->generation != generation || result != 0 ||
            bytes.size() < static_cast<size_t>(size))
          return;
        // From here on the value may be edited, as the type, size and address that WriteWatchValue
        // needs are stored with it.
        w->no_value = false;
        w->size = size;
        w->type = type;
        w->address = address;
        // The buffer holds 4 bytes and TypeSize gives at most 4, so the copy fits; the zeros
        // replace what a wider type left behind.
        w->value.fill(0);
        std::copy(bytes.begin(), bytes.begin() + size, w->value.begin());
        // Has to be set before ShowWatchValue, which returns at once for an entry that is not
        // valid.
        w->valid = true;
        ShowWatchValue(*w);
      });
}

void WatchList::EvaluateWatches(bool forced) {
  std::vector<int> ids;
  for (const WatchEntry& e : entries_) ids.push_back(e.id);
  for (int id : ids) EvaluateWatch(id, forced);
}

void WatchList::InvalidateWatches() {
  // The old text stays on display until an evaluation replaces it.
  for (WatchEntry& e : entries_) e.valid = false;
}

void WatchList::SetAutoUpdate(int id, bool on) {
  WatchEntry* e = Get(id);
  if (!e || !e->has_data) return;
  e->auto_update = on;
  // Switching off leaves the shown value alone. Switching on needs no force, since the flag was
  // set just before.
  if (on) EvaluateWatch(id, false);
}

bool WatchList::CanEditValue(int id) const {
  const WatchEntry* e = Find(id);
  return state_.debug_mode && state_.halted && state_.symbols().debug_info() && e && e->has_data &&
         !e->no_value;
}

bool WatchList::WriteWatchValue(int id, const std::string& text) {
  WatchEntry* e = Get(id);
  // CanEditValue requires a completed read since the last resolution, so the entry's type, size
  // and address are filled in.
  if (!e || !CanEditValue(id)) return false;
  e->value_text = text;  // shown until the next evaluation
  e->text_key.clear();
  ParsedValue v = ParseValue(text, e->type);
  if (!v.ok) {
    // A value out of range brings up two messages, the limit first and then the general refusal;
    // unreadable text brings up only the second.
    if (!v.message_key.empty())
      state_.env().ShowMessage(BoxKind::Error, v.message_key, state_.Text(v.message_key));
    state_.env().ShowMessage(BoxKind::Error, "IDS_244", state_.Text("IDS_244"));
    Changed(id);
    return false;
  }
  // For a 2-byte int, "300" becomes 0x2C 0x01, or 0x01 0x2C on the orska unit.
  std::string bytes = ValueBytes(v.value, e->size, port_.IsOrskaUnit());
  // The value is read back whatever the write reported, so that the column shows what the memory
  // holds and not what was typed.
  port_.WriteMemory(e->address, bytes, [this, id](int) { EvaluateWatch(id, true); });
  return true;
}

}  // namespace tarn::debug
