/*
 * Gives each array window a slot that owns its ArrayView, and spreads requested reads over timer
 * ticks. Open fills a slot and announces it through a callback; Forget or CloseArrayWindows
 * empties it again. A refresh request only marks the view and sets the shared pending flag, and
 * TimerTick starts the read later.
 */
#include "array_windows.hpp"

namespace tarn::debug {

int ArrayWindows::open_count() const {
  int n = 0;
  for (const auto& s : slots_) n += s ? 1 : 0;
  return n;
}

int ArrayWindows::Open(const std::string& word, const std::string& path, int line) {
  const SymbolData& symbols = state_.symbols();
  int src = symbols.FindSourceIndex(path);
  // An empty word or a file unknown to the symbol data ends quietly, without a message box.
  if (word.empty() || src < 0) return -1;
  int slot = -1;
  for (int i = 0; i < kSlots && slot < 0; ++i)
    if (!slots_[static_cast<size_t>(i)]) slot = i;
  auto fail = [&](const char* key, BoxKind kind) {
    state_.env().ShowMessage(kind, key, state_.Text(key));
    return -1;
  };
  if (slot < 0) return fail("IDS_245", BoxKind::Warning);
  VariableLookup found = symbols.LookupVariableAt(src, line, word);
  const TSymVar* v = found.variable;
  if (!v) return fail("IDS_211", BoxKind::Error);
  // Tested before the array flag, so a variable carrying both is reported as a pointer.
  if (v->flags & kVarPointer) return fail("IDS_247", BoxKind::Error);
  if (!(v->flags & kVarArray)) return fail("IDS_248", BoxKind::Error);
  if (v->flags & kVarFlash) return fail("IDS_358", BoxKind::Error);
  auto view = std::make_unique<ArrayView>(state_, port_, found.function_name, word);
  view->Bind();
  slots_[static_cast<size_t>(slot)] = std::move(view);
  // The slot must be filled by now, because the window layer fetches the view by this number.
  if (opened_) opened_(slot);
  slots_[static_cast<size_t>(slot)]->RequestRefresh(state_.stepping);
  return slot;
}

void ArrayWindows::Forget(int slot) {
  if (slot < 0 || slot >= kSlots || !slots_[static_cast<size_t>(slot)]) return;
  slots_[static_cast<size_t>(slot)].reset();
}

void ArrayWindows::CloseArrayWindows() {
  for (int i = 0; i < kSlots; ++i) {
    if (!slots_[static_cast<size_t>(i)]) continue;
    // Called while the view still exists, since the window holds a reference to it.
    if (closed_) closed_(i);
    slots_[static_cast<size_t>(i)].reset();
  }
}

void ArrayWindows::RequestArrayRefresh(int slot) {
  ArrayView* v = view(slot);
  if (!v) return;
  refresh_pending_ = true;
  v->set_refresh_state(1);
  if (refresh_asked_) refresh_asked_();
}

void ArrayWindows::RefreshArrayWindows() {
  for (int i = 0; i < kSlots; ++i) RequestArrayRefresh(i);
}

void ArrayWindows::RebindArrayWindows() {
  if (!state_.symbols().debug_info()) return;
  for (auto& s : slots_)
    if (s) s->Bind();
}

void ArrayWindows::TimerTick() {
  if (!refresh_pending_) return;
  refresh_pending_ = false;
  for (auto& s : slots_) {
    if (!s || s->refresh_state() == 0) continue;
    // State 2 is only cleared and does not use up the tick, so the loop goes on to the next slot.
    if (s->refresh_state() == 2) {
      s->set_refresh_state(0);
      continue;
    }
    s->RequestRefresh(state_.stepping);
    // Set again so that another tick follows; the flag stays down only after a pass that starts no
    // read.
    refresh_pending_ = true;
    return;
  }
}

}  // namespace tarn::debug
