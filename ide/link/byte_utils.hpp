// Byte order, checksums and strict number parsing shared by the link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarn::link {

uint16_t SwapBytes16(uint16_t v);
uint32_t SwapBytes32(uint32_t v);

// CRC-16/XMODEM: polynomial 0x1021, initial 0, no reflection, no final XOR.
uint16_t Crc16Xmodem(const uint8_t* bytes, size_t count);

// Sum of the bytes, each unsigned, modulo 65536.
uint16_t ByteSum16(const uint8_t* bytes, size_t count);

// The whole text as a hexadecimal number (at least one digit, nothing else, at most 8 digits).
std::optional<uint32_t> ParseHexExact(std::string_view text);

// A parameter reply: its last byte must be a line end and is cut; the rest must be a
// hexadecimal number.
std::optional<uint32_t> ParseParamReply(std::string_view payload);

// UTF-8 text to 8-bit text (Latin-1); characters outside it become '?'.
std::string Utf8ToLatin1(std::string_view utf8);
// Number of characters of a UTF-8 text.
size_t Utf8Length(std::string_view utf8);

}  // namespace tarn::link
