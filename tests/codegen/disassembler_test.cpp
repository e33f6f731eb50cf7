// The intermediate-code and data-area listings the tests rely on.

#include <gtest/gtest.h>

#include "binobj.hpp"
#include "codegen_fixture.hpp"
#include "disassembler.hpp"

namespace {

binobj bytes(std::initializer_list<int> list) {
  binobj b;
  for (int x : list) b.put8(static_cast<unsigned>(x));
  return b;
}

TEST(disassembler, operands_by_layout) {
  // Covers one instruction of each operand layout: 16 bits, 8 bits, 8 then 16, 32, 32 then 16, and
  // none. Multi-byte operands have the low byte first.
  const binobj code = bytes({11,  14,  0,                    // LoadTopAdr16 14
                             13,  200,                       // LoadImm8 200
                             4,   1,   0x10, 0x00,           // Line 1 16
                             5,   7,   0,    0,    0,        // Goto 7
                             102, 3,   0,    0,    0, 6, 0,  // ForCheck 3 6
                             2});
  EXPECT_EQ(disassemble_intermediate(code), (lines{"LoadTopAdr16 14", "LoadImm8 200", "Line 1 16",
                                                   "Goto 7", "ForCheck 3 6", "Stop"}));
  EXPECT_EQ(intermediate_listing(code),
            "LoadTopAdr16 14\nLoadImm8 200\nLine 1 16\nGoto 7\nForCheck 3 6\nStop\n");
}

TEST(disassembler, long_forms_of_the_link_step) {
  // These forms have a three-byte first operand: 1 + 2 * 256 + 3 * 65536 = 197121.
  EXPECT_EQ(disassemble_intermediate(bytes({105, 1, 2, 3, 111, 1, 0, 1, 4, 0})),
            (lines{"Goto_24 197121", "ForCheck_24 65537 4"}));
}

TEST(disassembler, unknown_and_cut_instructions_end_the_listing) {
  // The length of an unknown instruction cannot be told, so the final 2 is not listed as another
  // Stop.
  EXPECT_EQ(disassemble_intermediate(bytes({2, 200, 2})), (lines{"Stop", "?? 200"}));
  // Goto needs four operand bytes and finds two.
  EXPECT_EQ(disassemble_intermediate(bytes({2, 5, 1, 0})), (lines{"Stop", "Goto <cut>"}));
  EXPECT_EQ(disassemble_intermediate(binobj()), lines{});
}

TEST(disassembler, data_area_blocks_by_chip) {
  const binobj small = bytes({84, 3, 0, 0, 0, 2, 0xAB, 0xCD});
  EXPECT_EQ(disassemble_data_area(small, 1), (lines{"StorageLabel 3", "Block 2: AB CD"}));
  // The long form is read even for a length that would fit the short one: 0, then 2, 0 is length
  // 2.
  const binobj long_form = bytes({84, 4, 0, 0, 0, 0, 2, 0, 0x11, 0x22});
  EXPECT_EQ(disassemble_data_area(long_form, 2), (lines{"StorageLabel 4", "Block 2: 11 22"}));
  const binobj big = bytes({84, 5, 0, 0, 0, 0, 1, 0x7F});
  EXPECT_EQ(disassemble_data_area(big, 4), (lines{"StorageLabel 5", "Block 1: 7F"}));
  // The block announces three bytes and holds one, so the listing shows the announced length, the
  // byte present and the cut mark.
  const binobj cut = bytes({84, 5, 0, 0, 0, 3, 1});
  EXPECT_EQ(disassemble_data_area(cut, 3), (lines{"StorageLabel 5", "Block 3: 01 <cut>"}));
}

}  // namespace
