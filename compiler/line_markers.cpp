// Line markers and source files: the output base name, the current source file with its
// index in the file-name table, and the current line.
//
// Names are kept whole (no length cut) and as written: only "/" separates folders on this
// system, so a backslash in a marker's file name is part of a folder or file name.

#include <string>

#include "codegen.hpp"
#include "output_file.hpp"

namespace {
constexpr int LOC_FILE_TABLE = 1060;
}

void codegen::set_base_name(const char* path) {
  // Only the last path component loses its extension: a dot in a folder name must not
  // cut the path there and send the outputs elsewhere.
  std::string name = path ? path : "";
  protect_input_file(name);
  const std::string::size_type slash = name.find_last_of("/\\");
  const std::string::size_type dot = name.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
  basename = name;
}

namespace {

// A marker's file name as messages print it: without its quotes.
std::string source_display_name(const char* text) {
  std::string name = text ? text : "";
  if (!name.empty() && name.front() == '"') name.erase(0, 1);
  if (!name.empty() && name.back() == '"') name.pop_back();
  return name;
}

}  // namespace

void codegen::set_source_file(antlr::RefToken file) {
  if (!file) return;
  marker_seen = true;
  line = file->getLine();
  const std::string text = file->getText();
  file = antlr::RefToken();
  set_source_name(text.c_str());
}

void codegen::set_source_name(const char* text) {
  srcname = source_display_name(text);
  const int index = filenames.add(srcname.c_str(), 1);
  if (index < 0) {
    // The table could not grow; keep the file index valid and count the fault.
    internal_error("file name table full", "codegen", LOC_FILE_TABLE);
    file_index = 0;
    return;
  }
  file_index = index;
}

void codegen::begin_input(const char* file_name, bool in_table) {
  marker_seen = false;
  if (in_table)
    set_source_name(file_name);
  else
    srcname = source_display_name(file_name);
}

void codegen::set_line(int n) {
  line = n;
}

void codegen::set_line_from_token(antlr::RefToken tok) {
  if (tok) line = tok->getLine();
}
