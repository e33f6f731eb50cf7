/*
 * Walks encoded bytes from the front and turns each record into a line of text. For intermediate
 * code, find_opcode supplies the name and the length, which fixes both the operand layout and the
 * distance to the next instruction; the binobj overload and the joined listing use the same loop.
 * Data areas have a loop of their own over labels and blocks. A record's position is known only
 * from those before it, so both loops stop at the first one they cannot decode.
 */
#include "disassembler.hpp"

#include <cstdio>

#include "binobj.hpp"
#include "chips.hpp"
#include "opcodes.hpp"

namespace {
uint32_t read_le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  // Starts at the highest byte because the lowest is stored first: 34 12 gives 0x1234.
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
}  // namespace

std::vector<std::string> disassemble_intermediate(const uint8_t* code, int len) {
  std::vector<std::string> lines;
  int pos = 0;
  while (code && pos < len) {
    const uint8_t op = code[pos];
    const opcode_info* info = find_opcode(op);
    if (!info) {
      lines.push_back("?? " + std::to_string(op));
      break;
    }
    const int n = info->inter_len;
    std::string text = info->name;
    // inter_len counts the opcode byte too, so this check covers the operands before any is read.
    if (pos + n > len) {
      lines.push_back(text + " <cut>");
      break;
    }
    const uint8_t* p = code + pos + 1;
    switch (n) {
      case 1: break;
      case 2: text += " " + std::to_string(p[0]); break;
      case 3: text += " " + std::to_string(read_le(p, 2)); break;
      case 4:  // a Line record (file, line); the 24-bit forms carry one 24-bit value
        if (op == Line)
          text += " " + std::to_string(p[0]) + " " + std::to_string(read_le(p + 1, 2));
        else
          text += " " + std::to_string(read_le(p, 3));
        break;
      case 5: text += " " + std::to_string(read_le(p, 4)); break;
      case 6:
        text += " " + std::to_string(read_le(p, 3)) + " " + std::to_string(read_le(p + 3, 2));
        break;
      case 7:
        text += " " + std::to_string(read_le(p, 4)) + " " + std::to_string(read_le(p + 4, 2));
        break;
      default: break;
    }
    lines.push_back(text);
    pos += n;
  }
  return lines;
}

std::vector<std::string> disassemble_intermediate(const binobj& code) {
  return disassemble_intermediate(code.data(), code.length());
}

std::string intermediate_listing(const binobj& code) {
  std::string text;
  for (const std::string& line : disassemble_intermediate(code)) text += line + "\n";
  return text;
}

std::vector<std::string> disassemble_data_area(const binobj& data, int chip) {
  std::vector<std::string> lines;
  const uint8_t* p = data.data();
  const int len = data.length();
  int pos = 0;
  while (p && pos < len) {
    if (p[pos] != StorageLabel || pos + 5 > len) {
      lines.push_back("?? " + std::to_string(p[pos]));
      break;
    }
    // The label is read low byte first for either byte order; chip affects only the length prefix
    // below.
    lines.push_back("StorageLabel " + std::to_string(read_le(p + pos + 1, 4)));
    pos += 5;
    int prefix = 0, block = 0;
    if (chip_info_of(chip).big_endian) {
      if (pos + 2 > len) break;
      block = (p[pos] << 8) | p[pos + 1];
      prefix = 2;
    } else {
      if (pos + 1 > len) break;
      // A nonzero first byte is the length itself, so 1 to 255 take one byte. Zero announces a
      // 16-bit length: 00 2C 01 is 300, which a big-endian area holds as 01 2C.
      if (p[pos] != 0) {
        block = p[pos];
        prefix = 1;
      } else {
        if (pos + 3 > len) break;
        block = static_cast<int>(read_le(p + pos + 1, 2));
        prefix = 3;
      }
    }
    pos += prefix;
    std::string text = "Block " + std::to_string(block) + ":";
    for (int i = 0; i < block && pos + i < len; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", p[pos + i]);
      text += hex;
    }
    if (pos + block > len) text += " <cut>";
    lines.push_back(text);
    pos += block;
  }
  return lines;
}
