// The link's user interface and settings as seen from the link's thread: every call is carried
// to the window thread. Boxes, questions, the hardware-information dialog and settings reads
// hold the link's thread until the window answered; progress and settings writes do not wait.
// While the worker stops, a pending question gets the safe answer (No, Cancel, nothing stored).
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>

#include "link_activity.hpp"
#include "link_settings.hpp"
#include "link_ui.hpp"

namespace tarn::link {

class WindowCall {
 public:
  WindowCall(QObject* window, std::shared_ptr<std::atomic<bool>> stopping)
      : window_(window), stopping_(std::move(stopping)) {}

  // Runs `f` on the window thread and waits for its value; `fallback` when the worker stops
  // or the window is gone.
  template <typename R>
  R Ask(std::function<R()> f, R fallback) {
    auto promise = std::make_shared<std::promise<R>>();
    std::future<R> answer = promise->get_future();
    if (!window_ || *stopping_) return fallback;
    QMetaObject::invokeMethod(
        window_.data(), [promise, f = std::move(f)] { promise->set_value(f()); },
        Qt::QueuedConnection);
    while (answer.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
      if (*stopping_ || !window_) return fallback;
    try {
      return answer.get();
    } catch (const std::exception&) {  // the call was dropped with the window
      return fallback;
    }
  }

  // Runs `f` on the window thread without waiting.
  void Tell(std::function<void()> f) {
    if (window_) QMetaObject::invokeMethod(window_.data(), std::move(f), Qt::QueuedConnection);
  }

 private:
  QPointer<QObject> window_;
  std::shared_ptr<std::atomic<bool>> stopping_;
};

class BridgedUi : public LinkUi {
 public:
  // What waits for the window is noted in `activity` (none: not noted).
  BridgedUi(WindowCall& call, LinkUi& ui, LinkActivity* activity = nullptr)
      : call_(call), ui_(ui), activity_(activity) {}

  void ShowMessage(BoxKind kind, const std::string& key, const std::string& text) override {
    Waiting("box " + key);
    call_.Ask<bool>(
        [ui = &ui_, kind, key, text] {
          ui->ShowMessage(kind, key, text);
          return true;
        },
        false);
  }
  bool AskYesNo(BoxKind kind, const std::string& key, const std::string& text) override {
    Waiting("question " + key);
    return call_.Ask<bool>([ui = &ui_, kind, key, text] { return ui->AskYesNo(kind, key, text); },
                           false);
  }
  bool InputText(const std::string& caption, const std::string& prompt,
                 std::string& value) override {
    struct Entry {
      bool ok = false;
      std::string value;
    };
    Waiting("input " + caption);
    Entry e = call_.Ask<Entry>(
        [ui = &ui_, caption, prompt, start = value] {
          Entry r{false, start};
          r.ok = ui->InputText(caption, prompt, r.value);
          return r;
        },
        Entry{});
    if (e.ok) value = e.value;
    return e.ok;
  }
  void ShowProgress(const ProgressState& state) override {
    call_.Tell([ui = &ui_, state] { ui->ShowProgress(state); });
  }
  void ShowHardwareInfo(const VersionInfo& info) override {
    Waiting("hardware information");
    call_.Ask<bool>(
        [ui = &ui_, info] {
          ui->ShowHardwareInfo(info);
          return true;
        },
        false);
  }

 private:
  void Waiting(const std::string& what) {
    if (activity_) activity_->Note("waiting for the window to close the " + what);
  }

  WindowCall& call_;
  LinkUi& ui_;
  LinkActivity* activity_;
};

class BridgedSettings : public LinkSettingsStore {
 public:
  BridgedSettings(WindowCall& call, LinkSettingsStore& settings)
      : call_(call), settings_(settings) {}

  std::optional<std::string> ReadString(const std::string& key) override {
    return call_.Ask<std::optional<std::string>>(
        [s = &settings_, key] { return s->ReadString(key); }, std::nullopt);
  }
  void WriteString(const std::string& key, const std::string& value) override {
    call_.Tell([s = &settings_, key, value] { s->WriteString(key, value); });
  }

 private:
  WindowCall& call_;
  LinkSettingsStore& settings_;
};

}  // namespace tarn::link
