// Target values as text and back: the element size of a type code, the text of a value as it
// came from the module, and the parsing of a value the user typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarn::debug {

// Type codes the debugger shows values of.
inline constexpr int kTypeChar0 = 1;
inline constexpr int kTypeFloat0 = 4;
inline constexpr int kTypeChar = 32;
inline constexpr int kTypeInt = 33;
inline constexpr int kTypeByte = 34;
inline constexpr int kTypeWord = 35;
inline constexpr int kTypeLong = 36;
inline constexpr int kTypeDword = 37;
inline constexpr int kTypeFloat = 41;

// Bytes of one element: 2 for int and word, 4 for long, dword and float, else 1.
int TypeSize(int type);

// Text of a value from its bytes in the module's order (most significant first on the 32-bit
// unit). Fewer bytes than the type needs give an empty text; so does an unknown type code.
std::string FormatValue(int type, const uint8_t* bytes, size_t count, bool with_hex, bool orska);

// A parsed input value, or why it was refused.
struct ParsedValue {
  bool ok = false;
  uint32_t value = 0;       // low 32 bits, two's complement
  std::string message_key;  // "IDS_127" below the minimum, "IDS_128" above the maximum
};

// "0x" and hex digits: accepted without a range check; else a signed decimal (leading blanks
// skipped, trailing text ignored) checked against the range.
ParsedValue ParseIntValue(const std::string& text, int64_t maximum, int64_t minimum);
ParsedValue ParseValue(const std::string& text, int type);

// The bytes to write for a value of `size` bytes, in the module's order.
std::string ValueBytes(uint32_t value, int size, bool orska);

}  // namespace tarn::debug
