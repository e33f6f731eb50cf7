#pragma once
// Messages of the statements, the case tables, the link step and the writers that are more
// than one catalogue lookup: the write of an output file with its failure reports, and the
// limits the format sets (case count, data-block length, a function address that does not
// exist).

#include <cstddef>
#include <string>

class codegen;
struct valdesc;

// A catalogue text as a string of its own. ids_text keeps one result, which the next lookup
// (the diagnostics look up their frame) overwrites: a message passed on must be a copy.
std::string ids_copy(const char* key);

// Bytes of the data block at p (prefix included) when the whole block lies within the avail
// bytes from p; 0 when its prefix or content would run past them.
int data_block_size_within(codegen& cg, const unsigned char* p, int avail);

// printf into a std::string (no length limit).
std::string text_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes an output file of the compilation. A file that cannot be created prints IDS_156, one
// that cannot be written completely IDS_157 (both with the name, level 4); either counts an
// error, and no truncated file is left behind. Returns true when the file was written.
bool write_compiler_output(codegen& cg, const std::string& path, const void* data, size_t len);

// The address of a function without body is taken (LoadFuncPtr of a label never placed):
// IDS_920 names the function; counts an error.
void report_function_without_body(codegen& cg, const char* name);

// A switch or Select with more cases than the case list holds: IDS_921 at the value.
void report_too_many_cases(codegen& cg, const valdesc& value, int max_cases);

// A data block longer than its length field can say: IDS_922 with the length, at the current
// source line.
void report_data_block_too_long(codegen& cg, int length);

// A byte buffer of the link step or a writer could not grow: the output would be
// incomplete. Internal error naming what was being built.
void report_out_of_memory(codegen& cg, const char* what, int location);
