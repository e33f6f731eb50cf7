// Emitters, Line records and the chip-4 byte order.

#include <gtest/gtest.h>

#include <vector>

#include "codegen_fixture.hpp"
#include "disassembler.hpp"

namespace {

// As ints the bytes compare directly with the lists written in the tests.
std::vector<int> bytes_of(const binobj& b) {
  return std::vector<int>(b.data(), b.data() + b.length());
}

class emitters : public codegen_fixture {};

TEST_F(emitters, nothing_is_written_while_emission_is_off) {
  cg.emit = 0;
  // Debug is on so that a stray Line record would show up too.
  cg.debug = 1;
  cg.gen_op(Dup);
  cg.gen_op8(LoadImm8, 1);
  cg.gen_op16(LoadImm16, 2);
  cg.gen_op32(Goto, 3);
  cg.gen_op32_16(ForCheck, 4, 5);
  cg.gen_store_local16(6);
  EXPECT_EQ(cg.code.length(), 0);
  EXPECT_EQ(cg.stack_depth, 0);
}

TEST_F(emitters, operands_are_little_endian_on_every_chip) {
  // Chip 4 is included on purpose: its data area is big-endian, but intermediate code is not, so
  // 0x01020304 is written as 4, 3, 2, 1 there as well.
  for (int chip = 1; chip <= 4; ++chip) {
    h.clear_code();
    cg.chip = chip;
    h.begin_emitting();
    cg.gen_op32(Goto, 7);
    cg.gen_op16(LoadImm16, 0x1234);
    cg.gen_op32_16(ForJump, 0x01020304, 0x0506);
    EXPECT_EQ(bytes_of(cg.code),
              (std::vector<int>{5, 7, 0, 0, 0, 14, 0x34, 0x12, 103, 4, 3, 2, 1, 6, 5}))
        << "chip " << chip;
  }
}

TEST_F(emitters, operands_wider_than_their_field_are_cut) {
  h.begin_emitting();
  // The low bits are kept: 0x1FF becomes 0xFF, and -1 becomes 0xFFFF.
  cg.gen_op8(LoadImm8, 0x1FF);
  cg.gen_op16(LoadImm16, -1);
  EXPECT_EQ(h.listing(), (lines{"LoadImm8 255", "LoadImm16 65535"}));
}

TEST_F(emitters, store_local16_stores_into_the_frame) {
  h.begin_emitting();
  cg.gen_store_local16(6);
  EXPECT_EQ(h.listing(), (lines{"StoreStRel16 6"}));
  // The store pops one value, and the count may go below zero when nothing was pushed before.
  EXPECT_EQ(cg.stack_depth, -1);
}

TEST_F(emitters, line_records_once_per_source_line_in_debug_code) {
  h.begin_emitting();
  cg.debug = 1;
  cg.file_index = 2;
  cg.set_line(9);
  cg.gen_op(Dup);
  cg.gen_op(Dup);         // same line: no second record
  cg.gen_op32(Label, 3);  // a label never produces one
  cg.set_line(10);
  cg.gen_op32(Label, 4);
  cg.gen_op(Swap16);
  cg.file_index = 3;  // same line number in another file: a new record
  cg.gen_op(Dup);
  EXPECT_EQ(h.listing(), (lines{"Line 2 9", "Dup", "Dup", "Label 3", "Label 4", "Line 2 10",
                                "Swap16", "Line 3 10", "Dup"}));
}

TEST_F(emitters, no_line_records_without_debug_or_while_switched_off) {
  h.begin_emitting();
  cg.set_line(1);
  cg.gen_op(Dup);
  cg.debug = 1;
  // Either switch is enough to suppress the records: the first Dup has debug off, the second has
  // debug on but line_records at 0.
  cg.line_records = 0;
  cg.set_line(2);
  cg.gen_op(Dup);
  EXPECT_EQ(h.listing(), (lines{"Dup", "Dup"}));
}

TEST_F(emitters, the_last_line_record_is_remembered_across_buffers) {
  h.begin_emitting();
  cg.debug = 1;
  cg.set_line(5);
  cg.gen_op(Dup);
  binobj side;
  cg.out = &side;
  // The last recorded file and line belong to the generator and not to the buffer, so moving out
  // to another buffer does not repeat the record.
  cg.gen_op(Dup);  // line 5 already recorded
  // The side buffer is a local that dies before the generator, so out must point back to the
  // generator's own buffer.
  cg.out = &cg.code;
  EXPECT_EQ(h.listing(side), (lines{"Dup"}));
}

TEST_F(emitters, code_of_a_function_widens_its_line_range_in_its_own_file) {
  symentry* fn = cg.fsym->add("f", TYP_INT, 0);
  ASSERT_NE(fn, nullptr);
  fn->file_index = 1;
  fn->first_line = 5;
  fn->last_line = 0;
  cg.act_funworksym = fn;
  h.begin_emitting();
  cg.file_index = 1;
  cg.set_line(7);
  cg.gen_op(Dup);
  cg.set_line(3);
  cg.gen_op32(Label, 1);  // labels count for the range as well
  // Code from a file the body includes has that file's lines: they leave the range alone.
  cg.file_index = 2;
  cg.set_line(40);
  cg.gen_op(Dup);
  cg.set_line(1);
  cg.gen_op(Dup);
  EXPECT_EQ(fn->first_line, 3);
  EXPECT_EQ(fn->last_line, 7);
  EXPECT_EQ(fn->file_index, 1);
  cg.act_funworksym = nullptr;
}

TEST_F(emitters, data_area_byte_order_follows_the_chip) {
  struct row {
    int chip;
    uint16_t in16, out16;
    uint32_t in32, out32;
  };
  // Swapping happens for chip 4 alone and reverses all bytes of the value, so 0x01020304 becomes
  // 0x04030201.
  const row rows[] = {
      {1, 0x1234, 0x1234, 0x01020304, 0x01020304},
      {2, 0x1234, 0x1234, 0x01020304, 0x01020304},
      {3, 0x1234, 0x1234, 0x01020304, 0x01020304},
      {4, 0x1234, 0x3412, 0x01020304, 0x04030201},
  };
  for (const row& r : rows) {
    cg.chip = r.chip;
    EXPECT_EQ(cg.is_big_endian(), r.chip == 4);
    EXPECT_EQ(cg.target_order16(r.in16), r.out16) << "chip " << r.chip;
    EXPECT_EQ(cg.target_order32(r.in32), r.out32) << "chip " << r.chip;
  }
}

}  // namespace

namespace {

class data_area : public codegen_fixture {};

// Data-area records: StorageLabel with a label, then a block whose length prefix has the
// short or long form on chips 1 to 3 and is big-endian on chip 4.
TEST_F(data_area, block_prefixes_by_chip) {
  struct row {
    int chip;
    int length;
    std::vector<int> prefix;
  };
  // On chips 1 to 3 a length up to 255 fits one byte; 256 needs the long form, a zero byte and
  // then the low and high byte, so 300 (0x012C) is 0, 0x2C, 0x01. Chip 4 uses two bytes, high byte
  // first, even for 5.
  const row rows[] = {
      {1, 5, {5}},    {2, 255, {255}},        {3, 256, {0, 0, 1}}, {1, 300, {0, 0x2C, 0x01}},
      {4, 5, {0, 5}}, {4, 300, {0x01, 0x2C}}, {4, 255, {0, 255}},
  };
  for (const row& r : rows) {
    binobj buffer;
    cg.chip = r.chip;
    cg.put_block_length(r.length, buffer);
    EXPECT_EQ(bytes_of(buffer), r.prefix) << "chip " << r.chip << " length " << r.length;
  }
}

TEST_F(data_area, a_record_reads_back_through_the_listing) {
  for (int chip = 1; chip <= 4; ++chip) {
    // Emptying the area first leaves one record per chip, which the listing shows as two lines.
    cg.data.clear();
    cg.chip = chip;
    h.begin_emitting();
    const int label = cg.new_data_block();
    ASSERT_GT(label, 0);
    // 300 bytes force the long prefix on chips 1 to 3.
    std::vector<uint8_t> block(300, 0xAA);
    cg.put_block_length(static_cast<int>(block.size()), cg.data);
    cg.data.put_bytes(block.data(), static_cast<int>(block.size()));
    const lines listing = disassemble_data_area(cg.data, chip);
    ASSERT_EQ(listing.size(), 2u) << chip;
    EXPECT_EQ(listing[0], "StorageLabel " + std::to_string(label));
    // The first 13 characters cover the length and the first byte; the rest of the line is the
    // remaining content.
    EXPECT_EQ(listing[1].substr(0, 13), "Block 300: AA") << chip;
  }
}

TEST_F(data_area, no_record_while_not_emitting) {
  // 0 means no block was started. It cannot be mistaken for a label, since labels count from 1.
  EXPECT_EQ(cg.new_data_block(), 0);
  EXPECT_EQ(cg.data.length(), 0);
}

}  // namespace
