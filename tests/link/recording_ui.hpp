// LinkUi that records what the link shows and answers from prepared replies.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "link_ui.hpp"

namespace tarn::sim {

// Plays the user for the link: messages and questions are recorded in order of arrival, and
// replies are taken from the front of queues that a test fills beforehand. Questions and plain
// messages share one list, so their order relative to each other can be checked.
struct ShownMessage {
  link::BoxKind kind;
  std::string key;
  std::string text;
};

class RecordingUi : public link::LinkUi {
 public:
  void ShowMessage(link::BoxKind kind, const std::string& key, const std::string& text) override {
    messages.push_back({kind, key, text});
  }
  bool AskYesNo(link::BoxKind kind, const std::string& key, const std::string& text) override {
    messages.push_back({kind, key, text});
    // With no prepared answer the question is answered yes, so a test queues an answer just where
    // it needs a no.
    bool yes = answers.empty() ? true : answers.front();
    if (!answers.empty()) answers.pop_front();
    return yes;
  }
  bool InputText(const std::string& caption, const std::string& prompt,
                 std::string& value) override {
    prompts.push_back(caption + "|" + prompt);
    // An empty queue and a queued nullopt both mean cancel, and value stays untouched; the nullopt
    // is used up.
    if (inputs.empty() || !inputs.front()) {
      if (!inputs.empty()) inputs.pop_front();
      return false;
    }
    value = *inputs.front();
    inputs.pop_front();
    return true;
  }
  void ShowProgress(const link::ProgressState& s) override { progress.push_back(s); }
  void ShowHardwareInfo(const link::VersionInfo& info) override { version = info; }

  std::vector<std::string> Keys() const {
    std::vector<std::string> k;
    for (const auto& m : messages) k.push_back(m.key);
    return k;
  }

  std::vector<ShownMessage> messages;
  std::deque<bool> answers;
  std::deque<std::optional<std::string>> inputs;  // nullopt: cancel
  std::vector<std::string> prompts;
  std::vector<link::ProgressState> progress;
  std::optional<link::VersionInfo> version;
};

}  // namespace tarn::sim
