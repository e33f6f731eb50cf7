#pragma once
// Opcode numbers and the per-opcode facts of the virtual machine, all generated from
// opcodes.def so that the enumeration, names, lengths and stack effects cannot drift apart.

#include <cstdint>

enum opcode : uint8_t {
#define TARN_OPCODE(code, name, linked, effect, inter) name = code,
#include "opcodes.def"
#undef TARN_OPCODE
};

// Number of opcodes; every opcode number is below it.
inline constexpr int OPCODE_COUNT = 162;

struct opcode_info {
  const char* name;     // name used in the log, listings and the opcode histogram
  int8_t linked_len;    // bytes of the instruction after the link step
  int8_t stack_effect;  // value-stack entries added (negative: removed)
  int8_t inter_len;     // bytes of the instruction in the intermediate code
};

// The table, indexed by opcode number (0 .. OPCODE_COUNT-1).
extern const opcode_info opcode_table[OPCODE_COUNT];

// The table entry of op, or null for a number that is no opcode.
const opcode_info* find_opcode(int op);
