// Frames of functions (parameter addresses, entry and exit code) and the address layout
// between the passes, on every chip.

#include "decl_script.hpp"

namespace {

// Addresses count up from the bottom of the frame, and R is the size of the return address: 2 on
// chip 1, 3 on chips 2 and 3, 4 on chip 4. On chip 1, F + R + P is 3 + 2 + 3 = 8; a ends at offset
// 2 and lies at 6, b ends at 3 and lies at 5. On chip 4 each parameter fills a 4-byte slot, so P
// is 8.
struct frame_case {
  int chip;
  int frame;   // F after rounding
  int params;  // P
  int addr_b;  // F + R + P - end offset of b
  int addr_a;
  std::string decsp;
  std::string incsp;
  lines entry;  // after DecSP: on chip 4 the narrow parameters cut to their types
};

class frame_test : public decl_fixture, public ::testing::WithParamInterface<frame_case> {};

TEST_P(frame_test, ParametersLieAboveFrameAndReturnAddress) {
  const frame_case& c = GetParam();
  cg.chip = c.chip;
  run([&] {
    s.function(TYP_VOID, "f", {{TYP_INT, "a"}, {TYP_CHAR, "b"}},
               [&] { s.var(TYP_CHAR, "x", {3}); });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  EXPECT_EQ(function("f")->attach_value(SLOT_FRAME), c.frame);
  EXPECT_EQ(param("f", "b")->attach_value(SLOT_ADDRESS), c.addr_b);
  EXPECT_EQ(param("f", "a")->attach_value(SLOT_ADDRESS), c.addr_a);
  // DecSP and IncSP both move by F alone, so the parameters are not released here.
  lines expected{"Label 1", c.decsp};
  expected.insert(expected.end(), c.entry.begin(), c.entry.end());
  expected.insert(expected.end(), {c.incsp, "Ret"});
  EXPECT_EQ(function_listing("f"), expected);
}

// Chip 4 refills the slots of a (int, at 12) and b (char, at 8) from their last bytes.
const lines kChip4Entry{"LoadStRel16_SExt 14", "StoreStRel32 12", "LoadStRel8_SExt 11",
                        "StoreStRel32 8"};

INSTANTIATE_TEST_SUITE_P(AllChips, frame_test,
                         ::testing::Values(frame_case{1, 3, 3, 5, 6, "DecSP 3", "IncSP_8Bit 3", {}},
                                           frame_case{2, 3, 3, 6, 7, "DecSP 3", "IncSP_8Bit 3", {}},
                                           frame_case{3, 3, 3, 6, 7, "DecSP 3", "IncSP_8Bit 3", {}},
                                           frame_case{4, 4, 8, 8, 12, "DecSP 4", "IncSP_8Bit 4",
                                                      kChip4Entry}));

// With "..." the named parameters lie above the further arguments, whose byte count the caller
// pushes last: the function copies them on entry to the bottom of its frame (b at 0, a above
// it, the local x above the copies) from F + R + C + count + A and reads the copies.
struct ellipsis_case {
  int chip;
  int frame;   // locals, rounded, plus the copies
  int addr_b;  // copy offsets
  int addr_a;
  int addr_count;  // F + R: the count word
  lines entry;
};

class ellipsis_frame_test : public decl_fixture,
                            public ::testing::WithParamInterface<ellipsis_case> {};

// F is the rounded locals plus the copies: 3 + 3 = 6 on chip 1 and 4 + 8 = 12 on chip 4. The count
// word follows the return address, at 6 + 2 = 8 and 12 + 4 = 16, and is what the "..." entry's
// address names.
TEST_P(ellipsis_frame_test, NamedParametersAreCopiedBelowTheLocals) {
  const ellipsis_case& c = GetParam();
  cg.chip = c.chip;
  run([&] {
    s.function(TYP_VOID, "f", {{TYP_INT, "a"}, {TYP_CHAR, "b"}, {TYP_INT, "..."}},
               [&] { s.var(TYP_CHAR, "x", {3}); });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  EXPECT_EQ(function("f")->attach_value(SLOT_FRAME), c.frame);
  EXPECT_EQ(param("f", "b")->attach_value(SLOT_ADDRESS), c.addr_b);
  EXPECT_EQ(param("f", "a")->attach_value(SLOT_ADDRESS), c.addr_a);
  EXPECT_EQ(param("f", "...")->attach_value(SLOT_ADDRESS), c.addr_count);
  const std::string frame = std::to_string(c.frame);
  lines expected{"Label 1", "DecSP " + frame};
  expected.insert(expected.end(), c.entry.begin(), c.entry.end());
  expected.insert(expected.end(), {"IncSP_8Bit " + frame, "Ret"});
  EXPECT_EQ(function_listing("f"), expected);
}

// On chip 1 the entry code loads the count from 8, adds 11 and reads a through the sum; with a
// count of 4, a lies at 15 and b at 14. On chip 4 the count takes 4 bytes, so a is read from 16 +
// 4 + 4 = 24 plus the count. The copies are then narrowed in place: the int in the slot at 4 is
// read from 6, the char in the slot at 0 from 3.
INSTANTIATE_TEST_SUITE_P(
    Chips1And4, ellipsis_frame_test,
    ::testing::Values(
        // a (2 bytes) from 8 + 2 + 1 + count, b (1 byte) from 8 + 2 + 0 + count.
        ellipsis_case{
            1,
            6,
            0,
            1,
            8,
            {"LoadStRel16 8", "LoadImm8 11", "Add16Sig", "LoadStRel16XT", "StoreStRel16 1",
             "LoadStRel16 8", "LoadImm8 10", "Add16Sig", "LoadStRel8XT", "StoreStRel8 0"}},
        // 4-byte slots and count; then the copies cut to their types as every narrow slot.
        ellipsis_case{
            4,
            12,
            0,
            4,
            16,
            {"LoadStRel32 16", "LoadImm8 24", "Add16Sig", "LoadStRel32XT", "StoreStRel32 4",
             "LoadStRel32 16", "LoadImm8 20", "Add16Sig", "LoadStRel32XT", "StoreStRel32 0",
             "LoadStRel16_SExt 6", "StoreStRel32 4", "LoadStRel8_SExt 3", "StoreStRel32 0"}}));

class functions_test : public decl_fixture {};

// Without locals F is 0, and both DecSP and IncSP are left out. The two records name the
// function's line, 4, and the line of its end, 5.
TEST_F(functions_test, EmptyFrameHasNoDecSpButStillALineRecord) {
  cg.debug = 1;
  run([&] { s.function(TYP_VOID, "f", {}, nullptr, 4); });
  EXPECT_EQ(h.listing(), (lines{"Label 1", "Line 0 4", "Line 0 5", "Ret"}));
}

class parameter_size_test : public decl_fixture, public ::testing::WithParamInterface<int> {};

TEST_P(parameter_size_test, AddressParametersTakeTwoBytesAndChip4FourForEvery) {
  cg.chip = GetParam();
  s.function(
      TYP_VOID, "f",
      {{TYP_CHAR, "s", MOD_PTR}, {TYP_STR, "t"}, {TYP_INT, "u", MOD_UNSIGNED}, {TYP_LONG, "l"}},
      nullptr);
  // Chip 1 adds up the sizes to 10, while chip 4 takes four slots of 4 bytes.
  EXPECT_EQ(cg.param_size, cg.chip == 4 ? 16 : 2 + 2 + 2 + 4);
  // Parameter types are stored in a reduced form: unsigned int as TYP_WORD, a string as TYP_CHAR
  // with MOD_PTR.
  EXPECT_EQ(param("f", "u")->type, TYP_WORD);
  EXPECT_EQ(param("f", "t")->type, TYP_CHAR);
  EXPECT_TRUE(param("f", "t")->flags & MOD_PTR);
  EXPECT_TRUE(param("f", "l")->flags & MOD_PARAM);
}

INSTANTIATE_TEST_SUITE_P(Chips1And4, parameter_size_test, ::testing::Values(1, 4));

TEST_F(functions_test, DeclarationErrorsAtTheName) {
  run([&] {
    s.var(TYP_INT, "g");
    s.function(TYP_VOID, "g", {}, nullptr, 3);  // IDS_215
    s.prototype(TYP_VOID, "p", {});
    s.function(TYP_VOID, "p", {}, nullptr, 5);  // IDS_216 after a prototype
    s.function(TYP_VOID, "q", {{TYP_INT, "a"}, {TYP_INT, "a"}}, nullptr, 7);  // IDS_235
    s.function(TYP_VOID, "r", {{TYP_INT, "n"}, {TYP_INT, "..."}, {TYP_INT, "..."}}, nullptr,
               9);  // IDS_396
  });
  EXPECT_EQ(messages(),
            (lines{
                "(4,5): Semantic Error - function name g already defined as global variable",
                "(6,5): Semantic Error - function p already defined",
                "(8,20): Semantic Error - variable a already defined",
                "(10,20): Semantic Error - \"...\" already defined",
            }));
}

TEST_F(functions_test, AReachableEndOfANonVoidFunctionReturnsZero) {
  run([&] { s.function(TYP_INT, "f", {}, nullptr, 2); });
  EXPECT_EQ(messages(),
            (lines{"(4,1): Warning - function f can reach its end without return: it returns 0 "
                   "there"}));
  // The 0 is loaded before Ret as the returned value; no frame code appears, as there are no
  // locals.
  EXPECT_EQ(function_listing("f"), (lines{"Label 1", "LoadImm8 0", "Ret"}));
}

TEST_F(functions_test, PredicatesAndTables) {
  run([&] { s.function(TYP_VOID, "f", {}, nullptr); });
  EXPECT_TRUE(cg.is_function(script::tok("f")));
  EXPECT_FALSE(cg.is_function(script::tok("g")));
  EXPECT_FALSE(cg.is_type_name(script::tok("f")));
  EXPECT_EQ(cg.add_symtable(SLOT_PARAMS), nullptr);  // outside functions: no table, no message
  EXPECT_EQ(cg.errors, 0);
  EXPECT_EQ(cg.get_acttbl(SLOT_PARAMS), nullptr);  // internal error
  EXPECT_EQ(cg.errors, 1);
  // With a current function set by hand the table calls work, but slots 5 and 7 are still refused,
  // and each refusal adds one error, from 1 to 3.
  cg.act_funworksym = function("f");
  EXPECT_EQ(cg.get_acttbl(5), nullptr);
  EXPECT_EQ(cg.add_symtable(7), nullptr);
  EXPECT_EQ(cg.errors, 3);
  EXPECT_NE(cg.add_symtable(SLOT_LABELS), nullptr);
  EXPECT_EQ(cg.get_acttbl(SLOT_LABELS), cg.add_symtable(SLOT_LABELS));
  cg.act_funworksym = nullptr;
}

TEST_F(functions_test, ReturnTypeAfterTheParameters) {
  cg.reset_decl(0);
  cg.set_type(TYP_VOID);
  cg.begin_function(script::tok("f"));
  cg.set_type(TYP_LONG);
  // The function began while void was the current type; this call gives it the type set since. It
  // has to come before end_prototype, which leaves no current function.
  cg.set_return_type();
  cg.end_prototype();
  EXPECT_EQ(function("f")->type, TYP_LONG);
  EXPECT_TRUE(function("f")->flags & MOD_FORW);
  EXPECT_EQ(cg.act_funworksym, nullptr);
}

// ---- Address layout -------------------------------------------------------------------

struct layout_case {
  int chip;
  int a, b, c;              // addresses of int a, char b, long c
  int frame;                // F of the same three as locals
  int off_a, off_b, off_c;  // frame offsets F - address
  std::string load_a;       // reading the local a
};

class layout_test : public decl_fixture, public ::testing::WithParamInterface<layout_case> {};

// An address is the variable's end offset. Chips 1 to 3 keep the order of declaration: a ends at
// 2, b at 3, c at 7. Chip 4 places the widest first, c at 4, a at 6 and b at 7, and rounds F up to
// 8, while the global size stays 7.
TEST_P(layout_test, GlobalsAndLocalsByAlignmentClass) {
  const layout_case& c = GetParam();
  cg.chip = c.chip;
  run([&] {
    s.var(TYP_INT, "a");
    s.var(TYP_CHAR, "b");
    s.var(TYP_LONG, "c");
    s.function(TYP_VOID, "f", {}, [&] {
      s.var(TYP_INT, "a");
      s.var(TYP_CHAR, "b");
      s.var(TYP_LONG, "c");
      // The local a hides the global one, so the load uses its frame offset, F - address: 7 - 2 =
      // 5, or 8 - 6 = 2 on chip 4.
      s.stmt([&] { s.load("a"); });
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  EXPECT_EQ(global("a")->attach_value(SLOT_ADDRESS), c.a);
  EXPECT_EQ(global("b")->attach_value(SLOT_ADDRESS), c.b);
  EXPECT_EQ(global("c")->attach_value(SLOT_ADDRESS), c.c);
  EXPECT_EQ(cg.global_size, 7);
  EXPECT_EQ(function("f")->attach_value(SLOT_FRAME), c.frame);
  EXPECT_EQ(c.frame - local("f", "a")->attach_value(SLOT_ADDRESS), c.off_a);
  EXPECT_EQ(c.frame - local("f", "b")->attach_value(SLOT_ADDRESS), c.off_b);
  EXPECT_EQ(c.frame - local("f", "c")->attach_value(SLOT_ADDRESS), c.off_c);
  // Index 2 is the first instruction after the label and DecSP.
  EXPECT_EQ(function_listing("f")[2], c.load_a);
}

INSTANTIATE_TEST_SUITE_P(AllChips, layout_test,
                         ::testing::Values(layout_case{1, 2, 3, 7, 7, 5, 4, 0, "LoadStRel16 5"},
                                           layout_case{2, 2, 3, 7, 7, 5, 4, 0, "LoadStRel16 5"},
                                           layout_case{3, 2, 3, 7, 7, 5, 4, 0, "LoadStRel16 5"},
                                           layout_case{4, 6, 7, 4, 8, 2, 1, 4,
                                                       "LoadStRel16_SExt 2"}));

class layout_rules_test : public decl_fixture {};

TEST_F(layout_rules_test, StaticLocalTakesItsPlaceAmongTheGlobals) {
  run([&] {
    s.var(TYP_INT, "a");
    s.function(TYP_VOID, "f", {}, [&] { s.var(TYP_LONG, "c", {}, {}, MOD_STATIC); });
    s.var(TYP_CHAR, "b");
  });
  EXPECT_EQ(global("a")->attach_value(SLOT_ADDRESS), 2);
  // The static local is entered in the global table as f$c and follows a: 2 + 4 = 6, then b ends
  // at 7.
  EXPECT_EQ(global("f$c")->attach_value(SLOT_ADDRESS), 6);
  EXPECT_EQ(global("b")->attach_value(SLOT_ADDRESS), 7);
  EXPECT_EQ(cg.global_size, 7);
}

TEST_F(layout_rules_test, FunctionsStartAtZeroAndBlocksDoNotShareStorage) {
  run([&] {
    s.function(TYP_VOID, "f", {}, [&] {
      s.block([&] { s.var(TYP_INT, "x"); });
      s.block([&] { s.var(TYP_INT, "y"); });
    });
    s.function(TYP_VOID, "g", {}, [&] { s.var(TYP_CHAR, "z"); });
  });
  EXPECT_EQ(local("f", "x")->attach_value(SLOT_ADDRESS), 2);
  // The two blocks are never open together, yet y is placed behind x and ends at 4. Each function
  // counts from 0 again, so z ends at 1.
  EXPECT_EQ(local("f", "y")->attach_value(SLOT_ADDRESS), 4);
  EXPECT_EQ(local("g", "z")->attach_value(SLOT_ADDRESS), 1);
}

TEST_F(layout_rules_test, FlashVariablesAndBoundFunctionsGetNoAddress) {
  valdesc opc = s.num(7);
  run([&] {
    s.var(TYP_INT, "t", {3}, {s.num(1), s.num(2), s.num(3)}, MOD_FLASH);
    s.var(TYP_INT, "a");
    cg.reset_decl(0);
    cg.set_type(TYP_VOID);
    // Set before begin_function, this binds lib, and the layout then leaves its locals alone: x
    // keeps its size of 2 but gets no address.
    cg.set_opc(opc);
    cg.begin_function(script::tok("lib"));
    cg.open_scope();
    s.var(TYP_INT, "x");
    cg.close_scope();
    cg.end_function(script::tok("}"));
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  EXPECT_EQ(global("t")->attach_value(SLOT_ADDRESS), 0);
  EXPECT_EQ(global("t")->size, 0);
  // Although t is declared first, it takes no room, so a starts at 0 and ends at 2.
  EXPECT_EQ(global("a")->attach_value(SLOT_ADDRESS), 2);
  EXPECT_EQ(cg.global_size, 2);
  EXPECT_EQ(local("lib", "x")->attach_value(SLOT_ADDRESS),
            0);  // left as pass 1 had it: not laid out
  EXPECT_EQ(local("lib", "x")->size, 2);
}

TEST_F(layout_rules_test, HiddenLocalsOfForStatements) {
  // The start value differs from both expected offsets, of which the second is 0.
  int offsets[2] = {-1, -1};
  run([&] {
    s.function(TYP_VOID, "f", {}, [&] {
      s.var(TYP_CHAR, "c");
      // Each call reserves three words, 6 bytes, and returns F - address, so the last local in the
      // frame has offset 0.
      offsets[0] = cg.alloc_hidden_local(TYP_WORD, 3, script::tok("For"));
      offsets[1] = cg.alloc_hidden_local(TYP_WORD, 3, script::tok("For"));
    });
    s.function(TYP_VOID, "g", {}, [&] { cg.alloc_hidden_local(TYP_WORD, 3, script::tok("For")); });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  EXPECT_EQ(function("f")->attach_value(SLOT_FRAME), 13);
  EXPECT_NE(local("f", "$$ANON0"), nullptr);
  EXPECT_NE(local("f", "$$ANON1"), nullptr);
  // The numbering of hidden names starts again in each function.
  EXPECT_NE(local("g", "$$ANON0"), nullptr);
  // Laid out in table order: c (1), $$ANON0 (7), $$ANON1 (13); offsets F - address.
  EXPECT_EQ(offsets[0], 13 - 7);
  EXPECT_EQ(offsets[1], 0);
  EXPECT_EQ(local("f", "$$ANON0")->dims[0], 3);
}

TEST_F(layout_rules_test, VoidVariableOnChip4GetsNoAddress) {
  cg.chip = 4;
  cg.emit = 0;
  s.var(TYP_VOID, "v");
  s.var(TYP_CHAR, "b");
  cg.layout_addresses();
  // A void variable has no size to place, so v keeps 0 and b is laid out as if v were not there.
  EXPECT_EQ(global("v")->attach_value(SLOT_ADDRESS), 0);
  EXPECT_EQ(global("b")->attach_value(SLOT_ADDRESS), 1);
}

}  // namespace
