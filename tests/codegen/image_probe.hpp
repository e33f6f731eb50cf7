#pragma once
// Helpers of the link-step tests: hand-built programs in the intermediate code and ways to
// look into the linked image.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codegen.hpp"
#include "linked_disassembler.hpp"

// Starts a program as pass 2 does: emission on, the start stub Stop, Call main, Stop, and
// a function entry "main" in fsym whose code label is returned (not yet placed).
int begin_program(codegen& cg, int chip, int32_t iplen);

// Adds a function entry to fsym with a new code label in slot 2; returns the entry.
symentry* add_function(codegen& cg, const char* name, uint32_t flags = 0);
inline int code_label(const symentry* f) {
  return static_cast<int>(f->attach_value(SLOT_CODE));
}

// A data block in the data area with the given content; returns its label.
int add_data_block(codegen& cg, const std::vector<uint8_t>& content);

// The linked image decoded (requires cg.linked).
linked_image_view decode(const codegen& cg);

// The instruction whose opcode is op and whose 32-bit operand (LoadImm32) is value.
std::optional<linked_insn> find_imm32(const linked_image_view& v, uint32_t value);
// The first instruction with this opcode, from instruction index `from` on.
std::optional<linked_insn> find_op(const linked_image_view& v, uint8_t op, size_t from = 0);

// Module address of image offset pos.
inline uint32_t address_of(const codegen& cg, int pos) {
  return static_cast<uint32_t>(pos + cg.iplen + cg.addr_base);
}
