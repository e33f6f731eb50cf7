#pragma once
// Writing an output file so that a failure never leaves a truncated file behind: the bytes go
// to a new temporary file in the target's folder, which replaces the target only after the
// whole content has been written and closed.

#include <cstddef>
#include <string>

enum output_file_result {
  OUTPUT_WRITTEN = 0,
  OUTPUT_CANNOT_CREATE = -1,  // the file (or its temporary) could not be created or put in place
  OUTPUT_SHORT_WRITE = -2,    // not every byte could be written (errno says why)
};

// Replaces (or creates) the file at path with len bytes from data.
output_file_result write_output_file(const std::string& path, const void* data, size_t len);

// Removes the file at path when it exists; true when no file remains.
bool remove_output_file(const std::string& path);

// Names the compiler's input file. The output names are made from the input's name, so an
// input named like an output ("prog.map", "prog.bc") would be replaced or deleted by the
// writers: neither function above touches that file (writing it fails as if it could not be
// created, removing it leaves it in place).
void protect_input_file(const std::string& path);
