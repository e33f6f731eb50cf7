// The forms the link step gives each addressing instruction: chip 1 to 4, a target before
// the instruction, after it, and above 0xFFFF; and the address each operand ends up with.

#include <gtest/gtest.h>

#include "codegen_fixture.hpp"
#include "image_probe.hpp"

namespace {

enum class where { backward, forward, above };

struct form_case {
  uint8_t op;
  bool data_target;  // the operand names a data block
};

const form_case form_cases[] = {
    {Goto, false},          {Call, false},       {BranchFalse, false},
    {BranchFalse32, false}, {StorageCopy, true}, {Switch, true},
    {ForCheck, false},      {ForJump, false},    {LoadFlash16, true},
};

int long_form(int op) {
  switch (op) {
    case Goto: return Goto_24;
    case Call: return Call_24;
    case BranchFalse: return BranchFalse_24;
    case StorageCopy: return StorageCopy_24;
    case Switch: return Switch_24;
    case ForCheck: return ForCheck_24;
    case ForJump: return ForJump_24;
    default: return op;  // BranchFalse32 and LoadFlash16 have only the 24-bit form
  }
}

// Data targets are long from chip 2 on, code targets on chip 4, and a target above 0xFFFF makes
// either long. At a low address on chip 3, Goto thus stays Goto while StorageCopy becomes
// StorageCopy_24.
int expected_form(int op, int chip, where w) {
  if (op == BranchFalse32 || op == LoadFlash16) return op;
  const bool data = op == StorageCopy || op == Switch;
  const bool wide = w == where::above || (data ? chip != 1 : chip == 4);
  return wide ? long_form(op) : op;
}

// Emits the instruction under test with target label t.
void emit_reference(codegen& cg, uint8_t op, int t) {
  // These two carry a 16-bit frame operand behind the target; 6 is the value checked again in the
  // decoded instruction.
  if (op == ForCheck || op == ForJump)
    cg.gen_op32_16(op, static_cast<uint32_t>(t), 6);
  else
    cg.gen_op32(op, static_cast<uint32_t>(t));
}

class link_forms : public codegen_fixture {};

TEST_F(link_forms, every_form_and_operand_per_chip_and_target) {
  for (int chip = 1; chip <= 4; ++chip) {
    for (const form_case& fc : form_cases) {
      for (where w : {where::backward, where::forward, where::above}) {
        if (fc.data_target && w == where::backward) continue;  // data lies behind the code
        SCOPED_TRACE(testing::Message() << "chip " << chip << " op " << opcode_table[fc.op].name
                                        << " case " << static_cast<int>(w));
        codegen_harness local;
        codegen& c = local.cg;
        // An IPLen of 0x20000 lifts even image offset 0 above 0xFFFF, so the target is high
        // wherever it lies. With 0x100 these few instructions stay below 0x10000 even with chip
        // 4's base of 0x8000.
        const int main_label = begin_program(c, chip, w == where::above ? 0x20000 : 0x100);
        c.place_label(main_label);
        int target = 0;
        if (fc.data_target) {
          // A Switch refers to a case table, which gen_switch_table fills once the default label
          // exists. With no cases the table holds just the default distance, which still makes it
          // a data block to point at.
          if (fc.op == Switch) {
            int dflt = c.new_label();
            emit_reference(c, fc.op, target = c.new_label());
            c.place_label(dflt);
            c.gen_op32(LoadImm32, 0xD0D0);
            sbin none;
            c.gen_switch_table(none, target, dflt);
          } else {
            target = add_data_block(c, {'A', 'B', 'C'});
            emit_reference(c, fc.op, target);
          }
        } else {
          // The marker 0xAAAA directly after the label gives the checker the label's final address
          // without adding up instruction lengths.
          target = c.new_label();
          if (w == where::backward) {
            c.place_label(target);
            c.gen_op32(LoadImm32, 0xAAAA);
            emit_reference(c, fc.op, target);
          } else {
            emit_reference(c, fc.op, target);
            c.place_label(target);
            c.gen_op32(LoadImm32, 0xAAAA);
          }
        }
        c.gen_op(Ret);
        c.link();
        ASSERT_EQ(c.errors, 0) << local.out;
        ASSERT_NE(c.linked, nullptr);
        linked_image_view v = decode(c);
        ASSERT_TRUE(v.ok) << v.error;

        // The start stub (Stop, Call main, Stop) comes first.
        std::optional<linked_insn> ref =
            find_op(v, static_cast<uint8_t>(expected_form(fc.op, chip, w)), 3);
        // The search starts at index 3 so that the stub's own Call is not taken for the one under
        // test.
        ASSERT_TRUE(ref.has_value())
            << disassemble_linked_image(c.linked->data(), c.linked->length());
        uint32_t expected_target;
        if (fc.data_target) {
          // The program has a single data block, so its start follows from data_pos without
          // decoding any length.
          int block = v.data_pos;
          if (chip == 4 && (address_of(c, block) & 1)) ++block;  // aligned after one NOP
          expected_target = address_of(c, block);
        } else {
          expected_target = find_imm32(v, 0xAAAA)->address;
        }
        EXPECT_EQ(ref->value, expected_target);
        if (fc.op == ForCheck || fc.op == ForJump) {
          // Widening the address must leave the frame operand behind it unchanged.
          EXPECT_EQ(ref->frame, 6);
        }
      }
    }
  }
}

TEST_F(link_forms, call_of_main_in_the_start_stub_is_short_on_small_chips) {
  const int main_label = begin_program(cg, 2, 0x100);
  cg.place_label(main_label);
  cg.gen_op(Ret);
  cg.link();
  ASSERT_NE(cg.linked, nullptr);
  linked_image_view v = decode(cg);
  // Four instructions were emitted; the fifth, Init_DB, is added by the link step and closes the
  // code.
  ASSERT_EQ(v.code.size(), 5u);
  EXPECT_EQ(v.code[0].op, Stop);
  EXPECT_EQ(v.code[1].op, Call);
  // 85 is the 80-byte header plus Stop 1, Call 3 and Stop 1, so with IPLen 0x100 the operand is
  // 0x155.
  EXPECT_EQ(v.code[1].value, address_of(cg, 80 + 5));  // main's Ret follows the stub
  EXPECT_EQ(v.code[2].op, Stop);
  EXPECT_EQ(v.code[3].op, Ret);
  EXPECT_EQ(v.code[4].op, Init_DB);
}

}  // namespace
