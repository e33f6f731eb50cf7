#pragma once
// Messages of the statements, the case tables, the link step and the writers that are more
// than one catalogue lookup: the write of an output file with its failure reports, and the
// limits the format sets (case count, data-block length, a function address that does not
// exist).

#include <cstddef>
#include <string>

class codegen;
struct valdesc;

// printf into a std::string (no length limit).
std::string text_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes an output file of the compilation. A file that cannot be created prints IDS_156, one
// that cannot be written completely IDS_157 (both with the name, level 4); either counts an
// error, and no truncated file is left behind. Returns true when the file was written.
bool write_compiler_output(codegen& cg, const std::string& path, const void* data, size_t len);

// The address of a function without body is taken (LoadFuncPtr of a label never placed):
// IDS_600 names the function; counts an error.
void report_function_without_body(codegen& cg, const char* name);

// A switch or Select with more cases than the case list holds: IDS_601 at the value.
void report_too_many_cases(codegen& cg, const valdesc& value, int max_cases);

// A data block longer than its length field can say: IDS_602 with the length, at the current
// source line.
void report_data_block_too_long(codegen& cg, int length);

// A byte buffer of the link step or a writer could not grow: the output would be
// incomplete. Internal error naming what was being built.
void report_out_of_memory(codegen& cg, const char* what, int location);
