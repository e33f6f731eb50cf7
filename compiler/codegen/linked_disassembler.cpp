/*
 * Turns a linked image back into instructions and a text listing. decode_linked_image reads the
 * header first, because its iplen and chip give the base that converts image offsets to module
 * addresses. It then walks the code one instruction at a time, taking lengths from the opcode
 * table and operand layouts from linked_operand_of. The walk stops at Init_DB, at the end of the
 * image or at the first damage, and keeps what was decoded until then. disassemble_linked_image
 * prints that result and returns to the raw bytes only for the data area.
 */
#include "linked_disassembler.hpp"

#include <cstdio>

#include "chips.hpp"
#include "opcodes.hpp"

namespace {

uint16_t get16(const uint8_t* p) {
  // Assembled byte by byte, low byte first, so neither the host's byte order nor the alignment of
  // p matters: 34 12 gives 0x1234.
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t get24(const uint8_t* p) {
  return get16(p) | static_cast<uint32_t>(p[2]) << 16;
}
uint32_t get32(const uint8_t* p) {
  return get16(p) | static_cast<uint32_t>(get16(p + 2)) << 16;
}

std::string format(const char* fmt, auto... args) {
  char buf[160];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

}  // namespace

linked_operand_kind linked_operand_of(uint8_t op) {
  switch (op) {
    case Goto:
    case Call:
    case BranchFalse:
    case BranchTrue:
    case StorageCopy:
    case Switch: return LOP_ADDR16;
    case Goto_24:
    case Call_24:
    case BranchFalse_24:
    case BranchTrue_24:
    case StorageCopy_24:
    case Switch_24:
    case BranchFalse32:
    case BranchTrue32:
    case LoadFlash8:
    case LoadFlash16:
    case LoadFlash32:
    case LoadFlash8_SExt:
    case LoadFlash16_SExt: return LOP_ADDR24;
    case ForCheck:
    case ForJump: return LOP_ADDR16_FRAME;
    case ForCheck_24:
    case ForJump_24: return LOP_ADDR24_FRAME;
    case AsmCall: return LOP_ASM_SLOT;
    default: break;
  }
  // Other opcodes are classed by length alone, opcode byte included: a length of 3 leaves two
  // operand bytes, hence LOP_U16. Address operands need the list above because a length cannot
  // tell them from plain numbers.
  const opcode_info* info = find_opcode(op);
  if (!info) return LOP_NONE;
  switch (info->linked_len) {
    case 2: return LOP_U8;
    case 3: return LOP_U16;
    case 5: return LOP_U32;
    default: return LOP_NONE;
  }
}

bool read_bc_header(const uint8_t* image, size_t len, bc_header_view& h) {
  if (len < BC_HEADER_SIZE) return false;
  h.debug = image[0];
  h.chip = image[3];
  h.global_size = get32(image + 4);
  h.iplen = get32(image + 8);
  for (int j = 0; j < 14; ++j) {
    h.thread_v1[j] = get16(image + 12 + 2 * j);
    h.thread_v2[j] = get16(image + 40 + 2 * j);
  }
  h.ipcs = get16(image + 78);
  h.addr_base = chip_info_of(h.chip).code_base;
  return true;
}

linked_image_view decode_linked_image(const uint8_t* image, size_t len) {
  linked_image_view v;
  if (!read_bc_header(image, len, v.header)) {
    v.error = "image shorter than its header";
    return v;
  }
  // Offsets count from the start of the image, header included: with iplen 0x100 and a code base
  // of 0, the first instruction at offset 80 gets address 0x150.
  const uint32_t base = v.header.iplen + v.header.addr_base;
  size_t pos = BC_HEADER_SIZE;
  while (pos < len) {
    const uint8_t op = image[pos];
    const opcode_info* info = find_opcode(op);
    if (!info) {
      v.error = format("unknown opcode %u at offset %zu", op, pos);
      return v;
    }
    linked_insn in;
    in.pos = static_cast<int>(pos);
    in.address = static_cast<uint32_t>(pos) + base;
    in.op = op;
    in.len = info->linked_len;
    in.kind = linked_operand_of(op);
    // Must come before the operand reads below, which do no bounds checks of their own.
    if (pos + in.len > len) {
      v.error = format("instruction cut off at offset %zu", pos);
      return v;
    }
    const uint8_t* p = image + pos + 1;
    switch (in.kind) {
      case LOP_U8: in.value = p[0]; break;
      case LOP_U16:
      case LOP_ADDR16:
      case LOP_ASM_SLOT: in.value = get16(p); break;
      case LOP_U32: in.value = get32(p); break;
      case LOP_ADDR24: in.value = get24(p); break;
      case LOP_ADDR16_FRAME:
        in.value = get16(p);
        in.frame = get16(p + 2);
        break;
      case LOP_ADDR24_FRAME:
        in.value = get24(p);
        in.frame = get16(p + 3);
        break;
      case LOP_NONE: break;
    }
    v.code.push_back(in);
    pos += in.len;
    // What follows Init_DB is data and must not be decoded as instructions. An image that ends
    // without it still counts as ok, with data_pos left at -1.
    if (op == Init_DB) {
      v.data_pos = static_cast<int>(pos);
      break;
    }
  }
  v.ok = true;
  return v;
}

std::string disassemble_linked_image(const uint8_t* image, size_t len) {
  linked_image_view v = decode_linked_image(image, len);
  std::string out;
  const bc_header_view& h = v.header;
  if (len >= BC_HEADER_SIZE) {
    out += format("header  debug:%u chip:%u globals:%u iplen:0x%X ipcs:%u\n", h.debug, h.chip,
                  h.global_size, h.iplen, h.ipcs);
    out += "threads";
    for (int j = 0; j < 14; ++j) out += format(" %u/%u", h.thread_v1[j], h.thread_v2[j]);
    out += "\n";
  }
  // Runs for a damaged image too: the instructions decoded before the fault are listed, then the
  // error line.
  for (const linked_insn& in : v.code) {
    out += format("%06X  %-18s", in.address, opcode_table[in.op].name);
    switch (in.kind) {
      case LOP_NONE: break;
      case LOP_U8:
      case LOP_U16:
      case LOP_U32: out += format(" %u", in.value); break;
      case LOP_ADDR16: out += format(" ->%04X", in.value); break;
      case LOP_ADDR24: out += format(" ->%06X", in.value); break;
      case LOP_ADDR16_FRAME: out += format(" ->%04X frame:%u", in.value, in.frame); break;
      case LOP_ADDR24_FRAME: out += format(" ->%06X frame:%u", in.value, in.frame); break;
      case LOP_ASM_SLOT: out += format(" slot:%04X", in.value); break;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += "\n";
  }
  if (!v.ok) out += "error: " + v.error + "\n";
  if (v.data_pos >= 0) {
    const uint32_t base = h.iplen + h.addr_base;
    // Sixteen bytes a row, the last one possibly shorter: 20 data bytes give rows of 16 and 4. No
    // row appears when Init_DB ends the image.
    for (size_t p = static_cast<size_t>(v.data_pos); p < len; p += 16) {
      out += format("%06X  data", static_cast<unsigned>(p + base));
      for (size_t i = p; i < len && i < p + 16; ++i) out += format(" %02X", image[i]);
      out += "\n";
    }
  }
  return out;
}
