#pragma once
// Decoder and disassembler of a linked byte-code image (.bc): the 80-byte header, the code
// up to Init_DB with every address operand turned back into the module address it names,
// and the data area behind it as raw bytes. The tests check the link step with it, and the
// environment's debugger can list code with it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int BC_HEADER_SIZE = 80;

struct bc_header_view {
  uint8_t debug = 0;
  uint8_t chip = 0;
  uint32_t global_size = 0;
  uint32_t iplen = 0;
  uint16_t thread_v1[14] = {};
  uint16_t thread_v2[14] = {};
  uint16_t ipcs = 0;
  uint32_t addr_base = 0;  // derived: the code base of the chip's model
};

// Kinds of operand a linked instruction carries.
enum linked_operand_kind {
  LOP_NONE,
  LOP_U8,
  LOP_U16,
  LOP_U32,
  LOP_ADDR16,        // 16-bit code or data address
  LOP_ADDR24,        // 24-bit code or data address
  LOP_ADDR16_FRAME,  // ForCheck, ForJump: 16-bit address and a frame offset
  LOP_ADDR24_FRAME,  // ForCheck_24, ForJump_24: 24-bit address and a frame offset
  LOP_ASM_SLOT,      // AsmCall: the two bytes the environment patches
};

struct linked_insn {
  int pos = 0;           // offset in the image
  uint32_t address = 0;  // module address of the opcode byte
  uint8_t op = 0;
  int len = 0;
  linked_operand_kind kind = LOP_NONE;
  uint32_t value = 0;  // the operand; for the address kinds the address
  uint16_t frame = 0;  // frame offset of ForCheck and ForJump
};

struct linked_image_view {
  bc_header_view header;
  std::vector<linked_insn> code;  // from offset 80 up to and including Init_DB
  int data_pos = -1;              // offset of the first byte after Init_DB; -1 without one
  bool ok = false;  // false: the image is damaged (short, unknown opcode, cut instruction)
  std::string error;
};

// Reads the header of an image of at least 80 bytes.
bool read_bc_header(const uint8_t* image, size_t len, bc_header_view& out);

// Decodes header and code of an image.
linked_image_view decode_linked_image(const uint8_t* image, size_t len);

// Operand kind of a linked opcode.
linked_operand_kind linked_operand_of(uint8_t op);

// Listing of an image: the header fields, one line per instruction
// ("<address hex>  <name>  <operands>"), then the data area as hexadecimal bytes.
std::string disassemble_linked_image(const uint8_t* image, size_t len);
