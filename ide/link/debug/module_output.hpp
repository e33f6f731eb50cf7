// The module's output stream as the debugger reads it: ordinary text for the terminal with the
// status lines ("#!" up to CR) cut out and turned into texts and events.
//
// A status line may arrive split over several blocks: the start of an incomplete one stays
// pending (at most 31 characters) until the rest comes. CR becomes CR LF, and a LF right after
// a CR (also in the next block) is dropped, so that CR LF is one line break as in the terminal
// window; a NUL byte is ordinary output and never ends a block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "debug_texts.hpp"

namespace tarn::debug {

struct StatusEvent {
  enum class Kind {
    Start,  // the interpreter started (`value`: RAM size in kilobytes)
    Stop,   // the program ended (`value`: run time in ms; `parsed` false when it did not read)
    Break,  // stopped before a line (`address`, `frame`)
    Error,  // runtime error (`kind`, `thread`, `address`)
    Reset,  // the module restarted
    Bootloader,
  };
  Kind kind = Kind::Start;
  uint32_t address = 0;
  uint32_t frame = 0;
  int error_kind = 0;
  int thread = 0;
  int64_t value = 0;
  bool parsed = true;  // Stop: the time read; Error: the address read
};

struct ScanResult {
  std::string output;  // text for the terminal, in the order it came
  std::vector<StatusEvent> events;
};

class ModuleOutputScanner {
 public:
  // Characters after "#!" within which the CR of a status line must come.
  static constexpr size_t kStatusWindow = 30;
  static constexpr const char* kResetBanner = "#! Tarnis Pro\r";

  explicit ModuleOutputScanner(Language lang = Language::German) : lang_(lang) {}
  void SetLanguage(Language lang) { lang_ = lang; }

  ScanResult Scan(std::string_view block);
  const std::string& pending() const { return pending_; }
  void Reset() {
    pending_.clear();
    after_cr_ = false;
  }

  // One complete status line, from "#!" to its CR: appends its text, adds its event, if any.
  void ParseModuleMessage(std::string_view line, ScanResult& result) const;

 private:
  std::string pending_;
  bool after_cr_ = false;  // the last character taken was a CR (a LF after it is dropped)
  Language lang_;
};

}  // namespace tarn::debug
