/*
 * Reports failures of code generation, either printing a catalogue text and counting the error
 * here or passing the text to the codegen's own reporting. The string helpers return text that
 * later lookups cannot overwrite, and the block-size check lets the link step stop at cut-off
 * data.
 */
#include "link_messages.hpp"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "catalogue.hpp"
#include "codegen.hpp"
#include "output_channels.hpp"
#include "output_file.hpp"

std::string ids_copy(const char* key) {
  return ids_text(key);
}

int data_block_size_within(codegen& cg, const unsigned char* p, int avail) {
  // Without big-endian order, a nonzero first byte is the length and zero announces a 16-bit one:
  // 05 gives 6 bytes in all, 00 2C 01 gives 303. With avail 0, p is not read.
  const int prefix = cg.is_big_endian() ? 2 : (avail >= 1 && p[0] != 0) ? 1 : 3;
  if (avail < prefix) return 0;
  const int size = cg.data_block_size(p);
  return size <= avail ? size : 0;
}

std::string text_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring pass uses up its va_list, so it gets a copy and args stays fresh for the second
  // pass.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  // A negative n, a formatting error, yields an empty string.
  if (n > 0) {
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    text.assign(buf.data(), static_cast<size_t>(n));
  }
  va_end(args);
  return text;
}

bool write_compiler_output(codegen& cg, const std::string& path, const void* data, size_t len) {
  switch (write_output_file(path, data, len)) {
    case OUTPUT_WRITTEN: return true;
    case OUTPUT_CANNOT_CREATE: con_print_level(4, ids_text("IDS_156"), path.c_str()); break;
    case OUTPUT_SHORT_WRITE:
      con_print_level(4, ids_text("IDS_923"), path.c_str(), std::strerror(errno));
      break;
  }
  // Only failures get here; success has already returned.
  cg.errors++;
  return false;
}

void report_function_without_body(codegen& cg, const char* name) {
  con_print_level(3, ids_text("IDS_920"), name ? name : "");
  cg.errors++;
}

void report_too_many_cases(codegen& cg, const valdesc& value, int max_cases) {
  cg.report_printf(REPORT_SEMANTIC, value, ids_copy("IDS_921").c_str(), max_cases);
}

void report_data_block_too_long(codegen& cg, int length) {
  const std::string text = text_printf(ids_text("IDS_922"), length);
  cg.report(REPORT_SEMANTIC, text.c_str(), cg.line, 0);
}

void report_out_of_memory(codegen& cg, const char* what, int location) {
  cg.internal_error(text_printf("out of memory while building %s", what).c_str(), "codegen",
                    location);
}
