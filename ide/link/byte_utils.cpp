/*
 * Stateless helpers for byte order, checksums, hexadecimal parsing and UTF-8 text. The parsers
 * give nullopt for malformed input rather than a partial value.
 */
#include "byte_utils.hpp"

namespace tarn::link {

uint16_t SwapBytes16(uint16_t v) {
  return static_cast<uint16_t>((v >> 8) | (v << 8));
}

uint32_t SwapBytes32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

uint16_t Crc16Xmodem(const uint8_t* bytes, size_t count) {
  uint16_t crc = 0;
  for (size_t i = 0; i < count; ++i) {
    // Each byte enters at the top of the register and is shifted out highest bit first.
    crc ^= static_cast<uint16_t>(bytes[i] << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                           : static_cast<uint16_t>(crc << 1);
  }
  return crc;
}

uint16_t ByteSum16(const uint8_t* bytes, size_t count) {
  // Should the 32-bit sum wrap, the result still holds, because 2^32 is a multiple of 65536.
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<uint16_t>(sum & 0xFFFF);
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<uint32_t> ParseHexExact(std::string_view text) {
  // Eight digits fill 32 bits exactly, so the shift below never loses one.
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t v = 0;
  for (char c : text) {
    int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  return v;
}

std::optional<uint32_t> ParseParamReply(std::string_view payload) {
  // The shortest reply is one digit and a line end. "1A\r" gives 0x1A, while "1A\r\n" fails
  // because only the last byte is cut.
  if (payload.size() < 2) return std::nullopt;
  const char end = payload.back();
  if (end != '\r' && end != '\n') return std::nullopt;
  return ParseHexExact(payload.substr(0, payload.size() - 1));
}

std::string Utf8ToLatin1(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += char(c);
      ++i;
      continue;
    }
    // The lead byte tells the length; a stray continuation byte counts as 1 and becomes '?'. The
    // bytes C3 A9 give (3 << 6) | 0x29 = 0xE9, which fits Latin-1.
    size_t len = (c >= 0xF0) ? 4 : (c >= 0xE0) ? 3 : (c >= 0xC0) ? 2 : 1;
    if (len == 2 && i + 1 < s.size()) {
      uint32_t cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      out += cp <= 0xFF ? char(cp) : '?';
    } else {
      out += '?';
    }
    i += len;
  }
  return out;
}

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace tarn::link
