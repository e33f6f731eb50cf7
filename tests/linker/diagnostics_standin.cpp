// Stand-in for the diagnostics while they are not yet part of the build (weak, so the real
// members win as soon as they are linked). Prints the compiler message line.
#include <cstdarg>
#include <cstdio>

#include "catalogue.hpp"
#include "codegen.hpp"
#include "output_channels.hpp"

#define WEAK __attribute__((weak))

WEAK void codegen::report(int kind, const char* text, int line, int column) {
  const char* key = kind == 2 ? "IDS_291" : kind == 1 ? "IDS_15" : kind == 0 ? "IDS_293" : "IDS_294";
  std::string fmt = ids_text(key);
  con_print(fmt.c_str(), srcname.c_str(), line + 1, column, text);
  if (kind == 2) ++warnings; else ++errors;
}
WEAK void codegen::report_val(int kind, const char* text, const valdesc& v) { report(kind, text, v.line, v.column); }
WEAK void codegen::report_tok(int kind, const char* text, antlr::RefToken tok) {
  report(kind, text, tok ? tok->getLine() : 0, tok ? tok->getColumn() : 0);
}
WEAK void codegen::report_str_val(int kind, const std::string& text, const valdesc& v) { report_val(kind, text.c_str(), v); }
WEAK void codegen::report_printf(int kind, const valdesc& v, const char* format, ...) {
  char buf[640];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (buf[0]) report(kind, buf, v.line, v.column);
}
WEAK void codegen::internal_error(const char* message, const char* unit, int location) {
  std::string fmt = ids_text("IDS_290");
  con_print_level(4, fmt.c_str(), message, unit, location + 1);
  ++errors;
}
