#pragma once
// The compiler's output channels: standard output (the lines the environment reads) and
// the trace log (tarn_log.hpp). A catalogue text is usually itself the format.
//
//   log_print        log only, level 1 (verbose)
//   log_print_level  log only, given level
//   con_print        standard output and log at level 1
//   con_print_level  standard output and log at the given level
//   log_vprint       the worker: formats into 640 bytes (639 characters, longer is cut),
//                    drops one trailing line end, writes to the log
//
// Standard output receives the complete text, without a length limit and with its line
// ends unchanged.

#include <cstdarg>
#include <string>

#define TARN_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

constexpr int log_buffer_size = 640;

void log_vprint(int level, const char* format, va_list args);
void log_print(const char* format, ...) TARN_PRINTF(1, 2);
void log_print_level(int level, const char* format, ...) TARN_PRINTF(2, 3);
void con_print(const char* format, ...) TARN_PRINTF(1, 2);
void con_print_level(int level, const char* format, ...) TARN_PRINTF(2, 3);
// The va_list form of con_print_level; the list is copied for the log, never reused.
void con_vprint_level(int level, const char* format, va_list args);

// Test seam: while a capture string is set, standard-output text is appended to it
// instead of being written to standard output. Null restores standard output.
void set_console_capture(std::string* capture);

// Points the byte buffer's allocation-failure reports at the log (level 4).
void install_binobj_fault_log();
