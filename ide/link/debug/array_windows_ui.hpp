// The array windows as real windows: one ArrayWindow per open slot of ArrayWindows, the 100 ms
// refresh timer (while a refresh is pending), and the window list entries through callbacks of
// the main window.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>

#include "array_window.hpp"
#include "array_windows.hpp"

namespace tarn::debug {

class ArrayWindowsUi : public QObject {
  Q_OBJECT
 public:
  ArrayWindowsUi(ArrayWindows& arrays, Language lang, QWidget* window_parent = nullptr);
  ~ArrayWindowsUi() override;

  // The main window's window list: told the caption and window at opening, the window at close.
  void OnListed(std::function<void(const QString&, QWidget*)> f) { listed_ = std::move(f); }
  void OnUnlisted(std::function<void(QWidget*)> f) { unlisted_ = std::move(f); }

  ArrayWindow* window(int slot) const { return windows_[static_cast<size_t>(slot)]; }
  // After a compile: the windows take the new layouts.
  void rebind();
  QTimer& timer() { return ArrayTimer; }
  // The open windows and the ones opened from now on take this language.
  void setLanguage(Language lang);

 private:
  void opened(int slot);
  void closeSlot(int slot);

  ArrayWindows& arrays_;
  Language lang_;
  QWidget* window_parent_;
  std::array<QPointer<ArrayWindow>, ArrayWindows::kSlots> windows_{};
  QTimer ArrayTimer;
  std::function<void(const QString&, QWidget*)> listed_;
  std::function<void(QWidget*)> unlisted_;
};

}  // namespace tarn::debug
