// libFuzzer target over the whole compiler: each input is a source file that goes through
// both passes, the link step and the writers; an image it writes must keep the value stack
// balanced. Crashes, hangs, leaks and sanitizer reports are found by libFuzzer itself.

#include <cstdio>
#include <cstdlib>

#include "compile_buffer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Odd sizes compile with -debg, so that Line records and the line table are exercised too.
  const compile_buffer_result r = compile_buffer(data, size, size % 2 == 1);
  if (r.image_written && !r.image_balanced) {
    std::fprintf(stderr, "unbalanced image:\n%s", r.balance_report.c_str());
    std::abort();
  }
  return 0;
}
