// What the debugger asks of the environment around it: message boxes, the editors, the line
// mark and the output terminal. The window layer implements it; tests record the calls.
// Every call comes on the window thread.
#pragma once

#include <string>

#include "link_ui.hpp"

namespace tarn::debug {

using link::BoxKind;

class DebugEnv {
 public:
  virtual ~DebugEnv() = default;
  // A message box with an OK button; `text` is the key's text, formatted.
  virtual void ShowMessage(BoxKind kind, const std::string& key, const std::string& text) = 0;
  // Transfers the program when it is not on the module (or asks); false stops a debug run.
  virtual bool CheckTransferred() { return true; }
  // Makes the editors of the project's files read-only (true) or every editor writable.
  virtual void SetEditorsReadOnly(bool read_only) { (void)read_only; }
  // Clears the line mark (execution point or error location).
  virtual void ClearLineMark() {}
  virtual bool FileExists(const std::string& path) {
    (void)path;
    return true;
  }
  // Brings the file's editor to the front, or opens it read-only; puts the caret on the line,
  // marks it as execution point and focuses the editor. False when the file could not be opened.
  virtual bool ShowStopLine(const std::string& path, int line) {
    (void)path;
    (void)line;
    return true;
  }
  // Opens the file at the line and marks it as error location.
  virtual void ShowErrorLine(const std::string& path, int line) {
    (void)path;
    (void)line;
  }
  // Output for the terminal on the output page; the page is shown whenever output came.
  virtual void WriteTerminal(const std::string& text) { (void)text; }
  virtual void ShowOutputPage() {}
  // The editors repaint their gutters (breakpoint marks changed).
  virtual void RepaintEditors() {}
};

}  // namespace tarn::debug
