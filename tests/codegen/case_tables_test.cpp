// Switch and Select: selector and case checks, the case table in the data area in both
// byte orders, and the data-block length field.

#include <gtest/gtest.h>

#include "codegen_fixture.hpp"
#include "disassembler.hpp"

namespace {

// Case labels are collected in an sbin as rows of four ints: relation, first value, second value
// and jump label. gen_case and gen_case_rel check and append the rows, and gen_switch_table later
// writes them to the data area behind a StorageLabel record and a length field. The tests call
// these steps directly, without a script, and look at the rows, the messages and the raw bytes.
class case_tables : public codegen_fixture {
 protected:
  // Labels and data blocks are produced only while emitting, so this has to come before any
  // generation.
  void SetUp() override { h.begin_emitting(); }
  static valdesc constant(uint16_t kind, int32_t v, uint32_t flags = 0) {
    valdesc d;
    d.type = kind;
    d.val = v;
    d.flags = flags;
    d.line = 1;
    d.column = 4;
    return d;
  }
  std::vector<uint8_t> data() const { return {cg.data.data(), cg.data.data() + cg.data.length()}; }
};

// The limit is that of a signed 16-bit number: 32767 passes and 40000 does not. The kind matters
// as well as the size, since 5 with MOD_CONST is refused although it would fit.
TEST_F(case_tables, case_values_accepted_and_refused) {
  struct row {
    valdesc value;
    const char* message;  // null: accepted
  } rows[] = {
      {constant(VAL_LONG, 'a'), nullptr},
      {constant(VAL_LONG, -1), nullptr},
      {constant(VAL_LONG, 32767), nullptr},
      {constant(VAL_DWORD, 200), nullptr},
      {constant(VAL_DWORD, 40000), "constant expression must be signed 16-bit integer"},
      {constant(VAL_LONG, 5, MOD_CONST), "constant expression must be signed 16-bit integer"},
      {constant(VAL_FLOAT, 0x3FC00000), "constant expression must be signed 16-bit integer"},
      {constant(VAL_STR, 0), "string constant not allowed in case"},
      {constant(TYP_INT, 0), "no constant expression in case statment"},
  };
  for (const row& r : rows) {
    // A new harness per row keeps messages and labels of one value out of the checks for the next.
    codegen_harness local;
    local.begin_emitting();
    sbin cases;
    valdesc v = r.value;
    local.cg.gen_case(&v, cases);
    if (r.message) {
      EXPECT_EQ(local.output_lines(), lines{std::string("(2,4): Semantic Error - ") + r.message});
      // A refused case must leave neither a row nor a label behind.
      EXPECT_EQ(cases.count, 0);
      EXPECT_TRUE(local.listing().empty());
    } else {
      EXPECT_TRUE(local.out.empty()) << local.out;
      EXPECT_EQ(cases.count, 4);
      EXPECT_EQ(cases.items[1], r.value.val);
      // The label stored in the row is the one just placed in the code, so the table entry leads
      // to this case.
      EXPECT_EQ(local.listing(), lines{"Label " + std::to_string(cases.items[3])});
    }
  }
}

TEST_F(case_tables, repeated_values_and_ranges) {
  sbin cases;
  valdesc three = constant(VAL_LONG, 3), one = constant(VAL_LONG, 1), five = constant(VAL_LONG, 5);
  cg.gen_case(&three, cases);
  // The second 3 is refused because gen_case compares with the rows already collected.
  cg.gen_case(&three, cases);
  EXPECT_EQ(h.output_lines(),
            lines{"(2,4): Semantic Error - constant already used in case statement"});
  // Messages accumulate, so the first one is cleared before the Select part is checked.
  h.clear_output();
  sbin select;
  cg.gen_case_rel(&one, &five, 16, select);    // 1 To 5
  cg.gen_case_rel(&three, &three, 1, select);  // 3: no overlap check; relation 1 is stored as 0
  cg.gen_case_rel(&three, &three, 3, select);  // < 3 next to = 3
  cg.gen_case_rel(&five, &one, 16, select);    // 5 To 1
  EXPECT_EQ(h.output_lines(),
            lines{"(2,4): Semantic Error - first constant must be smaler equal second constant"});
  // Three accepted rows of four ints; the reversed range 5 To 1 added nothing.
  ASSERT_EQ(select.count, 12);
  EXPECT_EQ((std::vector<int>{select.items[0], select.items[1], select.items[2]}),
            (std::vector<int>{16, 1, 5}));
  // For a single value the second bound is stored as 0, although 3 was passed for both.
  EXPECT_EQ((std::vector<int>{select.items[4], select.items[5], select.items[6]}),
            (std::vector<int>{0, 3, 0}));
  EXPECT_EQ(select.items[8], 3);
}

TEST_F(case_tables, selector_must_be_integer) {
  sbin cases;
  int table = 0;
  valdesc f = constant(TYP_FLOAT, 0);
  cg.gen_switch(cases, &table, &f);
  EXPECT_EQ(h.output_lines(), lines{"(2,4): Semantic Error - expression must be integer"});
  // The Switch instruction is emitted even after the error, and table receives the label it refers
  // to.
  EXPECT_EQ(h.listing(), lines{"Switch " + std::to_string(table)});
  h.clear_output();
  valdesc l = constant(TYP_LONG, 0);
  cg.gen_switch(cases, &table, &l);
  EXPECT_TRUE(h.out.empty());
  // The result of a void function is not there to be read at all.
  valdesc v = constant(TYP_VOID, 0);
  cg.gen_switch(cases, &table, &v);
  EXPECT_EQ(h.output_lines(), lines{"(2,4): Semantic Error - expression must be integer"});
}

// The extra value 5000 differs from 0 to 1023, so the refusal can only come from the limit and not
// from a repeated value. 1024 rows of four ints give the 4096 checked at the end.
TEST_F(case_tables, the_1025th_case_is_refused) {
  sbin cases;
  for (int i = 0; i < 1024; ++i) {
    valdesc v = constant(VAL_LONG, i);
    cg.gen_case(&v, cases);
  }
  EXPECT_EQ(cg.errors, 0);
  valdesc extra = constant(VAL_LONG, 5000);
  cg.gen_case(&extra, cases);
  EXPECT_EQ(cg.errors, 1);
  EXPECT_EQ(h.output_lines(),
            lines{"(2,4): Semantic Error - too many cases: at most 1024 are allowed"});
  EXPECT_EQ(cases.count, 4096);
}

// Chip 1 writes the relation as one byte and the values low byte first: 7 bytes per row, so 2 * 7
// + 2 for the default gives length 16. Chip 4 writes the relation as two bytes and the values high
// byte first: 2 * 8 + 2 = 18. The block label and the jump labels are low byte first on both.
TEST_F(case_tables, table_layout_per_byte_order) {
  for (int chip : {1, 4}) {
    codegen_harness local;
    local.begin_emitting();
    local.cg.chip = chip;
    sbin cases;
    for (int v : {0, 16, 1, 9, 20}) cases.push(v);  // relation 0 value 16 .. one row is 4 ints
    // Resetting the count makes the following pushes start again at the first row, so the table
    // has just the two rows below.
    cases.count = 0;
    cases.push(0);
    cases.push(-2);
    cases.push(0);
    cases.push(0x0102);
    cases.push(16);
    cases.push(1);
    cases.push(9);
    cases.push(0x0304);
    local.cg.gen_switch_table(cases, 0x55, 0x0506);
    const std::vector<uint8_t> d(local.cg.data.data(),
                                 local.cg.data.data() + local.cg.data.length());
    if (chip == 1) {
      EXPECT_EQ(
          d, (std::vector<uint8_t>{StorageLabel, 0x55, 0,  0, 0, 16, 0, 0xFE, 0xFF, 0,    0,
                                   0x02,         0x01, 16, 1, 0, 9,  0, 0x04, 0x03, 0x06, 0x05}));
    } else {
      EXPECT_EQ(d, (std::vector<uint8_t>{
                       StorageLabel, 0x55, 0, 0,  0, 0, 18, 0, 0,    0xFF, 0xFE, 0,   0,
                       0x02,         0x01, 0, 16, 0, 1, 0,  9, 0x04, 0x03, 0x06, 0x05}));
    }
  }
}

// With no rows the block still carries the default label, so its length is 2.
TEST_F(case_tables, table_without_cases_holds_the_default) {
  sbin cases;
  cg.gen_switch_table(cases, 3, 4);
  EXPECT_EQ(data(), (std::vector<uint8_t>{StorageLabel, 3, 0, 0, 0, 2, 4, 0}));
}

// On chips 1 to 3 a length up to 254 takes one byte; the longer ones are written as a 0 followed
// by two bytes, low byte first, for example 300 as 0, 0x2C, 1. Chip 4 uses two bytes, high byte
// first, even for a length of 2.
TEST_F(case_tables, length_field_forms) {
  struct row {
    int chip;
    int length;
    std::vector<uint8_t> bytes;
  } rows[] = {
      {1, 5, {5}},         {2, 254, {254}}, {3, 261, {0, 5, 1}},         {1, 300, {0, 0x2C, 1}},
      {4, 300, {1, 0x2C}}, {4, 2, {0, 2}},  {1, 65535, {0, 0xFF, 0xFF}},
  };
  for (const row& r : rows) {
    codegen_harness local;
    local.cg.chip = r.chip;
    binobj b;
    local.cg.put_block_length(r.length, b);
    EXPECT_EQ(std::vector<uint8_t>(b.data(), b.data() + b.length()), r.bytes)
        << r.chip << " " << r.length;
    // The size read back includes the length field itself: 300 bytes occupy 303 on chip 1 and 302
    // on chip 4.
    EXPECT_EQ(local.cg.data_block_size(b.data()), r.length + static_cast<int>(r.bytes.size()));
    EXPECT_EQ(local.cg.errors, 0);
  }
}

TEST_F(case_tables, data_block_longer_than_65535_bytes_is_an_error) {
  // put_block_length gets no operand with a position, so the message takes the current line, 6,
  // and shows it as 7.
  cg.line = 6;
  cg.put_block_length(70000, cg.data);
  EXPECT_EQ(cg.errors, 1);
  EXPECT_EQ(
      h.output_lines(),
      lines{"(7,0): Semantic Error - data block too long: 70000 bytes, at most 65535 are allowed"});
}

// While emitting, a new block starts with the StorageLabel byte and a label of 4 bytes. With emit
// at 0 the function returns 0 and leaves the data area at its 5 bytes.
TEST_F(case_tables, new_data_block_only_in_pass_2) {
  const int label = cg.new_data_block();
  EXPECT_GT(label, 0);
  EXPECT_EQ(data(), (std::vector<uint8_t>{StorageLabel, static_cast<uint8_t>(label), 0, 0, 0}));
  cg.emit = 0;
  EXPECT_EQ(cg.new_data_block(), 0);
  EXPECT_EQ(cg.data.length(), 5);
}

// These two counts lie on either side of the switch to the long length form: 36 * 7 + 2 = 254
// still fits in one byte, while 37 * 7 + 2 = 261 is written as 0, 5, 1 because 261 = 256 + 5.
TEST_F(case_tables, thirty_six_and_thirty_seven_cases) {
  for (int n : {36, 37}) {
    codegen_harness local;
    local.begin_emitting();
    sbin cases;
    for (int i = 0; i < n; ++i) {
      valdesc v = constant(VAL_LONG, i);
      local.cg.gen_case(&v, cases);
    }
    local.cg.gen_switch_table(cases, 1, 2);
    const uint8_t* d = local.cg.data.data();
    if (n == 36) {
      // Index 5 is the start of the length field, after the StorageLabel byte and the 4 label
      // bytes.
      EXPECT_EQ(d[5], 254);
    } else {
      EXPECT_EQ((std::vector<uint8_t>{d[5], d[6], d[7]}), (std::vector<uint8_t>{0, 5, 1}));
    }
  }
}

}  // namespace
