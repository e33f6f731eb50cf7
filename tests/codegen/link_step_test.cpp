// The link step in detail: header fields, case tables, pointer fix-ups, assembler call
// positions, the bank rule and its padding, the widening of cut jumps, the line table,
// and the failures that leave no image.

#include <gtest/gtest.h>

#include "codegen_fixture.hpp"
#include "image_probe.hpp"
#include "heap.hpp"
#include "symbol_file.hpp"

namespace {

// Tests build a program in cg, link it through linked() and compare decoded instructions and raw
// image bytes with values worked out by hand. Tests of failing links call cg.link() themselves,
// since linked() expects an image.
class link_details : public codegen_fixture {
 protected:
  // Program with main placed; the caller adds main's body and a Ret.
  void start(int chip, int32_t iplen) { cg.place_label(begin_program(cg, chip, iplen)); }
  // Uses EXPECT because it returns a value; after a failure the test goes on, with an empty view
  // if there is no image.
  linked_image_view linked() {
    cg.link();
    EXPECT_EQ(cg.errors, 0) << h.out;
    EXPECT_NE(cg.linked, nullptr);
    if (!cg.linked) return {};
    linked_image_view v = decode(cg);
    EXPECT_TRUE(v.ok) << v.error;
    return v;
  }
  // Needs a successful link. Indexes are image offsets, so an address needs IPLen and the chip
  // base taken off first.
  const uint8_t* image() const { return cg.linked->data(); }
};

TEST_F(link_details, header_fields) {
  start(4, 0x4000);
  cg.gen_op(Ret);
  cg.debug = 1;
  cg.global_size = 0x1234;
  cg.ipcs = 0xBEEF;
  for (int j = 0; j < THREAD_SLOTS; ++j) {
    cg.thread_v1[j] = 0x10000 + j;  // only the low 16 bits are kept
    cg.thread_v2[j] = 200 + j;
  }
  linked();
  ASSERT_NE(cg.linked, nullptr);
  bc_header_view hd;
  ASSERT_TRUE(read_bc_header(image(), cg.linked->length(), hd));
  EXPECT_EQ(hd.debug, 1);
  EXPECT_EQ(image()[1], 0);
  EXPECT_EQ(image()[2], 0);
  EXPECT_EQ(hd.chip, 4);
  EXPECT_EQ(hd.global_size, 0x1234u);
  // The header holds the bare IPLen; chip 4's code base of 0x8000 is not added to it.
  EXPECT_EQ(hd.iplen, 0x4000u);
  for (int j = 0; j < THREAD_SLOTS; ++j) {
    EXPECT_EQ(hd.thread_v1[j], j);
    EXPECT_EQ(hd.thread_v2[j], 200 + j);
  }
  for (int i = 68; i < 78; ++i) EXPECT_EQ(image()[i], 0) << i;
  EXPECT_EQ(hd.ipcs, 0xBEEF);
}

TEST_F(link_details, global_initialisation_code_follows_the_first_stop) {
  start(1, 0x100);
  cg.gen_op(Ret);
  // Emitted after main's Ret, yet the link step puts this code between the first Stop and the
  // Call.
  cg.out = &cg.initdata;
  cg.gen_op16(LoadImm16, 5);
  cg.gen_op16(StoreTopAdr16, 2);
  cg.out = &cg.code;
  linked_image_view v = linked();
  ASSERT_GE(v.code.size(), 6u);
  EXPECT_EQ(v.code[0].op, Stop);
  EXPECT_EQ(v.code[1].op, LoadImm16);
  EXPECT_EQ(v.code[2].op, StoreTopAdr16);
  EXPECT_EQ(v.code[3].op, Call);
  EXPECT_EQ(v.code[3].value, v.code[5].address);
  EXPECT_EQ(v.code[4].op, Stop);
}

// Case table distances, in the byte order of the data area: a case before the Switch has a
// negative distance.
TEST_F(link_details, case_table_distances_in_both_byte_orders) {
  for (int chip : {2, 4}) {
    SCOPED_TRACE(chip);
    codegen_harness local;
    codegen& c = local.cg;
    c.place_label(begin_program(c, chip, 0x100));
    const int before = c.new_label();
    c.place_label(before);
    // The markers 0xB, 0xA and 0xD stand right at the three labels, and find_imm32 later gives
    // their final addresses.
    c.gen_op32(LoadImm32, 0xB);
    sbin cases;
    int table = 0;
    valdesc sel;
    sel.type = TYP_INT;
    c.gen_switch(cases, &table, &sel);
    // Four entries per case: relation, value, second value, label. The first case leaves the
    // second value 0; the other sets it to 9 so that its place in the table shows.
    cases.push(0);
    cases.push(-5);
    cases.push(0);
    cases.push(before);
    const int after = c.new_label();
    cases.push(16);
    cases.push(1);
    cases.push(9);
    cases.push(after);
    c.gen_op(Dup);
    c.place_label(after);
    c.gen_op32(LoadImm32, 0xA);
    const int dflt = c.new_label();
    c.place_label(dflt);
    c.gen_op32(LoadImm32, 0xD);
    c.gen_switch_table(cases, table, dflt);
    c.gen_op(Ret);
    c.link();
    ASSERT_EQ(c.errors, 0) << local.out;
    linked_image_view v = decode(c);
    // Chips 2 and 4 both use Switch_24 even at these low addresses, because its operand names
    // data.
    const linked_insn sw = *find_op(v, Switch_24);
    const uint8_t* img = c.linked->data();
    const int p = static_cast<int>(sw.value - address_of(c, 0));
    // Reads 16 bits high byte first on chip 4 and low byte first on chip 2: -5 is FF FB or FB FF.
    auto field = [&](int at) {
      return chip == 4 ? static_cast<uint16_t>(img[at] << 8 | img[at + 1])
                       : static_cast<uint16_t>(img[at] | img[at + 1] << 8);
    };
    const int entry = chip == 4 ? 8 : 7;
    const int content = p + (chip == 4 ? 2 : 1);
    if (chip == 4) {
      // Two cases of 8 bytes and 2 for the default make 18, held in a two-byte length; chip 2 has
      // 7-byte cases, so 16 in one byte.
      EXPECT_EQ(field(p), 2 * 8 + 2);
      EXPECT_EQ(field(content), 0);  // relation, two bytes high first
      EXPECT_EQ(field(content + 2), static_cast<uint16_t>(-5));
    } else {
      EXPECT_EQ(img[p], 2 * 7 + 2);
      EXPECT_EQ(img[content], 0);
      EXPECT_EQ(field(content + 1), static_cast<uint16_t>(-5));
      EXPECT_EQ(img[content + entry], 16);
      EXPECT_EQ(field(content + entry + 3), 9);
    }
    const uint32_t at_before = find_imm32(v, 0xB)->address;
    const uint32_t at_after = find_imm32(v, 0xA)->address;
    const uint32_t at_default = find_imm32(v, 0xD)->address;
    // For chip 2 the three distances lie at content + 5, + 12 and + 14, for chip 4 at + 6, + 14
    // and + 16.
    EXPECT_EQ(field(content + entry - 2), static_cast<uint16_t>(at_before - sw.address));
    EXPECT_GT(sw.address, at_before);  // negative distance, cut to 16 bits
    EXPECT_EQ(field(content + 2 * entry - 2), static_cast<uint16_t>(at_after - sw.address));
    EXPECT_EQ(field(content + 2 * entry), static_cast<uint16_t>(at_default - sw.address));
  }
}

TEST_F(link_details, function_and_data_pointers_become_load_imm32) {
  for (int chip : {1, 4}) {
    SCOPED_TRACE(chip);
    codegen_harness local;
    codegen& c = local.cg;
    c.place_label(begin_program(c, chip, 0x1000));
    symentry* f = add_function(c, "f");
    const int d = add_data_block(c, {1, 2, 3, 4});
    c.gen_op32(LoadFuncPtr, static_cast<uint32_t>(code_label(f)));
    c.gen_op32(LoadStorePtr, static_cast<uint32_t>(d));
    c.gen_op(Ret);
    c.place_label(code_label(f));
    c.gen_op32(LoadImm32, 0xF);
    c.gen_op(Ret);
    c.link();
    ASSERT_EQ(c.errors, 0) << local.out;
    linked_image_view v = decode(c);
    const uint32_t f_at = find_imm32(v, 0xF)->address;
    int block = v.data_pos;
    if (chip == 4 && (address_of(c, block) & 1)) ++block;
    // Indexes 0 to 2 are the stub, so the two pointer loads are 3 and 4. On chip 4 both get the
    // top bit, and the data pointer moves 2 on, past the length prefix to the content.
    EXPECT_EQ(v.code[3].op, LoadImm32);
    EXPECT_EQ(v.code[3].value, chip == 4 ? 0x80000000u + f_at : f_at);
    EXPECT_EQ(v.code[4].op, LoadImm32);
    EXPECT_EQ(v.code[4].value,
              chip == 4 ? 0x80000002u + address_of(c, block) : address_of(c, block));
  }
}

TEST_F(link_details, function_pointer_at_0x9000_on_chip_4) {
  // Code base 0x8000 and IPLen 0x1000 - 85 put f's first instruction at 0x9000.
  start(4, 0x1000 - 80 - 1 - 4 - 1 - 5 - 1);
  // Header 80, Stop 1, Call_24 4, Stop 1, LoadImm32 5 and Ret 1 put f at offset 92. IPLen is 4096
  // - 92 = 4004, and 0x8000 + 4004 + 92 = 0x9000.
  symentry* f = add_function(cg, "f");
  cg.gen_op32(LoadFuncPtr, static_cast<uint32_t>(code_label(f)));
  cg.gen_op(Ret);
  cg.place_label(code_label(f));
  cg.gen_op(Ret);
  linked_image_view v = linked();
  EXPECT_EQ(v.code[3].value, 0x80009000u);
}

TEST_F(link_details, pointer_to_a_function_without_body_is_a_semantic_error) {
  start(2, 0x100);
  symentry* proto = add_function(cg, "later", MOD_FORW);
  cg.gen_op32(LoadFuncPtr, static_cast<uint32_t>(code_label(proto)));
  // A second use of the same function adds no second error: one message and a count of 1 are
  // expected.
  cg.gen_op32(LoadFuncPtr, static_cast<uint32_t>(code_label(proto)));
  cg.gen_op(Ret);
  cg.link();
  EXPECT_EQ(cg.linked, nullptr);
  EXPECT_EQ(cg.errors, 1);
  EXPECT_EQ(h.output_lines(),
            lines{"Semantic Error - Function later() has no body, its address cannot be taken"});
}

TEST_F(link_details, call_of_a_function_without_body_is_reported) {
  start(2, 0x100);
  symentry* proto = add_function(cg, "later", MOD_FORW);
  // The label exists but is never placed. For a Call this is reported as a label without an
  // address, not as the semantic error that pointers get.
  cg.gen_op32(Call, static_cast<uint32_t>(code_label(proto)));
  cg.gen_op(Ret);
  cg.link();
  EXPECT_EQ(cg.linked, nullptr);
  EXPECT_EQ(cg.errors, 1);
  EXPECT_NE(h.out.find("tagtbl addr zero error"), std::string::npos) << h.out;
}

TEST_F(link_details, assembler_call_positions) {
  start(2, 0x100);
  symentry* routine = cg.fsym->add("blink", TYP_VOID, MOD_ASM);
  // AsmCall takes the index of the entry in fsym, not a label. count() - 1 is right as long as
  // nothing is added after blink.
  const int index = cg.fsym->count() - 1;
  cg.gen_op32(AsmCall, static_cast<uint32_t>(index));
  cg.gen_op(Dup);
  cg.gen_op32(AsmCall, static_cast<uint32_t>(index));
  cg.gen_op(Ret);
  linked_image_view v = linked();
  ASSERT_EQ(routine->attach_kind[SLOT_ASM_CALLS], ATTACH_BINOBJ);
  const binobj* list = routine->attach_binobj(SLOT_ASM_CALLS);
  // One 32-bit position per call, low byte first. It is an image offset without IPLen and names
  // the operand, so the opcode lies at pos - 1.
  ASSERT_EQ(list->length(), 8);
  for (int i = 0; i < 2; ++i) {
    const unsigned char* q = list->data() + 4 * i;
    const uint32_t pos = q[0] | q[1] << 8 | q[2] << 16 | static_cast<uint32_t>(q[3]) << 24;
    EXPECT_EQ(image()[pos - 1], AsmCall);
    EXPECT_EQ(image()[pos], 0x43);
    EXPECT_EQ(image()[pos + 1], 0x43);
  }
}

TEST_F(link_details, iplen_zero_names_the_missing_pragma_without_image) {
  start(1, 0);
  cg.gen_op(Ret);
  cg.link();
  EXPECT_EQ(cg.linked, nullptr);
  EXPECT_EQ(cg.errors, 1);
  EXPECT_NE(h.out.find("no #pragma IPLen"), std::string::npos) << h.out;
}

TEST_F(link_details, nothing_happens_after_errors_or_outside_pass_2) {
  start(1, 0x100);
  cg.gen_op(Ret);
  // Each condition is tested alone: first with errors set, then with errors back at 0 and emit
  // off.
  cg.errors = 1;
  cg.link();
  EXPECT_EQ(cg.linked, nullptr);
  cg.errors = 0;
  cg.emit = 0;
  cg.link();
  EXPECT_EQ(cg.linked, nullptr);
}

TEST_F(link_details, unknown_opcode_and_bad_label_end_the_link) {
  start(1, 0x100);
  cg.code.put8(200);
  cg.link();
  EXPECT_EQ(cg.linked, nullptr);
  EXPECT_NE(h.out.find("Illegal Opcodes"), std::string::npos);

  // A fresh harness keeps the state of the failed link out of this case.
  codegen_harness other;
  other.cg.place_label(begin_program(other.cg, 1, 0x100));
  other.cg.gen_op32(Goto, 9999);
  other.cg.gen_op(Ret);
  other.cg.link();
  EXPECT_EQ(other.cg.linked, nullptr);
  EXPECT_NE(other.out.find("label number too large"), std::string::npos) << other.out;
}

// The bank rule uses the length of the form emitted: a short ForJump of 5 bytes that would
// end on 0xFFFF starts at 0x10000 after Addr_Trans and NOPs.
TEST_F(link_details, bank_rule_moves_a_five_byte_for_jump) {
  // Stub 5 bytes, then main's Dup: the ForJump starts at 80 + 6 = 86 unless moved.
  const int32_t iplen = 0xFFFB - 86;  // it would occupy 0xFFFB..0xFFFF
  start(2, iplen);
  const int top = cg.new_label();
  cg.place_label(top);
  cg.gen_op(Dup);
  cg.gen_op32_16(ForJump, static_cast<uint32_t>(top), 6);
  cg.gen_op(Ret);
  linked_image_view v = linked();
  ASSERT_TRUE(find_op(v, ForJump).has_value());
  // top lies at offset 85, address 0xFFFA, so the jump keeps its short form of opcode 1, target 2
  // and frame 2. The target's address decides the form, even though the jump itself moves to
  // 0x10000.
  const linked_insn fj = *find_op(v, ForJump);
  EXPECT_EQ(fj.address, 0x10000u);
  EXPECT_EQ(fj.value, 0xFFFAu);
  const linked_insn at = *find_op(v, Addr_Trans);
  EXPECT_EQ(at.address, 0xFFFBu);
  // Addr_Trans is one byte, so four NOPs fill the bank. Chip 2 has base 0, so taking off iplen
  // gives the image offset.
  for (uint32_t a = 0xFFFC; a <= 0xFFFF; ++a) EXPECT_EQ(image()[a - iplen], NOP);
}

TEST_F(link_details, bank_rule_for_data_blocks_and_chip_4_alignment) {
  {
    // A data block that would end on 0xFFFF starts at 0x10000 after NOPs.
    codegen_harness local;
    codegen& c = local.cg;
    c.place_label(begin_program(c, 3, 0));
    const int d = add_data_block(c, std::vector<uint8_t>(20, 7));
    c.gen_op32(StorageCopy, static_cast<uint32_t>(d));
    c.gen_op(Ret);
    // Code: 80 + 5 stub + 4 StorageCopy_24 + 1 Ret + 1 Init_DB = 91; block of 21 bytes.
    c.iplen = 0xFFFF - 91 - 10;
    // IPLen can be set this late because the link step reads it. It is 65434, so the block would
    // start at 0xFFF5 and run to 0x10009; 11 bytes of padding move it to 0x10000.
    c.link();
    ASSERT_EQ(c.errors, 0) << local.out;
    linked_image_view v = decode(c);
    EXPECT_EQ(find_op(v, StorageCopy_24)->value, 0x10000u);
    EXPECT_EQ(c.linked->data()[0x10000 - c.iplen], 20);
  }
  {
    codegen_harness local;
    codegen& c = local.cg;
    c.place_label(begin_program(c, 4, 0x100));
    const int a = add_data_block(c, {1, 2, 3});
    const int b = add_data_block(c, {4, 5, 6});
    c.gen_op32(StorageCopy, static_cast<uint32_t>(a));
    c.gen_op32(StorageCopy, static_cast<uint32_t>(b));
    c.gen_op(Ret);
    c.link();
    ASSERT_EQ(c.errors, 0) << local.out;
    linked_image_view v = decode(c);
    EXPECT_EQ(find_op(v, StorageCopy_24)->value % 2, 0u);
    // The copies are instructions 3 and 4, so starting at 4 finds the second. Block a is 2 + 3 = 5
    // bytes, so b needs a byte of padding in front to be even.
    EXPECT_EQ(find_op(v, StorageCopy_24, 4)->value % 2, 0u);
    EXPECT_FALSE(find_op(v, Addr_Trans).has_value());
  }
}

// A forward jump whose target's estimate lies below 0x10000 but whose final address lies
// above gets its long form.
TEST_F(link_details, forward_jump_beyond_the_bank_gets_its_long_form) {
  // Compacted: stub 6, main's Label 5, Goto 4, then 100 Dups: target at 115.
  // Placed: 80 + 5 + 3 + 100 = 188 (plus padding).
  start(2, 0xFFFF - 115 - 10);
  // IPLen is 65410: the estimate is 65410 + 115 = 0xFFF5, which would allow a short Goto, but the
  // target ends up at 0x1003E or later.
  const int target = cg.new_label();
  cg.gen_op32(Goto, static_cast<uint32_t>(target));
  for (int i = 0; i < 100; ++i) cg.gen_op(Dup);
  cg.place_label(target);
  cg.gen_op32(LoadImm32, 0x77);
  cg.gen_op(Ret);
  linked_image_view v = linked();
  const linked_insn jump = *find_op(v, Goto_24);
  const uint32_t at = find_imm32(v, 0x77)->address;
  EXPECT_GT(at, 0xFFFFu);
  EXPECT_EQ(jump.value, at);
  EXPECT_FALSE(find_op(v, Goto).has_value());
}

TEST_F(link_details, line_table_of_debug_code) {
  cg.debug = 1;
  start(2, 0x100);
  cg.line = 4;
  cg.gen_op(Dup);
  cg.gen_op(Dup);
  cg.line = 5;
  cg.gen_op(Ret);
  linked_image_view v = linked();
  symbol_file sf;
  ASSERT_TRUE(read_symbol_file(cg.symfile.data(), cg.symfile.length(), sf));
  ASSERT_TRUE(sf.has_lines);
  ASSERT_EQ(sf.lines.size(), 2u);
  EXPECT_EQ(sf.lines[0].line, 4);
  EXPECT_EQ(sf.lines[1].line, 5);
  // An entry holds the address of the instruction after Line, not of Line itself.
  EXPECT_EQ(sf.lines[0].address, find_op(v, Dup)->address);
  EXPECT_EQ(sf.lines[1].address, find_op(v, Ret)->address);
  EXPECT_EQ(image()[sf.lines[0].address - cg.iplen - 1], Line);
  // Without debug code the Line records leave nothing behind.
  codegen_harness plain;
  plain.cg.place_label(begin_program(plain.cg, 2, 0x100));
  // A Line record put in by hand: opcode, a zero byte and the 16-bit number 3. The link step has
  // to drop it when debug is off.
  plain.cg.code.put8(Line);
  plain.cg.code.put8(0);
  plain.cg.code.put16(3);
  plain.cg.gen_op(Ret);
  plain.cg.link();
  ASSERT_NE(plain.cg.linked, nullptr);
  EXPECT_FALSE(find_op(decode(plain.cg), Line).has_value());
  EXPECT_EQ(plain.cg.symfile.length(), 0);
}

}  // namespace

namespace {

// Every allocation the link step and the symbol-file writer make may fail: the result is an
// image and symbol file, or counted errors and none, never a partial one.
TEST(link_memory, a_failed_allocation_leaves_no_partial_image) {
  int failures_seen = 0;
  for (int k = 0; k < 60; ++k) {
    codegen_harness h;
    codegen& cg = h.cg;
    cg.debug = 1;
    cg.place_label(begin_program(cg, 2, 0x100));
    const int d = add_data_block(cg, {1, 2, 3});
    cg.line = 2;
    cg.gen_op32(StorageCopy, static_cast<uint32_t>(d));
    cg.line = 3;
    cg.gen_op(Ret);
    cg.basename.clear();
    // Armed after the program is built, so failures hit link and write_symbols rather than the
    // setup. It is switched off before the expectations, which may allocate too.
    tarn::heap_fail_after(k);
    cg.link();
    cg.write_symbols();
    tarn::heap_fail_after(-1);
    if (cg.errors == 0) {
      EXPECT_NE(cg.linked, nullptr) << k;
    } else {
      ++failures_seen;
      EXPECT_NE(h.out.find("out of memory"), std::string::npos) << k << h.out;
    }
  }
  // Without this the test would also pass if no allocation had failed.
  EXPECT_GT(failures_seen, 0);
}

}  // namespace
