/*
 * Formats printf-style text and sends it to the log alone, or to standard output and then the log.
 * The variadic functions only open an argument list and pass it to log_vprint or con_vprint_level.
 * Console text goes out before its log copy is formatted, so a disabled log does not hold it back.
 */
#include "output_channels.hpp"

#include "binobj.hpp"
#include "tarn_log.hpp"

#include <cstdio>
#include <cstring>

namespace {

std::string* console_capture = nullptr;

void console_vwrite(const char* format, va_list args) {
  if (!console_capture) {
    std::vfprintf(stdout, format, args);
    return;
  }
  // Formatting takes two passes, one to measure and one to write, and each needs its own list.
  va_list measure;
  va_copy(measure, args);
  int n = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (n <= 0) return;
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<std::size_t>(n));
  console_capture->append(text);
}

}  // namespace

// The string stays the caller's and must outlive its use here.
void set_console_capture(std::string* capture) {
  console_capture = capture;
}

void log_vprint(int level, const char* format, va_list args) {
  if (!format || !tarnlog::enabled()) return;
  char text[log_buffer_size];
  int n = std::vsnprintf(text, sizeof text, format, args);
  if (n <= 0 || text[0] == '\0') return;
  // n is the length before cutting: for 700 characters it is 700 while text holds 639, so the
  // stored length is measured.
  std::size_t length = std::strlen(text);
  if (text[length - 1] == '\n') text[--length] = '\0';
  tarnlog::write(level, std::string_view(text, length));
}

void log_print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  log_vprint(tarnlog::verbose, format, args);
  va_end(args);
}

void log_print_level(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  log_vprint(level, format, args);
  va_end(args);
}

void con_vprint_level(int level, const char* format, va_list args) {
  if (!format) return;
  // One argument list cannot be walked twice: the log gets its own copy.
  va_list for_log;
  va_copy(for_log, args);
  console_vwrite(format, args);
  log_vprint(level, format, for_log);
  va_end(for_log);
}

void con_print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  con_vprint_level(tarnlog::verbose, format, args);
  va_end(args);
}

void con_print_level(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  con_vprint_level(level, format, args);
  va_end(args);
}

void install_binobj_fault_log() {
  // The text goes through "%s" so that a percent sign in it is not read as a format.
  binobj::set_fault_log([](int level, const char* text) { log_print_level(level, "%s", text); });
}
