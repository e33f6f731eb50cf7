#pragma once
// Reader of the symbol file (.tcsym) that the compiler writes beside the byte-code image.
//
// The file is a run of records, each a u32 length of what follows, a u16 tag and the payload,
// all little-endian. Top-level records: SYM_LINES (only in debug builds without errors),
// SYM_FILES and SYM_SCOPES; SYM_SCOPES holds one SYM_SCOPE per scope ("$GLOBAL$" first),
// and each SYM_SCOPE holds the SYM_VAR records of its variables after the scope's name.
// The reader checks every length against the bytes present: a damaged file is refused with
// a description of the fault, never read beyond its end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum sym_tag : uint16_t {
  SYM_FILES = 1,
  SYM_LINES = 2,
  SYM_SCOPES = 3,
  SYM_SCOPE = 4,
  SYM_VAR = 5,
};

// Size of the framing in front of every payload: u32 length and u16 tag.
inline constexpr int SYM_CHUNK_HEADER = 6;
// Size of one line-table entry in the file.
inline constexpr int SYM_LINE_ENTRY_SIZE = 6;

// One entry of the line table: the code address at which the code of a source line begins.
struct TLineEntry {
  uint8_t file_index = 0;
  uint16_t line = 0;     // line as the compiler counts it (0-based after the file's marker)
  uint32_t address = 0;  // 24-bit code address on the module
};

// One variable of a scope.
struct TSymVar {
  uint16_t type = 0;           // TYP_ code
  uint32_t flags = 0;          // MOD_ flags
  uint32_t address = 0;        // global: distance below the top of the data area; else frame offset
  std::vector<uint16_t> dims;  // dimension sizes, only for MOD_ARRAY (flag 0x8)
  std::string name;
};

// One scope: "$GLOBAL$" or a function.
struct TSymScope {
  uint16_t first_line = 0;
  uint16_t last_line = 0;
  uint8_t file_index = 0;
  std::string name;
  std::vector<TSymVar> vars;
};

struct symbol_file {
  bool has_files = false;          // a SYM_FILES record was present
  bool has_lines = false;          // a SYM_LINES record was present
  std::vector<std::string> files;  // source file names in file-index order
  std::vector<TLineEntry> lines;   // line table in code order
  std::vector<TSymScope> scopes;   // scopes in file order
};

// Parses a symbol file held in memory. Returns true on success; on failure returns false and,
// when error is given, stores a short English description of the first fault found.
bool read_symbol_file(const uint8_t* data, size_t len, symbol_file& out,
                      std::string* error = nullptr);

// Reads and parses the file at path.
bool load_symbol_file(const std::string& path, symbol_file& out, std::string* error = nullptr);
