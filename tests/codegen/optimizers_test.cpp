// The link-step optimizers: constant-branch folding and the unused-code analysis.

#include <gtest/gtest.h>

#include "codegen_fixture.hpp"
#include "image_probe.hpp"

namespace {

// Hand-emits small opcode streams through the fixture's generator and checks what the optimizers
// leave behind. The first test calls the folding pass directly and reads the raw listing; the
// others go through link() and decode the resulting image, or expect the link to fail. SetUp
// starts emission on the shared harness, while tests that link repeatedly create a fresh harness
// per round and must call begin_emitting() on it themselves. Distinct LoadImm32 values act as
// markers, so a piece of code counts as kept when its value can still be found in the decoded
// image.
class optimizers : public codegen_fixture {
 protected:
  void SetUp() override { h.begin_emitting(); }
  bool has_marker(uint32_t value) { return find_imm32(decode(cg), value).has_value(); }
};

TEST_F(optimizers, constant_branches_fold) {
  cg.gen_op8(LoadImm8, 1);
  cg.gen_op32(BranchFalse, 7);  // never taken: both vanish
  cg.gen_op8(LoadImm8, 0);
  cg.gen_op32(BranchFalse, 8);  // always taken: Goto
  // The low byte of 0x100 is zero, so judging the constant by that byte alone would wrongly drop
  // this branch.
  cg.gen_op16(LoadImm16, 0x100);
  cg.gen_op32(BranchTrue32, 9);  // always taken
  cg.gen_op32(LoadImm32, 0);
  cg.gen_op32(BranchTrue, 10);  // never taken
  cg.gen_op8(LoadImm8, 1);
  cg.gen_op(Dup);  // no branch: unchanged
  // Init_DB ends the scan: the load and BranchFalse behind it have the same shape as a foldable
  // pair, yet must come out untouched because they stand for data.
  cg.gen_op(Init_DB);
  cg.gen_op8(LoadImm8, 0);  // the data area is not scanned
  cg.gen_op32(BranchFalse, 11);
  cg.fold_constant_branches(cg.code);
  // Folding keeps the stream length by overwriting removed bytes with Ignore, so positions do not
  // shift. The first pair takes 2 + 5 = 7 bytes, and the next LoadImm8 adds 2 before its branch
  // turns into Goto 8.
  lines expected(7 + 2, "Ignore");
  // The three Ignores are the bytes of LoadImm16 with its two-byte operand; the 5 + 5 that follow
  // are LoadImm32 and the BranchTrue that is never taken.
  expected.insert(expected.end(), {"Goto 8", "Ignore", "Ignore", "Ignore", "Goto 9"});
  expected.insert(expected.end(), 5 + 5, "Ignore");
  expected.insert(expected.end(), {"LoadImm8 1", "Dup", "Init_DB", "LoadImm8 0", "BranchFalse 11"});
  EXPECT_EQ(h.listing(), expected);
  EXPECT_EQ(cg.errors, 0);
}

TEST_F(optimizers, if_one_and_if_zero_in_a_linked_program) {
  cg.options = OPT_PEEPHOLE;
  // The label returned by begin_program is where main starts, so it has to be placed before any of
  // main's code is emitted.
  cg.place_label(begin_program(cg, 2, 0x100));
  const int skip1 = cg.new_label(), skip0 = cg.new_label();
  cg.gen_op8(LoadImm8, 1);
  cg.gen_op32(BranchFalse, static_cast<uint32_t>(skip1));  // if (1) body
  cg.gen_op32(LoadImm32, 0x11);
  cg.place_label(skip1);
  cg.gen_op8(LoadImm8, 0);
  cg.gen_op32(BranchFalse, static_cast<uint32_t>(skip0));  // if (0) body
  cg.gen_op32(LoadImm32, 0x22);
  cg.place_label(skip0);
  cg.gen_op(Ret);
  cg.link();
  ASSERT_NE(cg.linked, nullptr) << h.out;
  const linked_image_view v = decode(cg);
  ASSERT_TRUE(v.ok);
  // Stub, then the body of if (1), Goto over the body of if (0), then Ret.
  EXPECT_EQ(v.code[3].op, LoadImm32);
  // Index 3 directly follows the three stub instructions, which shows that the folded load and
  // branch take no room in the linked image.
  EXPECT_EQ(v.code[3].value, 0x11u);
  EXPECT_EQ(v.code[4].op, Goto);
  // skip0 was placed just before Ret, so the resolved Goto operand must equal the address of Ret.
  EXPECT_EQ(v.code[4].value, find_op(v, Ret)->address);
  EXPECT_FALSE(find_op(v, BranchFalse).has_value());
  EXPECT_FALSE(find_op(v, LoadImm8).has_value());
}

// A program with used and unused functions and data blocks, linked with and without the
// unused-code analysis.
void build_program(codegen& cg) {
  cg.place_label(begin_program(cg, 1, 0x100));
  symentry* called = add_function(cg, "called");
  symentry* pointed = add_function(cg, "pointed");
  symentry* unused = add_function(cg, "unused");
  // The first byte of each block, 0xA1 or 0xB1, is what the test later searches for in the data
  // area.
  const int used_data = add_data_block(cg, {0xA1, 0xA2});
  const int unused_data = add_data_block(cg, {0xB1, 0xB2});
  // main: a call, a function pointer, a data copy, a switch with two cases.
  cg.gen_op32(Call, static_cast<uint32_t>(code_label(called)));
  cg.gen_op32(LoadFuncPtr, static_cast<uint32_t>(code_label(pointed)));
  cg.gen_op32(StorageCopy, static_cast<uint32_t>(used_data));
  // Each case takes four pushes with its label last: 0, 1, 0, case1 and then 0, 2, 0, case2. The
  // cases are handed over at gen_switch_table, after both labels exist.
  sbin cases;
  const int table = cg.new_label();
  cg.gen_op32(Switch, static_cast<uint32_t>(table));
  cg.gen_op32(LoadImm32, 0x5A);  // after the Switch, before any case label: still copied
  const int case1 = cg.new_label(), case2 = cg.new_label(), end = cg.new_label();
  cases.push(0);
  cases.push(1);
  cases.push(0);
  cases.push(case1);
  cases.push(0);
  cases.push(2);
  cases.push(0);
  cases.push(case2);
  cg.place_label(case1);
  cg.gen_op32(LoadImm32, 0xC1);
  cg.gen_op32(Goto, static_cast<uint32_t>(end));
  // The Goto before it never falls through and case2 is placed only after it, which makes this
  // load unreachable.
  cg.gen_op32(LoadImm32, 0xDEAD);  // after an unconditional jump, no label leads here
  cg.place_label(case2);
  cg.gen_op32(LoadImm32, 0xC2);
  cg.place_label(end);
  cg.gen_switch_table(cases, table, end);
  cg.gen_op(Ret);
  // Labels differ between functions, so adding the label to 0xF0 gives each body its own marker,
  // which the test recomputes from the symbol.
  for (symentry* f : {called, pointed, unused}) {
    cg.place_label(code_label(f));
    cg.gen_op32(LoadImm32, 0xF0 + static_cast<uint32_t>(code_label(f)));
    // This is the sole reference to unused_data, so the block can go only if the analysis also
    // drops the function that copies it.
    if (f == unused) cg.gen_op32(StorageCopy, static_cast<uint32_t>(unused_data));
    cg.gen_op(Ret);
  }
}

TEST_F(optimizers, unused_code_is_left_out_and_used_code_kept) {
  // The unoptimized round is the control: it expects all markers to be found, so one missing from
  // the second round was removed by the analysis and not lost by the decoder.
  for (bool optimize : {false, true}) {
    SCOPED_TRACE(optimize);
    codegen_harness local;
    local.begin_emitting();
    codegen& c = local.cg;
    build_program(c);
    // Set after the program is built and before link(), so both rounds link the same input.
    if (optimize) c.options = OPT_UNUSED_CODE;
    c.link();
    ASSERT_NE(c.linked, nullptr) << local.out;
    const linked_image_view v = decode(c);
    ASSERT_TRUE(v.ok);
    auto marker = [&](uint32_t value) { return find_imm32(v, value).has_value(); };
    symentry* called = c.fsym->find("called");
    symentry* pointed = c.fsym->find("pointed");
    symentry* unused = c.fsym->find("unused");
    EXPECT_TRUE(marker(0xF0 + code_label(called)));
    // No Call leads to this function; its address being taken by LoadFuncPtr must be enough to
    // keep it.
    EXPECT_TRUE(marker(0xF0 + code_label(pointed)));
    EXPECT_EQ(marker(0xF0 + code_label(unused)), !optimize);
    EXPECT_TRUE(marker(0x5A));
    EXPECT_TRUE(marker(0xC1));
    EXPECT_TRUE(marker(0xC2));
    EXPECT_EQ(marker(0xDEAD), !optimize);
    // The data area: the used block stays, the one only the unused function copies goes.
    const std::vector<uint8_t> data(c.linked->data() + v.data_pos,
                                    c.linked->data() + c.linked->length());
    // Searching from data_pos to the image end keeps bytes located earlier in the image from
    // producing a match.
    auto contains = [&](uint8_t b) { return std::find(data.begin(), data.end(), b) != data.end(); };
    EXPECT_TRUE(contains(0xA1));
    EXPECT_EQ(contains(0xB1), !optimize);
  }
}

TEST_F(optimizers, analysis_failures) {
  struct row {
    const char* name;
    // A plain function pointer, so the row lambdas cannot capture and must do all their work
    // through the codegen argument.
    void (*build)(codegen&);
    const char* text;
  } rows[] = {
      {"no main",
       [](codegen& c) {
         // Without begin_program no main is set up here, so the analysis has no function to start
         // from.
         c.gen_op(Stop);
         c.gen_op(Ret);
       },
       "symbol not found"},
      {"label used as code and data",
       [](codegen& c) {
         c.place_label(begin_program(c, 1, 0x100));
         const int l = c.new_label();
         c.gen_op32(Call, static_cast<uint32_t>(l));
         // The same label is already the target of a Call, which marks it as code; using it as a
         // copy source asks for data.
         c.gen_op32(StorageCopy, static_cast<uint32_t>(l));
         c.gen_op(Ret);
         c.place_label(l);
         c.gen_op(Ret);
       },
       "wrong label usage"},
      {"unreferenced label after a Switch",
       [](codegen& c) {
         c.place_label(begin_program(c, 1, 0x100));
         sbin none;
         const int table = c.new_label(), stray = c.new_label(), end = c.new_label();
         c.gen_op32(Switch, static_cast<uint32_t>(table));
         // Nothing refers to stray, unlike end, which goes to gen_switch_table. Plain code after a
         // Switch is accepted, as the 0x5A load in build_program shows, but an unreferenced label
         // there stops the analysis.
         c.place_label(stray);
         c.place_label(end);
         c.gen_switch_table(none, table, end);
         c.gen_op(Ret);
       },
       "internal optimize failure - disable unused code optimizer"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    codegen_harness local;
    local.begin_emitting();
    r.build(local.cg);
    local.cg.iplen = 0x100;
    local.cg.options = OPT_UNUSED_CODE;
    local.cg.link();
    EXPECT_EQ(local.cg.linked, nullptr);
    // Exactly one error: a failed analysis must end the link without setting off follow-up
    // messages.
    EXPECT_EQ(local.cg.errors, 1);
    EXPECT_NE(local.out.find(r.text), std::string::npos) << local.out;
    // The analysis' label records must be released on the failure path too.
    EXPECT_TRUE(local.cg.label_info.empty());
  }
}

}  // namespace
