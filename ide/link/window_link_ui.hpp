// What the link shows and asks, on the window thread: the environment's message box, an input
// query, the progress bar and the hardware-information dialog.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "link_ui.hpp"

class LinkProgressBar;

class WindowLinkUi : public tarn::link::LinkUi {
 public:
  using InfoDialog = std::function<void(const tarn::link::VersionInfo&)>;
  WindowLinkUi(LinkProgressBar* bar, InfoDialog show_info)
      : bar_(bar), show_info_(std::move(show_info)) {}

  void ShowMessage(tarn::link::BoxKind kind, const std::string& key,
                   const std::string& text) override;
  bool AskYesNo(tarn::link::BoxKind kind, const std::string& key, const std::string& text) override;
  bool InputText(const std::string& caption, const std::string& prompt,
                 std::string& value) override;
  void ShowProgress(const tarn::link::ProgressState& state) override;
  void ShowHardwareInfo(const tarn::link::VersionInfo& info) override;

  // Tests answer input queries without showing one: the text, or none for Cancel. {} shows
  // real queries again.
  using InputAnswer =
      std::function<std::optional<QString>(const QString& caption, const QString& prompt)>;
  static void SetInputAnswer(InputAnswer answer);

 private:
  LinkProgressBar* bar_;
  InfoDialog show_info_;
};

// The message box kind of a link box.
int MessageKindOf(tarn::link::BoxKind kind);
