/*
 * Sends trace lines to an appended file or standard error, and to a memory sink, each working
 * without the other. setup picks the stream and shutdown releases it. write and checkpoint drop
 * their text when neither is set, otherwise emit serves both.
 */
#include "tarn_log.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tarnlog {

namespace {

std::string app = "Compiler";
std::FILE* out = nullptr;  // file or stderr
bool out_is_file = false;
std::vector<record>* memory = nullptr;

// Level 6 becomes 2 here, so only checkpoint() yields checkpoint records.
int normalized(int lvl) {
  return lvl >= debug && lvl <= fatal ? lvl : message;
}

void emit(int lvl, std::string_view text) {
  if (memory) memory->push_back(record{lvl, std::string(text)});
  if (out) {
    std::fprintf(out, "%s %s: %.*s\n", app.c_str(), level_name(lvl), static_cast<int>(text.size()),
                 text.data());
    // Checkpoints (6) pass this test too; in a file, levels below error may stay buffered.
    if (lvl >= error || !out_is_file) std::fflush(out);
  }
}

}  // namespace

const char* level_name(int lvl) {
  switch (lvl) {
    case debug: return "Debug";
    case verbose: return "Verbose";
    case message: return "Message";
    case warning: return "Warning";
    case error: return "Error";
    case fatal: return "Fatal";
    case checkpoint_level: return "Checkpoint";
    default: return "Message";
  }
}

void setup(const char* app_name) {
  // A second setup would otherwise leak the open file.
  shutdown();
  app = app_name ? app_name : "";
  const char* target = std::getenv("TARNCOMP_LOG");
  if (!target || !*target) return;
  if (std::string_view(target) == "-") {
    out = stderr;
    out_is_file = false;
    return;
  }
  out = std::fopen(target, "a");
  // A failed open leaves the stream off without any report.
  out_is_file = out != nullptr;
}

void shutdown() {
  if (out && out_is_file)
    std::fclose(out);
  else if (out)
    std::fflush(out);
  out = nullptr;
  out_is_file = false;
}

bool enabled() {
  return out != nullptr || memory != nullptr;
}

void write(int lvl, std::string_view text) {
  if (!enabled()) return;
  emit(normalized(lvl), text);
}

void checkpoint(std::string_view name) {
  if (!enabled()) return;
  emit(checkpoint_level, name);
}

void set_memory_sink(std::vector<record>* sink) {
  memory = sink;
}

}  // namespace tarnlog
