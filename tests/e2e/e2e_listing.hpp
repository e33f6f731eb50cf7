#pragma once
// Readable listings of the files tarncomp writes, so that end-to-end cases check what an
// output means instead of its bytes: a byte-code image (.bc) through the linked
// disassembler, a symbol file (.tcsym) through the symbol-file reader, and any other file
// (.map, .def, .bca) as its text with LF line ends.

#include <string>
#include <vector>

namespace e2e {

// The listing of the file at path, chosen by its extension. Returns false and sets error
// when the file cannot be read or decoded.
bool output_listing(const std::string& path, std::string& listing, std::string& error);

// The listing of a symbol file in memory: files, line table, then each scope with its variables.
bool symbol_file_listing(const std::string& bytes, std::string& listing, std::string& error);

// Whether a listing line matches want: the same words (blanks collapsed), or, for a code
// line of an image listing, the same words after its address ("000123  Call   ->0456"
// matches "Call ->0456" and "000123 Call ->0456").
bool listing_line_matches(const std::string& line, const std::string& want);

// Whether some line of a listing matches want.
bool listing_has_line(const std::string& listing, const std::string& want);

// Whether the listing holds lines matching those of run one right after the other.
bool listing_has_run(const std::string& listing, const std::vector<std::string>& run);

}  // namespace e2e
