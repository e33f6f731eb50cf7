#pragma once
// One whole compilation of a source held in memory, as tarncomp would run it, for the fuzz
// target and for its regression cases: the global code generator is rebuilt from scratch,
// both passes, the link and the writers run, and the outputs land in a private temporary
// folder that is emptied before every run.

#include <cstddef>
#include <cstdint>
#include <string>

struct compile_buffer_result {
  int exit_code = 0;   // what tarncomp would return (0 or 1)
  std::string output;  // standard output of the compilation
  bool image_written = false;
  bool image_balanced = true;
  std::string balance_report;  // the stack checker's problems when the image is unbalanced
};

// Compiles data (the raw file bytes: CR dropped and cut at 0x1A as tarncomp reads them).
// debug selects the -debg option.
compile_buffer_result compile_buffer(const uint8_t* data, size_t size, bool debug);
