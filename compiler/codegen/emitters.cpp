// The emitters of the intermediate code, the Line records of debug code and the byte
// order of a big-endian data area.

#include "codegen.hpp"

#include "catalogue.hpp"
#include "output_channels.hpp"

namespace {
// The name serves the log only; an opcode missing from the table is still emitted.
const char* op_name(uint8_t op) {
  const opcode_info* info = find_opcode(op);
  return info ? info->name : "?";
}
int op_effect(uint8_t op) {
  const opcode_info* info = find_opcode(op);
  return info ? info->stack_effect : 0;
}
}  // namespace

// Runs before the opcode byte is written, so that a Line record stands in front of the instruction
// it describes. It does not test emit itself: the gen_op functions do that before calling it.
void codegen::gen_line(uint8_t op) {
  // The function's lines are those of the file its name stands in: code from a file it
  // includes has lines of that file, which say nothing about the function's own.
  if (act_funworksym && act_funworksym->file_index == file_index) {
    // The function's line range is widened before the debug test, so it is kept even when no Line
    // records are written.
    if (act_funworksym->last_line < line) act_funworksym->last_line = line;
    if (act_funworksym->first_line > line) act_funworksym->first_line = line;
  }
  if (debug == 0 || op == Label || line_records == 0) return;
  // Several instructions from one source line share one record; a change of file alone is enough
  // for a new one.
  if (file_index == last_line_file && line == last_line_nr) return;
  out->put8(Line);
  out->put8(static_cast<uint8_t>(file_index));
  out->put16(static_cast<uint16_t>(line));
  last_line_file = file_index;
  last_line_nr = line;
  log_print("line - file:%d linenr:%d", file_index, line);
}

void codegen::gen_op(uint8_t op) {
  if (!emit) return;
  gen_line(op);
  last_op_ = op;
  // The opcode byte comes first and its operands follow. stack_depth then moves by the table's
  // effect, which is 0 for an unknown opcode.
  out->put8(op);
  stack_depth += op_effect(op);
  log_print("code1 - op:%x-%s", op, op_name(op));
}

void codegen::gen_op8(uint8_t op, int value8) {
  if (!emit) return;
  gen_line(op);
  last_op_ = op;
  out->put8(op);
  // Only the low 8 bits are kept, so -1 is written as FF.
  out->put8(static_cast<uint8_t>(value8));
  stack_depth += op_effect(op);
  log_print("code2 - op:%x-%s val:%x", op, op_name(op), value8 & 0xFF);
}

void codegen::gen_op16(uint8_t op, int value16) {
  if (!emit) return;
  gen_line(op);
  last_op_ = op;
  out->put8(op);
  out->put16(static_cast<uint16_t>(value16));
  stack_depth += op_effect(op);
  log_print("code3 - op:%x-%s val:%x", op, op_name(op), value16 & 0xFFFF);
}

void codegen::gen_op32(uint8_t op, uint32_t value32) {
  if (!emit) return;
  gen_line(op);
  last_op_ = op;
  out->put8(op);
  out->put32(value32);
  stack_depth += op_effect(op);
  log_print("code5 - op:%x-%s val:%x", op, op_name(op), value32);
}

void codegen::gen_op32_16(uint8_t op, uint32_t value32, int value16) {
  if (!emit) return;
  gen_line(op);
  last_op_ = op;
  out->put8(op);
  // The 32-bit operand precedes the 16-bit one; the disassembler reads its seven-byte form in this
  // order.
  out->put32(value32);
  out->put16(static_cast<uint16_t>(value16));
  stack_depth += op_effect(op);
  log_print("code7 - op:%x-%s val:%x val2:%x", op, op_name(op), value32, value16 & 0xFFFF);
}

void codegen::gen_store_local16(int offset) {
  gen_op16(StoreStRel16, offset);
}

uint16_t codegen::target_order16(uint16_t value) const {
  // For a big-endian target 0x1234 becomes 0x3412; otherwise the value passes through unchanged.
  if (!is_big_endian()) return value;
  return static_cast<uint16_t>((value >> 8) | (value << 8));
}

uint32_t codegen::target_order32(uint32_t value) const {
  if (!is_big_endian()) return value;
  // Reverses all four bytes: 0x12345678 becomes 0x78563412. The masks keep just the one byte that
  // each middle shift is meant to move.
  return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}
