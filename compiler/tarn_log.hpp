#pragma once
// The compiler's trace log: six levels and a checkpoint at the start of each pass.
//
// Silent unless the environment variable TARNCOMP_LOG names a file (lines are appended)
// or is "-" (standard error). It never writes to standard output. Tests install a memory
// sink that receives every record.

#include <string>
#include <string_view>
#include <vector>

namespace tarnlog {

enum level : int {
  debug = 0,
  verbose = 1,
  message = 2,
  warning = 3,
  error = 4,
  fatal = 5,
  checkpoint_level = 6,  // only in records: a checkpoint, not a level method
};

struct record {
  int level;
  std::string text;
};

// Configures the channel once at start: application name and destination from TARNCOMP_LOG.
void setup(const char* app_name);
// Flushes and closes the file destination (the memory sink stays).
void shutdown();

// True when any destination listens; callers may skip formatting otherwise.
bool enabled();

// One line at the given level (0 to 5; any other value is written as a message).
void write(int lvl, std::string_view text);
// A checkpoint, set at the start of each pass.
void checkpoint(std::string_view name);

// Test sink: every record is appended here while it is set; null switches it off.
void set_memory_sink(std::vector<record>* sink);

const char* level_name(int lvl);

}  // namespace tarnlog
