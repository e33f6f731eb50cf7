// Value texts per type code (both byte orders), the parsing of typed values, and the bytes a
// value is written as.

#include <gtest/gtest.h>

#include <vector>

#include "value_format.hpp"

namespace tarn::debug {
namespace {

// Checks the three conversions between a module's memory and the text a user sees or types.
// FormatValue turns raw bytes into text, ParseValue turns typed text into a 32-bit value or a
// message key, and ValueBytes turns such a value into the bytes to write. The format and parse
// tests loop over tables, so a new case is a new row. The conversions are tested apart, without a
// fixture or shared state.
struct FormatCase {
  int type;
  std::vector<uint8_t> bytes;  // as they come from the module
  bool orska;
  const char* with_hex;
  const char* plain;
};

// Each row is formatted with and without the hex part. The hex part shows the raw bits without
// leading zeros, so 01 00 read most significant first gives "256 (0x100)", while a negative number
// shows its two's complement: -1 as 0xffff.
TEST(FormatValue, TablePerTypeCode) {
  const FormatCase cases[] = {
      {32, {'A'}, false, "'A' (0x41)", "'A'"},
      {1, {'z'}, true, "'z' (0x7a)", "'z'"},
      {32, {0}, false, "NUL, 0x00", "NUL, 0x00"},
      {32, {0xE4}, false, "'\xC3\xA4' (0xe4)", "'\xC3\xA4'"},
      {34, {0xFF}, false, "255 (0xff)", "255"},
      {33, {0xFF, 0xFF}, false, "-1 (0xffff)", "-1"},
      {33, {0x00, 0x80}, false, "-32768 (0x8000)", "-32768"},
      {33, {0x12, 0x34}, true, "4660 (0x1234)", "4660"},  // most significant first
      {35, {0xFF, 0xFF}, false, "65535 (0xffff)", "65535"},
      {35, {0x01, 0x00}, true, "256 (0x100)", "256"},
      {36, {0xFF, 0xFF, 0xFF, 0xFF}, false, "-1 (0xffffffff)", "-1"},
      {36, {0x00, 0x00, 0x00, 0x80}, false, "-2147483648 (0x80000000)", "-2147483648"},
      {37, {0x78, 0x56, 0x34, 0x12}, false, "305419896 (0x12345678)", "305419896"},
      {37, {0x12, 0x34, 0x56, 0x78}, true, "305419896 (0x12345678)", "305419896"},
      {41, {0x00, 0x00, 0xC0, 0x3F}, false, "1.500000 (0x3fc00000)", "1.500000"},
      {4, {0x3F, 0xC0, 0x00, 0x00}, true, "1.500000 (0x3fc00000)", "1.500000"},
      {43, {1, 2, 3, 4}, false, "", ""},
      {0, {1}, false, "", ""},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatValue(c.type, c.bytes.data(), c.bytes.size(), true, c.orska), c.with_hex)
        << "type " << c.type;
    EXPECT_EQ(FormatValue(c.type, c.bytes.data(), c.bytes.size(), false, c.orska), c.plain)
        << "type " << c.type;
  }
}

// The length is compared with the type's size before the bytes are read: code 36 needs four, code
// 33 two. The last case passes a null pointer with length 0, which must not be dereferenced.
TEST(FormatValue, TooFewBytesGiveNoText) {
  const uint8_t two[2] = {1, 2};
  EXPECT_EQ(FormatValue(36, two, 2, true, false), "");
  EXPECT_EQ(FormatValue(33, two, 1, true, false), "");
  EXPECT_EQ(FormatValue(34, nullptr, 0, true, false), "");
}

// Size 1 is also the answer for codes such as 0, which FormatValue gives no text for, so a size
// does not show that a type can be displayed.
TEST(TypeSize, PerCode) {
  EXPECT_EQ(TypeSize(33), 2);
  EXPECT_EQ(TypeSize(35), 2);
  for (int t : {4, 36, 37, 41}) EXPECT_EQ(TypeSize(t), 4) << t;
  for (int t : {1, 32, 34, 38, 46, 0}) EXPECT_EQ(TypeSize(t), 1) << t;
}

struct ParseCase {
  const char* text;
  int type;
  bool ok;
  uint32_t value;
  const char* key;
};

// Decimal limits span the signed and unsigned ranges of a size: type 34 takes -128, type 33 takes
// 65535. Negative values are sign-extended, so -128 becomes 0xFFFFFF80. Unreadable text fails with
// an empty key.
TEST(ParseValue, TablePerTypeCode) {
  const ParseCase cases[] = {
      {"65", 32, true, '6', ""},  // a char takes the first character
      {"", 32, false, 0, ""},
      {"300", 34, false, 0, "IDS_128"},
      {"-129", 34, false, 0, "IDS_127"},
      {"-128", 34, true, 0xFFFFFF80u, ""},
      {"0x12C", 34, true, 0x12C, ""},  // hex: no range check
      {"0x1FF", 34, true, 0x1FF, ""},
      {"65535", 33, true, 0xFFFF, ""},
      {"-32769", 33, false, 0, "IDS_127"},
      {"65536", 35, false, 0, "IDS_128"},
      {"  42abc", 35, true, 42, ""},  // blanks skipped, trailing text ignored
      {"+7", 33, true, 7, ""},
      {"abc", 33, false, 0, ""},
      {"0x", 33, true, 0, ""},  // read as the decimal 0, as scanf would
      {"4294967295", 37, true, 0xFFFFFFFFu, ""},
      {"4294967296", 37, false, 0, "IDS_128"},
      {"-2147483648", 36, true, 0x80000000u, ""},
      {"-2147483649", 36, false, 0, "IDS_127"},
      {"99999999999999999999999", 36, false, 0, "IDS_128"},
      {"0xFFFFFFFFFFFF", 37, true, 0xFFFFFFFFu, ""},
      {"1.5", 41, true, 0x3FC00000u, ""},
      {"x", 4, false, 0, ""},
      {"1", 43, false, 0, ""},
  };
  for (const ParseCase& c : cases) {
    ParsedValue v = ParseValue(c.text, c.type);
    EXPECT_EQ(v.ok, c.ok) << c.text << " type " << c.type;
    if (c.ok) {
      EXPECT_EQ(v.value, c.value) << c.text;
    }
    EXPECT_EQ(v.message_key, c.key) << c.text;
  }
}

TEST(ValueBytes, ModuleOrder) {
  // The explicit length 2 is needed because a literal containing a 0 byte would otherwise end
  // there.
  EXPECT_EQ(ValueBytes(1, 2, true), std::string("\x00\x01", 2));
  EXPECT_EQ(ValueBytes(1, 2, false), std::string("\x01\x00", 2));
  EXPECT_EQ(ValueBytes(0x1FF, 1, false), "\xFF");
  EXPECT_EQ(ValueBytes(0x12345678, 4, true), "\x12\x34\x56\x78");
  EXPECT_EQ(ValueBytes(0x12345678, 4, false), "\x78\x56\x34\x12");
}

}  // namespace
}  // namespace tarn::debug
