// A debugger environment that records what the debugger asked of it.
#pragma once

#include <string>
#include <vector>

#include "debug_env.hpp"

namespace tarn::debug::testing {

// Takes the place of the editor windows: calls that show or change something are recorded in
// public fields, while transferred and missing_file are answers a test sets beforehand. Stop and
// error marks share mark_line, and mark_kind tells them apart, 2 for a stop and 1 for an error.
// ClearLineMark resets only the line, so the kind and the paths keep their last values.
class RecordingEnv : public DebugEnv {
 public:
  void ShowMessage(BoxKind, const std::string& key, const std::string& text) override {
    messages.push_back(key);
    message_texts.push_back(text);
  }
  bool CheckTransferred() override { return transferred; }
  void SetEditorsReadOnly(bool read_only) override { editors_read_only = read_only; }
  void ClearLineMark() override { mark_line = -1; }
  bool FileExists(const std::string& path) override { return path != missing_file; }
  bool ShowStopLine(const std::string& path, int line) override {
    stop_path = path;
    mark_line = line;
    mark_kind = 2;
    return true;
  }
  void ShowErrorLine(const std::string& path, int line) override {
    error_path = path;
    mark_line = line;
    mark_kind = 1;
  }
  void WriteTerminal(const std::string& text) override { terminal += text; }
  void ShowOutputPage() override { ++output_page_shown; }
  void RepaintEditors() override { ++repaints; }

  bool transferred = true;
  // The leading control character keeps the default from matching an ordinary path, so files exist
  // until a test names one here.
  std::string missing_file = "\x01none";
  std::vector<std::string> messages;
  std::vector<std::string> message_texts;
  bool editors_read_only = false;
  int mark_line = -1;
  int mark_kind = 0;
  std::string stop_path;
  std::string error_path;
  std::string terminal;
  int output_page_shown = 0;
  int repaints = 0;
};

}  // namespace tarn::debug::testing
