/*
 * Turns target memory bytes into display text, and typed text back into bytes for the target.
 * FormatValue gathers the bytes into one unsigned pattern and reads it as the type asks.
 * ParseValue goes the other way and yields 32 bits, which ValueBytes cuts to the element size. No
 * state is kept between calls; the orska flag selects most significant byte first and has to be
 * the same for reading and writing a value.
 */
#include "value_format.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "byte_utils.hpp"
#include "link_texts.hpp"

namespace tarn::debug {

using link::FormatText;

int TypeSize(int type) {
  switch (type) {
    case kTypeInt:
    case kTypeWord: return 2;
    case kTypeFloat0:
    case kTypeLong:
    case kTypeDword:
    case kTypeFloat: return 4;
    default: return 1;
  }
}

namespace {

// The bytes are joined least significant first and swapped afterwards for the other order: 0x12
// 0x34 gives 0x3412, and 0x1234 with orska set.
uint16_t Read16(const uint8_t* b, bool orska) {
  uint16_t v = static_cast<uint16_t>(b[0] | b[1] << 8);
  return orska ? link::SwapBytes16(v) : v;
}

uint32_t Read32(const uint8_t* b, bool orska) {
  uint32_t v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
               static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
  return orska ? link::SwapBytes32(v) : v;
}

}  // namespace

std::string FormatValue(int type, const uint8_t* bytes, size_t count, bool with_hex, bool orska) {
  // TypeSize answers 1 for an unknown code too, so the code has to be checked on its own.
  bool known = type == kTypeChar0 || type == kTypeChar || type == kTypeInt || type == kTypeByte ||
               type == kTypeWord || type == kTypeLong || type == kTypeDword ||
               type == kTypeFloat0 || type == kTypeFloat;
  if (!known || !bytes || count < static_cast<size_t>(TypeSize(type))) return {};
  std::string text;
  uint32_t pattern = 0;
  switch (type) {
    case kTypeChar0:
    case kTypeChar:
      // A 0 byte has a text of its own and never a hex part.
      if (bytes[0] == 0) return "NUL, 0x00";
      // Characters above 0x7F are taken as Latin-1 and shown in UTF-8 like all texts here.
      if (bytes[0] < 0x80) {
        text = FormatText("'%c'", static_cast<char>(bytes[0]));
      } else {
        // The two UTF-8 bytes carry the top two and the low six bits: 0xE9 becomes 0xC3 0xA9.
        text = {'\'', static_cast<char>(0xC0 | bytes[0] >> 6),
                static_cast<char>(0x80 | (bytes[0] & 0x3F)), '\''};
      }
      pattern = bytes[0];
      break;
    case kTypeByte:
      pattern = bytes[0];
      text = FormatText("%u", pattern);
      break;
    case kTypeInt:
      pattern = Read16(bytes, orska);
      // The cast brings back the sign, while the hex part still prints the 16 bits: 0xFFFF shows
      // as "-1 (0xffff)".
      text = FormatText("%d", static_cast<int16_t>(pattern));
      break;
    case kTypeWord:
      pattern = Read16(bytes, orska);
      text = FormatText("%u", pattern);
      break;
    case kTypeLong:
      pattern = Read32(bytes, orska);
      text = FormatText("%d", static_cast<int32_t>(pattern));
      break;
    case kTypeDword:
      pattern = Read32(bytes, orska);
      text = FormatText("%u", pattern);
      break;
    default: {  // float
      pattern = Read32(bytes, orska);
      float f;
      std::memcpy(&f, &pattern, sizeof f);
      text = FormatText("%f", static_cast<double>(f));
      break;
    }
  }
  if (with_hex) text += FormatText(" (0x%x)", pattern);
  return text;
}

ParsedValue ParseIntValue(const std::string& text, int64_t maximum, int64_t minimum) {
  ParsedValue r;
  const char* s = text.c_str();
  // The tests stop at the first mismatch, so a short text is not read past its terminating 0.
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
      std::isxdigit(static_cast<unsigned char>(s[2]))) {
    errno = 0;
    unsigned long long v = std::strtoull(s + 2, nullptr, 16);
    if (errno == ERANGE) v = ~0ull;
    r.ok = true;
    r.value = static_cast<uint32_t>(v);
    return r;
  }
  const char* p = s;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  const char* digits = p + ((*p == '+' || *p == '-') ? 1 : 0);
  // strtoll would give 0 for a text without digits; leaving here keeps `ok` false, with no message
  // key.
  if (!std::isdigit(static_cast<unsigned char>(*digits))) return r;  // neither form
  errno = 0;
  long long v = std::strtoll(p, nullptr, 10);  // saturates on overflow, which fails the range
  if (v < minimum) {
    r.message_key = "IDS_127";
    return r;
  }
  if (v > maximum) {
    r.message_key = "IDS_128";
    return r;
  }
  r.ok = true;
  // Negative values wrap to two's complement: -2 becomes 0xFFFFFFFE, whose low two bytes are also
  // the right 16-bit form.
  r.value = static_cast<uint32_t>(static_cast<uint64_t>(v));
  return r;
}

ParsedValue ParseValue(const std::string& text, int type) {
  switch (type) {
    case kTypeChar0:
    case kTypeChar:
      // The character itself is the value: "7" gives 0x37, not 7.
      if (!text.empty()) return {true, static_cast<uint8_t>(text[0]), {}};
      return ParseIntValue(text, 255, -128);  // an empty text is refused there
    // The range joins the signed and unsigned readings of the width, so -1 and 255 both end up as
    // the byte 0xFF.
    case kTypeByte: return ParseIntValue(text, 255, -128);
    case kTypeInt:
    case kTypeWord: return ParseIntValue(text, 65535, -32768);
    case kTypeLong:
    case kTypeDword: return ParseIntValue(text, 4294967295LL, -2147483648LL);
    case kTypeFloat0:
    case kTypeFloat: {
      const char* s = text.c_str();
      char* end = nullptr;
      float f = std::strtof(s, &end);
      if (end == s) return {};
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      return {true, bits, {}};
    }
    default: return {};
  }
}

// `size` must be 0 to 4, as a shift by 32 bits or more is undefined. 0x1234 with size 2 gives 0x34
// 0x12, or 0x12 0x34 with orska set.
std::string ValueBytes(uint32_t value, int size, bool orska) {
  std::string out;
  if (orska) {
    // Most significant first: the last `size` bytes of the 4-byte big-endian form.
    for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i)));
  } else {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
  }
  return out;
}

}  // namespace tarn::debug
