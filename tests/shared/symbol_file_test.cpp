// The symbol-file reader: what the writer produces reads back, and a damaged file is refused
// without reading past its end.

#include <gtest/gtest.h>

#include "symbol_file.hpp"

namespace {

using bytes = std::vector<uint8_t>;

// Numbers are stored with the low byte first; put32 builds on this by writing its low half before
// its high half.
void put16(bytes& b, unsigned v) {
  b.insert(b.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
}
void put32(bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
// The length field counts the two tag bytes and the payload but not its own four bytes: a payload
// of two bytes is stored with length 4 and takes 8 bytes in all.
bytes record(uint16_t tag, const bytes& payload) {
  bytes b;
  put32(b, static_cast<uint32_t>(payload.size() + 2));
  put16(b, tag);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
bytes cat(std::initializer_list<bytes> parts) {
  bytes b;
  for (const bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

bytes sample() {
  // Each line entry has six bytes: the file index, the line in two bytes and the address in three,
  // low byte first. So 0x34, 0x12, 0x01 reads back as 0x11234.
  bytes lines = {0, 5, 0, 0x34, 0x12, 0x01, 1, 7, 0, 0x00, 0x00, 0x02};
  bytes var;
  put16(var, 33);
  put32(var, 0x108);
  put32(var, 40);
  var.push_back(2);
  put16(var, 3);
  put16(var, 4);
  var.insert(var.end(), {'m', 0});
  bytes scope = {1, 0, 9, 0, 1, 'f', 0};
  scope = cat({scope, record(SYM_VAR, var)});
  return cat({record(SYM_LINES, lines), record(SYM_FILES, {'a', 0, 'b', '/', 'c', 0}),
              record(SYM_SCOPES, record(SYM_SCOPE, scope))});
}

TEST(symbol_reader, reads_every_record) {
  const bytes b = sample();
  symbol_file sf;
  std::string error;
  ASSERT_TRUE(read_symbol_file(b.data(), b.size(), sf, &error)) << error;
  EXPECT_TRUE(sf.has_lines);
  ASSERT_EQ(sf.lines.size(), 2u);
  EXPECT_EQ(sf.lines[0].line, 5);
  EXPECT_EQ(sf.lines[0].address, 0x11234u);
  EXPECT_EQ(sf.lines[1].file_index, 1);
  EXPECT_EQ(sf.lines[1].address, 0x20000u);
  EXPECT_EQ(sf.files, (std::vector<std::string>{"a", "b/c"}));
  ASSERT_EQ(sf.scopes.size(), 1u);
  EXPECT_EQ(sf.scopes[0].name, "f");
  EXPECT_EQ(sf.scopes[0].first_line, 1);
  EXPECT_EQ(sf.scopes[0].last_line, 9);
  EXPECT_EQ(sf.scopes[0].file_index, 1);
  ASSERT_EQ(sf.scopes[0].vars.size(), 1u);
  EXPECT_EQ(sf.scopes[0].vars[0].name, "m");
  EXPECT_EQ(sf.scopes[0].vars[0].dims, (std::vector<uint16_t>{3, 4}));
  // The variable holds two 32-bit values in a row; the address is the second one, 40, and not
  // 0x108.
  EXPECT_EQ(sf.scopes[0].vars[0].address, 40u);
}

TEST(symbol_reader, every_cut_of_a_file_is_refused_or_read_within_bounds) {
  const bytes b = sample();
  for (size_t n = 0; n < b.size(); ++n) {
    // Copy into an exactly sized buffer so that a read past the end shows under ASan.
    std::vector<uint8_t> cut(b.begin(), b.begin() + static_cast<long>(n));
    symbol_file sf;
    std::string error;
    // A cut may fall exactly between two top-level records and leave a shorter but valid file, so
    // success is not ruled out here. What must hold for each length is that a refusal comes with a
    // message. Length 0 is a file without records and has to be accepted.
    const bool ok = read_symbol_file(cut.data(), cut.size(), sf, &error);
    if (n == 0) {
      EXPECT_TRUE(ok);
    }
    if (!ok) {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(symbol_reader, damaged_records) {
  struct row {
    const char* name;
    bytes file;
  } rows[] = {
      {"length beyond the end", cat({record(SYM_FILES, {'a', 0}), bytes{0xFF, 0, 0, 0, 1, 0}})},
      {"length below the tag", bytes{1, 0, 0, 0, 1, 0}},
      {"unterminated file name", record(SYM_FILES, {'a', 'b'})},
      {"odd line table", record(SYM_LINES, {1, 2, 3})},
      {"unterminated scope name", record(SYM_SCOPES, record(SYM_SCOPE, {0, 0, 0, 0, 0, 'x'}))},
      {"short variable", record(SYM_SCOPES, record(SYM_SCOPE, cat({{0, 0, 0, 0, 0, 'x', 0},
                                                                   record(SYM_VAR, {33, 0})})))},
  };
  for (const row& r : rows) {
    symbol_file sf;
    std::string error;
    EXPECT_FALSE(read_symbol_file(r.file.data(), r.file.size(), sf, &error)) << r.name;
    EXPECT_FALSE(error.empty()) << r.name;
  }
}

TEST(symbol_reader, unknown_records_are_skipped_and_a_missing_file_reported) {
  // Tag 9 is unknown to the reader, which can still step over the record by its length and reach
  // the file names behind it.
  const bytes b = cat({record(9, {1, 2, 3}), record(SYM_FILES, {'z', 0})});
  symbol_file sf;
  ASSERT_TRUE(read_symbol_file(b.data(), b.size(), sf));
  EXPECT_EQ(sf.files, std::vector<std::string>{"z"});
  std::string error;
  EXPECT_FALSE(load_symbol_file("/nonexistent/dir/x.tcsym", sf, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
