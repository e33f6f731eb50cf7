// The statement frame and control flow members: stack balance, break and continue targets,
// labels and branches, the deferred step code of the for statement, pop bytes, return.

#include <gtest/gtest.h>

#include "codegen_fixture.hpp"
#include "token_factory.hpp"

namespace {

// Drives the code generator's statement and control flow calls by hand, in the order a parser
// would make them, and compares the emitted listing, messages and counters. The calls share the
// generator's stack depth, its return flag and two label stacks for break and continue, so each
// begin call needs its matching end call. Tests that loop over rows build a fresh harness per row,
// because errors and code would otherwise carry over from one row to the next.
class statements : public codegen_fixture {
 protected:
  // The tests start in the emitting pass; with emit at 0 the same calls produce no code and number
  // no labels.
  void SetUp() override { h.begin_emitting(); }
  antlr::RefToken tok(int line = 3, int column = 7) { return make_token(1, "x", line, column); }
  valdesc value_of(uint16_t type) {
    valdesc v;
    v.type = type;
    v.line = 4;
    v.column = 2;
    return v;
  }
  // A function entry being compiled, with its frame size.
  symentry* in_function(uint16_t type, int frame) {
    // The return tests need a current function: its type decides which values are accepted and its
    // frame size how many bytes are released before Ret.
    symentry* f = cg.fsym->add("f", type, 0);
    f->set_attach_value(SLOT_FRAME, frame);
    cg.act_funworksym = f;
    return f;
  }
};

TEST_F(statements, end_of_statement_drops_what_it_left) {
  cg.begin_statement();
  cg.gen_op8(LoadImm8, 1);
  cg.gen_op8(LoadImm8, 2);
  // Each LoadImm8 left one value on the stack, so the recorded depth of 2 becomes a single Drop 2
  // and returns to 0.
  cg.end_statement();
  EXPECT_EQ(h.listing(), (lines{"LoadImm8 1", "LoadImm8 2", "Drop 2"}));
  EXPECT_EQ(cg.stack_depth, 0);
  h.clear_code();
  cg.end_statement();  // nothing left: nothing emitted
  EXPECT_TRUE(h.listing().empty());
}

TEST_F(statements, a_returned_value_is_not_dropped) {
  in_function(TYP_INT, 0);
  cg.begin_statement();
  cg.gen_op8(LoadImm8, 1);
  valdesc v = value_of(TYP_INT);
  // The return hands its one value to the caller, so end_statement resets the depth without
  // emitting a Drop after Ret.
  cg.gen_return(&v);
  cg.end_statement();
  EXPECT_EQ(h.listing(), (lines{"LoadImm8 1", "Ret"}));
  EXPECT_EQ(cg.stack_depth, 0);
  EXPECT_EQ(cg.errors, 0);
}

TEST_F(statements, stack_consistency_checks) {
  struct row {
    int depth;
    bool returned;
    const char* text;
  } rows[] = {
      {2, true, "Too much parameter entries at RET"},
      {256, false, "argument too big for DROP"},
      {-1, false, "argument too small for DROP"},
  };
  for (const row& r : rows) {
    codegen_harness local;
    local.begin_emitting();
    // Depth and return flag are set directly to reach states that balanced code does not produce:
    // two values at a return, one more than a function can hand back, 256 values to drop, or a
    // negative depth.
    local.cg.stack_depth = r.depth;
    local.cg.ret_seen = r.returned;
    local.cg.drop_stack();
    EXPECT_EQ(local.cg.errors, 1) << r.text;
    EXPECT_NE(local.out.find(r.text), std::string::npos) << local.out;
    // After earlier errors the same checks only go to the log.
    codegen_harness quiet;
    quiet.begin_emitting();
    // With an error already counted, the check neither raises the count nor prints, so one mistake
    // in a script does not bring follow-up messages.
    quiet.cg.errors = 1;
    quiet.cg.stack_depth = r.depth;
    quiet.cg.ret_seen = r.returned;
    quiet.cg.drop_stack();
    EXPECT_EQ(quiet.cg.errors, 1);
    EXPECT_TRUE(quiet.out.empty()) << quiet.out;
  }
}

TEST_F(statements, break_and_continue_targets) {
  int brk = 0, cont = 0, sw_brk = 0;
  cg.begin_loop(&brk, &cont, tok());
  // begin_loop enters a target on both label stacks, begin_breakable only on the break stack.
  // Inside the switch a break therefore finds sw_brk while a continue still finds the loop's cont.
  cg.begin_breakable(&sw_brk, tok());
  cg.gen_break(tok());     // leaves the switch
  cg.gen_continue(tok());  // continues the loop
  cg.end_breakable(tok());
  cg.gen_break(tok());  // leaves the loop
  cg.end_loop(tok());
  EXPECT_EQ(h.listing(), (lines{"Goto " + std::to_string(sw_brk), "Goto " + std::to_string(cont),
                                "Goto " + std::to_string(brk)}));
  EXPECT_EQ(cg.lbreak.count, 0);
  EXPECT_EQ(cg.lcont.count, 0);
  EXPECT_EQ(cg.errors, 0);
}

TEST_F(statements, break_and_continue_outside_loops) {
  cg.gen_break(tok(9, 5));
  cg.gen_continue(tok(10, 1));
  EXPECT_TRUE(h.listing().empty());
  EXPECT_EQ(h.output_lines(),
            (lines{"(10,5): Semantic Error - Break not allowed at this position",
                   "(11,1): Semantic Error - Continue only allowed inside loops"}));
  // Only the text is cleared, not the count: the two errors above and the one for Exit make the 3
  // checked at the end.
  h.clear_output();
  h.set_dialect(LANG_TARNBASIC);
  cg.gen_break(tok(2, 1));
  cg.gen_continue(tok(2, 1));  // silent in TarnBasic
  cg.gen_case_exit();          // nothing without a Select
  EXPECT_EQ(h.output_lines(), (lines{"(3,1): Semantic Error - Exit not allowed at this position"}));
  EXPECT_EQ(cg.errors, 3);
}

TEST_F(statements, nothing_happens_in_pass_1) {
  cg.emit = 0;
  int brk = 0, cont = 0, label = 0;
  cg.begin_loop(&brk, &cont, tok());
  cg.gen_break(tok());
  cg.place_new_label(&label);
  // A label variable left at 0 means no number was taken, so the emitting pass can still assign
  // one.
  EXPECT_EQ(brk, 0);
  EXPECT_EQ(label, 0);
  EXPECT_EQ(cg.lbreak.count, 0);
  EXPECT_EQ(cg.errors, 0);
  EXPECT_TRUE(h.listing().empty());
}

TEST_F(statements, label_stack_overflow_and_underflow_count_twice) {
  // A full break stack makes the next begin_breakable fail, and that one failure adds 2 to the
  // error count.
  cg.lbreak.count = sbin::max_items;
  int brk = 0;
  cg.begin_breakable(&brk, tok());
  EXPECT_EQ(cg.errors, 2);
  EXPECT_NE(h.out.find("internal compiler error - Small Binary (lbreak) Overflow"),
            std::string::npos)
      << h.out;
  cg.lbreak.count = 0;
  // Both stacks are empty now, so end_loop fails once for each: 2 errors from before plus 2 times
  // 2 gives 6.
  cg.end_loop(tok());
  EXPECT_EQ(cg.errors, 6);
  EXPECT_NE(h.out.find("Small Binary (lcont) Overflow"), std::string::npos);
}

TEST_F(statements, labels_jumps_and_branches) {
  int once = 0, placed = 0, jumped = 0;
  cg.place_label(0);  // nothing
  cg.place_new_label(&placed);
  cg.gen_goto_new(&jumped);
  // gen_goto_once takes a number only while the variable is 0; the second call jumps to the same
  // label, which is why Goto with that number appears twice.
  cg.gen_goto_once(&once);
  const int first = once;
  cg.gen_goto_once(&once);
  EXPECT_EQ(once, first);
  valdesc i = value_of(TYP_INT), l = value_of(TYP_LONG), d = value_of(TYP_DWORD),
          f = value_of(TYP_FLOAT);
  // The second argument picks the condition, 0 for BranchFalse and 1 for BranchTrue. The long and
  // dword values need the 32-bit forms, while a float uses the same plain form as an int.
  cg.gen_branch(&i, 0, 7);
  cg.gen_branch(&l, 0, 7);
  cg.gen_branch(&d, 1, 7);
  cg.gen_branch(&f, 1, 7);
  int b = 0;
  cg.gen_branch_new(&i, 1, &b);
  const std::string p = std::to_string(placed), j = std::to_string(jumped),
                    o = std::to_string(once);
  EXPECT_EQ(h.listing(), (lines{"Label " + p, "Goto " + j, "Goto " + o, "Goto " + o,
                                "BranchFalse 7", "BranchFalse32 7", "BranchTrue32 7",
                                "BranchTrue 7", "BranchTrue " + std::to_string(b)}));
}

// A string constant or a void function's result is not on the stack: a branch on it is
// refused with a message instead of testing whatever lies below.
TEST_F(statements, branch_on_a_value_that_is_not_on_the_stack) {
  struct row {
    uint16_t type;
    const char* message;
  } rows[] = {
      {VAL_STR, "(5,2): Semantic Error - expression must be integer"},
      {TYP_VOID, "(5,2): Semantic Error - function has no return value"},
  };
  for (const row& r : rows) {
    codegen_harness local;
    local.begin_emitting();
    valdesc v = value_of(r.type);
    local.cg.gen_branch(&v, 0, 7);
    int label = 0;
    local.cg.gen_branch_new(&v, 1, &label);
    EXPECT_EQ(local.output_lines(), (lines{r.message, r.message}));
    EXPECT_TRUE(local.listing().empty());
    EXPECT_EQ(local.cg.errors, 2);
  }
}

TEST_F(statements, pop_bytes) {
  cg.gen_pop_bytes(0);
  // 255 is the largest count that fits the 8-bit operand; 256 has to switch to the 16-bit form,
  // and 0 needs no instruction at all.
  cg.gen_pop_bytes(255);
  cg.gen_pop_bytes(256);
  EXPECT_EQ(h.listing(), (lines{"IncSP_8Bit 255", "IncSP_16Bit 256"}));
}

// The for statement: the step is compiled before the body into a side buffer and placed
// after it; what the first part leaves is dropped before the loop, not in the step.
TEST_F(statements, for_statement_layout_and_first_part_drop) {
  binobj step;
  int brk = 0, cont = 0, top = 0;
  cg.begin_statement();
  cg.gen_op8(LoadImm8, 9);  // first part leaves one value (i++)
  cg.begin_loop(&brk, &cont, tok());
  cg.place_new_label(&top);
  cg.gen_op8(LoadImm8, 1);  // condition
  valdesc c = value_of(TYP_INT);
  // begin_loop has already numbered brk and cont, so the branch can name brk long before that
  // label is placed.
  cg.gen_branch(&c, 0, brk);
  cg.redirect_code(&step);
  cg.place_label(cont);
  cg.gen_op8(LoadImm8, 2);  // step leaves one value
  // Dropping while code still goes to the side buffer keeps this Drop 1 with the step; without it
  // each round of the loop would leave another value on the stack.
  cg.drop_stack();
  cg.redirect_code(nullptr);
  cg.gen_op(Not16);  // body
  cg.gen_op(Swap16);
  // The buffer follows the body, so a continue, which jumps to cont at the buffer's start, still
  // runs the step before the jump back to top.
  cg.append_code(step);
  cg.gen_goto(top);
  cg.place_label(brk);
  cg.end_loop(tok());
  cg.end_statement();
  const auto n = [](int x) { return std::to_string(x); };
  EXPECT_EQ(h.listing(), (lines{"LoadImm8 9", "Drop 1", "Label " + n(top), "LoadImm8 1",
                                "BranchFalse " + n(brk), "Not16", "Swap16", "Label " + n(cont),
                                "LoadImm8 2", "Drop 1", "Goto " + n(top), "Label " + n(brk)}));
  EXPECT_EQ(cg.out, &cg.code);
  EXPECT_EQ(cg.line_records, 1);
}

// A do loop in the order the front ends use: continue reaches the condition.
TEST_F(statements, do_loop_continue_goes_to_the_condition) {
  int brk = 0, cont = 0, top = 0;
  cg.begin_loop(&brk, &cont, tok());
  cg.place_new_label(&top);
  // The jump is emitted before its label exists; it works because begin_loop numbered cont in
  // advance.
  cg.gen_continue(tok());
  cg.place_label(cont);
  cg.gen_op8(LoadImm8, 1);
  valdesc c = value_of(TYP_INT);
  cg.gen_branch(&c, 1, top);
  cg.place_label(brk);
  cg.end_loop(tok());
  const auto n = [](int x) { return std::to_string(x); };
  EXPECT_EQ(h.listing(), (lines{"Label " + n(top), "Goto " + n(cont), "Label " + n(cont),
                                "LoadImm8 1", "BranchTrue " + n(top), "Label " + n(brk)}));
}

TEST_F(statements, tarnbasic_for_instructions) {
  cg.gen_for_check(5, 12);
  cg.gen_for_jump(6, 12);
  EXPECT_EQ(h.listing(), (lines{"ForCheck 5 12", "ForJump 6 12"}));
}

TEST_F(statements, return_checks) {
  struct row {
    uint16_t function;
    uint16_t value;
    uint32_t flags;
    const char* message;
  } rows[] = {
      {TYP_INT, TYP_VOID, 0, "(5,2): Semantic Error - function must have return parameter"},
      {TYP_VOID, TYP_INT, 0, "(5,2): Semantic Error - a void function returns no value"},
      {TYP_INT, VAL_STR, 0, "(5,2): Semantic Error - string constants cannot be returned"},
      {TYP_INT, TYP_INT, MOD_PTR, "(5,2): Semantic Error - pointer variables cannot be returned"},
  };
  for (const row& r : rows) {
    codegen_harness local;
    local.begin_emitting();
    symentry* f = local.cg.fsym->add("f", r.function, 0);
    local.cg.act_funworksym = f;
    valdesc v = value_of(r.value);
    // In the last row the types agree, so the MOD_PTR flag alone causes the refusal.
    v.flags = r.flags;
    local.cg.gen_return(&v);
    EXPECT_EQ(local.output_lines(), lines{r.message});
    EXPECT_TRUE(local.listing().empty());
    // A refused return does not count as one, so the flag stays 0 and no Ret is emitted.
    EXPECT_EQ(local.cg.ret_seen, 0);
  }
}

TEST_F(statements, return_releases_the_frame) {
  in_function(TYP_VOID, 10);
  valdesc v;
  cg.void_value(&v, tok());
  cg.gen_return(&v);
  EXPECT_EQ(h.listing(), (lines{"IncSP_8Bit 10", "Ret"}));
  EXPECT_EQ(cg.ret_seen, 1);
  h.clear_code();
  // With a frame of 0 bytes there is nothing to release, and Ret stands alone.
  in_function(TYP_VOID, 0);
  cg.gen_return(&v);
  EXPECT_EQ(h.listing(), (lines{"Ret"}));
}

TEST_F(statements, converted_return_value_warns_when_asked) {
  in_function(TYP_LONG, 0);
  // The conversion is emitted before Ret in any case where the types differ like this; the option
  // asks for the warning, which counts in warnings and not in errors.
  cg.options = OPT_WARN_RET_CONV;
  valdesc v = value_of(TYP_INT);
  cg.gen_return(&v);
  EXPECT_EQ(h.listing(), (lines{"ConvertOp 12", "Ret"}));
  EXPECT_EQ(h.output_lines(),
            (lines{"(5,2): Warning - return value was converted from 'int' to 'long'"}));
  EXPECT_EQ(cg.warnings, 1);
}

}  // namespace
