/*
 * Turns the slot callbacks of ArrayWindows into real windows and drives its refresh timer. A
 * window goes along one of two paths: its own closed signal unlists it and frees the slot, or
 * ArrayWindows calls closeSlot and then frees the slot itself.
 */
#include "array_windows_ui.hpp"

namespace tarn::debug {

ArrayWindowsUi::ArrayWindowsUi(ArrayWindows& arrays, Language lang, QWidget* window_parent)
    : arrays_(arrays), lang_(lang), window_parent_(window_parent) {
  arrays_.OnOpened([this](int slot) { opened(slot); });
  arrays_.OnClosed([this](int slot) { closeSlot(slot); });
  // The timer runs only while a refresh is pending.
  ArrayTimer.setInterval(ArrayWindows::kTimerMs);
  connect(&ArrayTimer, &QTimer::timeout, this, [this] {
    arrays_.TimerTick();
    if (!arrays_.refresh_pending()) ArrayTimer.stop();
  });
  arrays_.OnRefreshPending([this] {
    if (!ArrayTimer.isActive()) ArrayTimer.start();
  });
}

// The callbacks capture this object, so they are emptied before it goes. A window already
// destroyed reads as null from its QPointer, which delete accepts.
ArrayWindowsUi::~ArrayWindowsUi() {
  arrays_.OnOpened({});
  arrays_.OnClosed({});
  arrays_.OnRefreshPending({});
  for (auto& w : windows_) delete w.data();
}

void ArrayWindowsUi::setLanguage(Language lang) {
  lang_ = lang;
  for (const auto& w : windows_)
    if (w) w->retranslate(lang);
}

void ArrayWindowsUi::opened(int slot) {
  ArrayView* view = arrays_.view(slot);
  auto* w = new ArrayWindow(*view, lang_, window_parent_);
  windows_[static_cast<size_t>(slot)] = w;
  connect(w, &ArrayWindow::closed, this, [this, slot, w] {
    if (unlisted_) unlisted_(w);
    windows_[static_cast<size_t>(slot)] = nullptr;
    arrays_.Forget(slot);
  });
  if (listed_) listed_(w->windowTitle(), w);
  w->show();
}

void ArrayWindowsUi::closeSlot(int slot) {
  ArrayWindow* w = windows_[static_cast<size_t>(slot)];
  if (!w) return;
  windows_[static_cast<size_t>(slot)] = nullptr;
  if (unlisted_) unlisted_(w);
  // Otherwise a closed signal from the close below would unlist the window a second time and free
  // the slot under the caller.
  w->disconnect(this);
  w->close();
}

void ArrayWindowsUi::rebind() {
  for (auto& w : windows_)
    if (w) w->arrayModel()->reset();
}

}  // namespace tarn::debug
