// What the link asks of and tells the user, by message key; the window layer shows it.
#pragma once

#include <string>

namespace tarn::link {

enum class BoxKind { Information, Warning, Error };
enum class ProgressColour { Green, Yellow, Red };

struct ProgressState {
  bool visible = false;
  int position = 0;  // percent
  std::string text;  // empty: the bar shows its percent
  ProgressColour colour = ProgressColour::Green;
};

// The texts of the hardware-information dialog.
struct VersionInfo {
  std::string bootloader;
  std::string hardware;
  int hardware_id = 0;
  std::string connection;
  std::string interpreter;
  std::string revision;
};

class LinkUi {
 public:
  virtual ~LinkUi() = default;
  // A box with an OK button; `text` is the key's text, formatted, in the link's language.
  virtual void ShowMessage(BoxKind kind, const std::string& key, const std::string& text) = 0;
  // A box with Yes and No; true for Yes.
  virtual bool AskYesNo(BoxKind kind, const std::string& key, const std::string& text) = 0;
  // An input query; false when cancelled.
  virtual bool InputText(const std::string& caption, const std::string& prompt,
                         std::string& value) = 0;
  virtual void ShowProgress(const ProgressState& state) = 0;
  virtual void ShowHardwareInfo(const VersionInfo& info) = 0;
};

}  // namespace tarn::link
