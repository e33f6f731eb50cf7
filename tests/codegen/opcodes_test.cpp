// The instruction set: every opcode emitted through the emitter its operand layout
// calls for must take the table's intermediate length and move the stack depth by the
// table's effect, and the listing must name it.

#include <gtest/gtest.h>

#include <set>
#include <vector>
#include <string>

#include "codegen_fixture.hpp"
#include "disassembler.hpp"
#include "opcodes.hpp"

namespace {

class opcode_consistency : public codegen_fixture, public ::testing::WithParamInterface<int> {};

// Emits op with zero operands of the layout its intermediate length names.
void emit_with_layout(codegen& cg, uint8_t op, int inter_len) {
  switch (inter_len) {
    case 1: cg.gen_op(op); break;
    case 2: cg.gen_op8(op, 0x12); break;
    case 3: cg.gen_op16(op, 0x1234); break;
    case 5: cg.gen_op32(op, 0x12345678); break;
    case 7: cg.gen_op32_16(op, 0x12345678, 0x9ABC); break;
    default: break;  // Line records and the link-only forms
  }
}

TEST_P(opcode_consistency, emitted_length_and_stack_effect_follow_the_table) {
  const int op = GetParam();
  const opcode_info* info = find_opcode(op);
  ASSERT_NE(info, nullptr);
  const int inter = info->inter_len;
  h.begin_emitting();
  cg.stack_depth = 10;
  emit_with_layout(cg, static_cast<uint8_t>(op), inter);
  EXPECT_EQ(cg.code.length(), inter) << info->name;
  EXPECT_EQ(cg.stack_depth, 10 + info->stack_effect) << info->name;
  ASSERT_GE(cg.code.length(), 1);
  EXPECT_EQ(cg.code.data()[0], op);
  const lines listing = h.listing();
  ASSERT_EQ(listing.size(), 1u) << info->name;
  EXPECT_EQ(listing[0].substr(0, std::string(info->name).size()), info->name);
}

// Every opcode an emitter can write: all but the Line record and the 24-bit forms, which
// only the link step makes.
std::vector<int> emittable_opcodes() {
  std::vector<int> ops;
  for (int op = 0; op < OPCODE_COUNT; ++op)
    if (op != Line && !(op >= Goto_24 && op <= ForJump_24)) ops.push_back(op);
  return ops;
}

INSTANTIATE_TEST_SUITE_P(all_opcodes, opcode_consistency, ::testing::ValuesIn(emittable_opcodes()));

TEST_F(opcode_consistency, line_record_takes_its_intermediate_length) {
  h.begin_emitting();
  cg.debug = 1;
  cg.gen_line(Dup);
  EXPECT_EQ(cg.code.length(), opcode_table[Line].inter_len);
  EXPECT_EQ(cg.stack_depth, 0);
}

TEST(opcode_table, numbers_above_the_last_opcode_do_not_exist) {
  EXPECT_EQ(find_opcode(OPCODE_COUNT), nullptr);
  EXPECT_EQ(find_opcode(-1), nullptr);
  EXPECT_EQ(find_opcode(255), nullptr);
  EXPECT_NE(find_opcode(161), nullptr);
}

TEST(opcode_table, names_are_unique) {
  std::set<std::string> names;
  for (const opcode_info& info : opcode_table)
    EXPECT_TRUE(names.insert(info.name).second) << info.name;
}

TEST(opcode_table, rows_the_interpreter_fixes) {
  struct row {
    int op;
    const char* name;
    int linked, effect, inter;
  };
  const row rows[] = {
      {0, "Ignore", 1, 0, 1},
      {1, "Label", 5, 0, 5},
      {4, "Line", 1, 0, 4},
      {5, "Goto", 3, 0, 5},
      {15, "LoadImm32", 5, 1, 5},
      {31, "BranchFalse", 3, -1, 5},
      {46, "Drop", 2, 0, 2},
      {65, "StoreAdr8XT", 1, -2, 1},
      {72, "Dup", 1, 1, 1},
      {85, "StorageCopy", 3, -1, 5},
      {102, "ForCheck", 5, 0, 7},
      {105, "Goto_24", 4, 0, 4},
      {111, "ForCheck_24", 6, 0, 6},
      {119, "AsmCall", 3, 0, 5},
      {121, "LoadFlash8", 4, 0, 5},
      {155, "LoadStorePtr", 5, 1, 5},
      {161, "LoadFlash16_SExt", 4, 0, 5},
  };
  for (const row& r : rows) {
    const opcode_info& info = opcode_table[r.op];
    EXPECT_STREQ(info.name, r.name);
    EXPECT_EQ(info.linked_len, r.linked) << r.name;
    EXPECT_EQ(info.stack_effect, r.effect) << r.name;
    EXPECT_EQ(info.inter_len, r.inter) << r.name;
  }
  EXPECT_EQ(Dup, 72);
  EXPECT_EQ(StoreAdr16XT, 66);
}

}  // namespace
