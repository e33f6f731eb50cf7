// Diagnostics of the code generator: the compiler message line on standard output (and
// the log), and the error and warning counters.
//
// A text handed in may itself be a result of ids_text, whose one static string the next
// lookup overwrites; every member therefore copies its texts before it looks up the key
// of its line.

#include "codegen.hpp"

#include "catalogue.hpp"
#include "output_channels.hpp"
#include "tarn_log.hpp"

#include <climits>
#include <cstdio>
#include <string>

namespace {

constexpr int report_log_level = tarnlog::warning;
constexpr int internal_log_level = tarnlog::error;
// The built format of report_fmt holds at most 159 characters.
constexpr std::size_t fmt_frame_limit = 159;
// "%s(%d,%d): %s - ": the part of the built format in front of the caller's format.
constexpr std::size_t fmt_frame_prefix = 16;

// Printed line numbers are the internal line + 1 (the lexer counts from 0 after a marker).
int shown(int n) {
  return n < INT_MAX ? n + 1 : INT_MAX;
}

void count(int& counter) {
  if (counter < INT_MAX) ++counter;
}

const char* line_key(int kind) {
  switch (kind) {
    case REPORT_WARNING: return "IDS_291";
    case REPORT_SYNTAX: return "IDS_15";
    case REPORT_INTERNAL: return "IDS_294";
    default: return "IDS_293";
  }
}

const char* kind_word_key(int kind) {
  switch (kind) {
    case REPORT_WARNING: return "IDS_287";
    case REPORT_SYNTAX: return "IDS_288";
    default: return "IDS_289";
  }
}

// The caller's format with its one "%s" replaced by argument and "%%" by "%". Other
// percent signs stay as they are: the caller's format never becomes a printf format, so
// a stray conversion cannot read arguments that were not passed.
std::string fill_in(const std::string& format, const char* argument) {
  std::string out;
  bool argument_used = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      char next = format[i + 1];
      if (next == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (next == 's' && !argument_used) {
        out += argument ? argument : "";
        argument_used = true;
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

}  // namespace

void codegen::report(int kind, const char* text, int line, int column) {
  const std::string message = text ? text : "";
  const std::string file = srcname;
  con_print_level(report_log_level, ids_text(line_key(kind)), file.c_str(), shown(line), column,
                  message.c_str());
  count(kind == REPORT_WARNING ? warnings : errors);
}

void codegen::report_val(int kind, const char* text, const valdesc& value) {
  report(kind, text, value.line, value.column);
}

void codegen::report_tok(int kind, const char* text, antlr::RefToken tok) {
  int line = 0, column = 0;
  if (tok) {
    line = tok->getLine();
    column = tok->getColumn();
  }
  report(kind, text, line, column);
}

void codegen::report_str_val(int kind, const std::string& text, const valdesc& value) {
  report_val(kind, text.c_str(), value);
}

void codegen::report_str_tok(int kind, const std::string& text, antlr::RefToken tok) {
  report_tok(kind, text.c_str(), tok);
}

void codegen::report_vf(int kind, int line, int column, const char* format, va_list args) {
  if (!format) return;
  char text[log_buffer_size];
  int n = std::vsnprintf(text, sizeof text, format, args);
  if (n <= 0 || text[0] == '\0') return;
  report(kind, text, line, column);
}

void codegen::report_printf(int kind, const valdesc& value, const char* format, ...) {
  va_list args;
  va_start(args, format);
  report_vf(kind, value.line, value.column, format, args);
  va_end(args);
}

void codegen::report_fmt(int kind, const char* format, const char* argument, int line, int column) {
  if (kind == REPORT_INTERNAL) {
    // No kind word for internal errors: only counted.
    count(errors);
    return;
  }
  // The caller's format and the line end, as far as the 159-character frame holds them.
  std::string tail = std::string(format ? format : "") + "\n";
  if (fmt_frame_prefix + tail.size() > fmt_frame_limit)
    tail.resize(fmt_frame_limit - fmt_frame_prefix);
  const std::string text = fill_in(tail, argument);
  const std::string file = srcname;
  std::string word;
  ids_text_copy(word, kind_word_key(kind));
  con_print_level(report_log_level, "%s(%d,%d): %s - %s", file.c_str(), shown(line), column,
                  word.c_str(), text.c_str());
  count(kind == REPORT_WARNING ? warnings : errors);
}

void codegen::report_fmt_val(int kind, const char* format, const char* argument,
                             const valdesc& value) {
  report_fmt(kind, format, argument, value.line, value.column);
}

void codegen::report_fmt_tok(int kind, const char* format, const char* argument,
                             antlr::RefToken tok) {
  int line = 0, column = 0;
  if (tok) {
    line = tok->getLine();
    column = tok->getColumn();
  }
  report_fmt(kind, format, argument, line, column);
}

void codegen::internal_error(const char* message, const char* unit, int location) {
  const std::string what = message ? message : "";
  const std::string where = unit ? unit : "";
  con_print_level(internal_log_level, ids_text("IDS_290"), what.c_str(), where.c_str(),
                  shown(location));
  count(errors);
}

void codegen::internal_error_bare(const char* unit, int location) {
  internal_error("", unit, location);
}
