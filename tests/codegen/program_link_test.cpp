// Whole programs driven as the compile driver does: pass 1, layout, pass 2 with the start
// stub, and the link step, on every chip.

#include "decl_script.hpp"
#include "linked_disassembler.hpp"

namespace {

// Runs scripted declarations, functions and calls through the generator and inspects the linked
// image and the symbols left behind. The script object s issues declarations and expressions,
// run_program drives the script through to the link, and the tests then read cg.linked or look
// functions up by name. The parameter is the chip number, which has to be set before run_program.
// The later rules tests use the plain fixture, since they check symbol attachments and not chip
// differences.
class program_test : public decl_fixture, public ::testing::WithParamInterface<int> {};

TEST_P(program_test, DeclarationsCallsAndAssignmentsLinkIntoAnImage) {
  cg.chip = GetParam();
  // The base address is chosen along with the chip and before anything is generated: 0x8000 for
  // chip 4, 0 for the others.
  cg.addr_base = cg.chip == 4 ? 0x8000 : 0;
  const valdesc routine = s.str("blink");
  run_program([&] {
    s.var(TYP_INT, "table", {3}, {s.num(1), s.num(2), s.num(3)});
    s.var(TYP_CHAR, "text", {8});
    s.var(TYP_INT, "ft", {2}, {s.num(7), s.num(8)}, MOD_FLASH);
    s.prototype(TYP_VOID, "led", {{TYP_INT, "n"}}, nullptr, &routine);
    s.function(TYP_INT, "sum", {{TYP_INT, "a"}, {TYP_CHAR, "s", MOD_PTR}}, [&] {
      s.var(TYP_INT, "r");
      s.assign("r", {}, s.ld("a"));
      s.assign("r", {}, s.ld("ft", {s.k(1)}));
      s.assign("text", {}, s.s("hi"));
      // The return is generated by hand, so the load and gen_return need their own begin_statement
      // and end_statement around them.
      cg.begin_statement();
      valdesc v = s.load("r");
      cg.gen_return(&v);
      cg.end_statement();
    });
    s.function(TYP_VOID, "main", {}, [&] {
      s.var(TYP_INT, "i");
      s.assign("i", {}, s.cl("sum", {s.ld("table", {s.k(2)}), s.s("xy")}));
      s.stmt([&] { s.call("led", {s.ld("i")}); });
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  ASSERT_NE(cg.linked, nullptr);
  const linked_image_view image =
      decode_linked_image(cg.linked->data(), static_cast<size_t>(cg.linked->length()));
  ASSERT_TRUE(image.ok) << image.error;
  EXPECT_EQ(image.header.chip, cg.chip);
  // Three 2-byte ints in table plus the 8 chars of text make 6 + 8 = 14; ft lives in flash and the
  // locals in frames, so neither counts.
  EXPECT_EQ(image.header.global_size, 14u);
  int asm_calls = 0, copies = 0;
  for (const linked_insn& insn : image.code) {
    if (insn.kind == LOP_ASM_SLOT) ++asm_calls;
    // Both opcode forms are counted, so the total does not depend on which one a chip uses.
    if (insn.op == StorageCopy || insn.op == StorageCopy_24) ++copies;
  }
  EXPECT_EQ(asm_calls, 1);
  EXPECT_EQ(copies,
            cg.chip == 4 ? 2 : 3);  // table's start-up copy, "hi", and on chips 1-3 the pool
  // The assembler routine's call list holds the position of the one call.
  const binobj* calls = function("led")->attach_binobj(SLOT_ASM_CALLS);
  ASSERT_NE(calls, nullptr);
  // One position takes 4 bytes, so this length agrees with the single assembler call counted in
  // the image.
  EXPECT_EQ(calls->length(), 4);
}

INSTANTIATE_TEST_SUITE_P(AllChips, program_test, ::testing::Values(1, 2, 3, 4));

class program_rules_test : public decl_fixture {};

TEST_F(program_rules_test, AssemblerFunctionWithABodyKeepsNoFrameInItsCallListSlot) {
  const valdesc routine = s.str("r");
  run_program([&] {
    // The steps are spelled out so that set_asm can come after set_type and before begin_function;
    // the scope must be closed again before end_function.
    cg.reset_decl(0);
    cg.set_type(TYP_VOID);
    cg.set_asm(routine);
    cg.begin_function(script::tok("am"));
    cg.open_scope();
    // The array gives the function real frame storage, so a frame size written to the call list
    // slot would show up in the checks below.
    s.var(TYP_LONG, "big", {10});
    cg.close_scope();
    cg.end_function(script::tok("}"));
    s.function(TYP_VOID, "main", {}, [&] { s.stmt([&] { s.call("am", {}); }); });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  ASSERT_NE(cg.linked, nullptr);
  EXPECT_NE(function("am")->attach_binobj(SLOT_ASM_CALLS), nullptr);
  // The kind is checked as well as the pointer, because the slot must still be tagged as holding a
  // binary object once the function has ended.
  EXPECT_EQ(function("am")->attach_kind[SLOT_ASM_CALLS], ATTACH_BINOBJ);
}

TEST_F(program_rules_test, PrototypeOnlyFunctionGetsACodeLabelThatIsNeverPlaced) {
  run_program([&] {
    s.prototype(TYP_VOID, "nobody", {});
    s.function(TYP_VOID, "main", {}, nullptr);
  });
  EXPECT_EQ(cg.errors, 0) << h.out;
  // A label above 0 shows that one was assigned, although no body ever follows.
  EXPECT_GT(function("nobody")->attach_value(SLOT_CODE), 0);
  // The forward flag stays set for lack of a definition, and since main is empty and calls
  // nothing, the program still links without errors.
  EXPECT_TRUE(function("nobody")->flags & MOD_FORW);
}

}  // namespace
