// Calls: dry run and real run, string pools, arguments checked against parameters, the
// bytes of "..." arguments, nested calls, and the call instructions.

#include "decl_script.hpp"

namespace {

// The tests check the stack discipline of a call: strings are copied to a pool on the stack,
// arguments are pushed from left to right, the call is made, and one IncSP_8Bit releases arguments
// and pool together. Offsets of locals and pool strings grow with each push, so the expected
// operands depend on what is already on the stack. After a call, gsp_func_offset and nested_calls
// must be back at zero.
class calls_test : public decl_fixture {
 protected:
  // The code of main's body (between DecSP/Label and the frame release and Ret).
  lines body(const char* fn = "main") { return decl_fixture::body(fn); }
  // Lets a test name a data block by its position, so that the expected code does not depend on
  // actual label numbers.
  std::string block_label(int nth) {
    // The label of the nth StorageLabel record of the data area (0-based).
    int n = 0;
    // The counter advances only on StorageLabel lines, because && skips n++ for the others. 13 is
    // the length of "StorageLabel " with its blank.
    for (const std::string& l : data_listing())
      if (l.rfind("StorageLabel ", 0) == 0 && n++ == nth) return l.substr(13);
    // No such block: the "?" makes the comparison in the test fail with a readable difference.
    return "?";
  }
};

// "ab" with its closing zero takes 3 bytes of stack. The final 7 is these 3 bytes plus two pushed
// arguments of 2 bytes each.
TEST_F(calls_test, OneStringOnChip1GoesThroughThePool) {
  run([&] {
    s.prototype(TYP_VOID, "f", {{TYP_CHAR, "s", MOD_PTR}, {TYP_INT, "n"}});
    s.function(TYP_VOID, "main", {}, [&] { s.stmt([&] { s.call("f", {s.s("ab"), s.k(3)}); }); });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  EXPECT_EQ(body(),
            (lines{"DecSP 3", "LoadAdrStRel 0", "StorageCopy " + block_label(0), "LoadAdrStRel 0",
                   "WriteSP2", "LoadImm8 3", "WriteSP2", "Call 1", "IncSP_8Bit 7"}));
  // Entry 0 is the block's label, entry 1 its bytes.
  EXPECT_EQ(data_listing()[1], "Block 3: 61 62 00");
  EXPECT_EQ(cg.gsp_func_offset, 0);
  EXPECT_EQ(cg.nested_calls, 0);
}

TEST_F(calls_test, OneStringOnChip4GoesToTheDataArea) {
  // The chip has to be set before run, because it decides both the treatment of strings and the
  // width of the pushes.
  cg.chip = 4;
  run([&] {
    s.prototype(TYP_VOID, "f", {{TYP_CHAR, "s", MOD_PTR}, {TYP_INT, "n"}});
    s.function(TYP_VOID, "main", {}, [&] { s.stmt([&] { s.call("f", {s.s("ab"), s.k(3)}); }); });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  // No pool is reserved here: a pointer to the data block is pushed directly. Both arguments take
  // 4 bytes, hence the 8 released at the end.
  EXPECT_EQ(body(), (lines{"LoadStorePtr " + block_label(0), "WriteSP4", "LoadImm8 3", "WriteSP4",
                           "Call 1", "IncSP_8Bit 8"}));
  EXPECT_EQ(data_listing()[1], "Block 3: 61 62 00");
}

// One reservation and one copy serve both strings. "bc" starts 2 bytes into the pool, and with the
// first pointer already pushed its offset is 2 + 2 = 4. At the end 5 pool bytes and 4 argument
// bytes are released.
TEST_F(calls_test, TwoStringsShareOnePool) {
  run([&] {
    s.prototype(TYP_VOID, "f", {{TYP_CHAR, "x", MOD_PTR}, {TYP_CHAR, "y", MOD_PTR}});
    s.function(TYP_VOID, "main", {}, [&] { s.stmt([&] { s.call("f", {s.s("a"), s.s("bc")}); }); });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  EXPECT_EQ(body(),
            (lines{"DecSP 5", "LoadAdrStRel 0", "StorageCopy " + block_label(0), "LoadAdrStRel 0",
                   "WriteSP2", "LoadAdrStRel 4", "WriteSP2", "Call 1", "IncSP_8Bit 9"}));
  EXPECT_EQ(data_listing()[1], "Block 5: 61 00 62 63 00");
}

TEST_F(calls_test, CallNestedInsideAnArgumentList) {
  // f(g("x"), "yz"): the outer pool is placed first; g's pool, arguments and pops lie
  // between the outer pushes, and the offsets return to the outer call's afterwards.
  run([&] {
    s.prototype(TYP_INT, "g", {{TYP_CHAR, "t", MOD_PTR}});
    s.prototype(TYP_VOID, "f", {{TYP_INT, "v"}, {TYP_CHAR, "w", MOD_PTR}});
    s.function(TYP_VOID, "main", {}, [&] {
      // s.cl hands over the call as a value still to be produced, so that g is generated when its
      // turn as an argument comes; s.call would generate it at once, ahead of f.
      s.stmt([&] { s.call("f", {s.cl("g", {s.s("x")}), s.s("yz")}); });
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  // Outer pool "yz" (3 bytes), inner pool "x" (2 bytes).
  EXPECT_EQ(body(),
            (lines{"DecSP 3", "LoadAdrStRel 0", "StorageCopy " + block_label(0),  // outer pool
                   "DecSP 2", "LoadAdrStRel 0", "StorageCopy " + block_label(1),  // inner pool
                   "LoadAdrStRel 0", "WriteSP2", "Call 1", "IncSP_8Bit 4",        // g("x")
                   "WriteSP2",                                                    // g's value for v
                   "LoadAdrStRel 2", "WriteSP2",                                  // "yz": 5 + 0 - 3
                   "Call 2", "IncSP_8Bit 7"}));
  // The outer string comes first in the data area because its pool is placed before any argument
  // is generated.
  EXPECT_EQ(data_listing(), (lines{"StorageLabel " + block_label(0), "Block 3: 79 7A 00",
                                   "StorageLabel " + block_label(1), "Block 2: 78 00"}));
  EXPECT_EQ(cg.gsp_func_offset, 0);
  EXPECT_EQ(cg.nested_calls, 0);
}

// A function declared with an opcode number is called by GenFunc with that number instead of Call.
// The hidden count is pushed last and is released with the arguments: 2 for n, 4 for the two ints
// and 2 for the count give 8.
TEST_F(calls_test, EllipsisArgumentsAndTheHiddenByteCount) {
  const valdesc opc = s.num(20);
  run([&] {
    s.prototype(TYP_VOID, "pr", {{TYP_INT, "n"}}, &opc, nullptr, true);
    s.function(TYP_VOID, "main", {}, [&] {
      s.var(TYP_INT, "i");
      s.var(TYP_CHAR, "c");
      // The same variable i is loaded from 1, 3 and 5, as each push moves it 2 bytes further from
      // the stack pointer.
      s.stmt([&] { s.call("pr", {s.ld("i"), s.ld("i"), s.ld("i")}); });
      // Through "..." a char is sign-extended and pushed as 2 bytes, whereas a declared char
      // parameter takes 1 byte on chip 1.
      s.stmt([&] { s.call("pr", {s.ld("i"), s.ld("c")}); });
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  // The count word holds the bytes pushed through "..." alone: 4 for two ints, 2 for the char.
  EXPECT_EQ(body(), (lines{"LoadStRel16 1", "WriteSP2", "LoadStRel16 3", "WriteSP2",
                           "LoadStRel16 5", "WriteSP2", "LoadImm8 4", "WriteSP2", "GenFunc 20",
                           "IncSP_8Bit 8",  //
                           "LoadStRel16 1", "WriteSP2", "LoadStRel8_SExt 2", "WriteSP2",
                           "LoadImm8 2", "WriteSP2", "GenFunc 20", "IncSP_8Bit 6"}));
}

// Checks which position a message carries: a wrong or surplus argument is reported at the
// argument, too few arguments or an unknown function at the call.
TEST_F(calls_test, ArgumentCountAndTypeErrors) {
  const valdesc opc = s.num(20);
  run([&] {
    s.prototype(TYP_VOID, "pr", {{TYP_INT, "n"}}, &opc, nullptr, true);
    s.prototype(TYP_VOID, "none", {});
    s.prototype(TYP_VOID, "one", {{TYP_INT, "a"}});
    s.prototype(TYP_VOID, "two", {{TYP_INT, "a"}, {TYP_INT, "b"}});
    s.prototype(TYP_VOID, "ptr", {{TYP_INT, "a", MOD_PTR}});
    s.prototype(TYP_VOID, "v", {});
    s.function(TYP_VOID, "main", {}, [&] {
      s.var(TYP_INT, "arr", {3});
      // Wraps a value so that it carries its own position, with column 9 to tell it from the
      // call's column 2. The inner lambda must capture by copy, because it runs after at has
      // returned and its parameters are gone.
      auto at = [&](int line, value_fn f) {
        return [=] {
          valdesc d = f();
          d.line = line;
          d.column = 9;
          return d;
        };
      };
      // The "..." does not replace the declared parameter n, so an empty list is still too short.
      s.stmt([&] { s.call("pr", {}, 1, 2); });                          // IDS_224
      s.stmt([&] { s.call("none", {at(2, s.k(1))}); });                 // IDS_232
      s.stmt([&] { s.call("one", {s.k(1), at(3, s.k(2))}); });          // IDS_234
      s.stmt([&] { s.call("two", {s.k(1), s.k(2), at(4, s.k(3))}); });  // IDS_233
      // A refused argument does not count as passed, so a second message about missing arguments
      // follows at the call itself.
      s.stmt([&] { s.call("one", {at(5, s.ld("arr"))}, 5, 2); });       // IDS_227, then IDS_224
      s.stmt([&] { s.call("one", {at(6, s.cl("v", {}))}, 6, 2); });     // IDS_226, then IDS_224
      s.stmt([&] { s.call("missing", {s.k(1)}, 7, 2); });               // IDS_223
    });
  });
  EXPECT_EQ(
      messages(),
      (lines{
          "(2,2): Semantic Error - not enough arguments for call of function pr",
          "(3,9): Semantic Error - function none has no arguments",
          "(4,9): Semantic Error - function one has only one argument",
          "(5,9): Semantic Error - function two has only 2 arguments",
          "(6,9): Semantic Error - parameter nr 1  of function \"one\" must be of type 'int' and "
          "not pointer",
          "(6,2): Semantic Error - not enough arguments for call of function one",
          "(7,9): Semantic Error - function call returns no parameter",
          "(7,2): Semantic Error - not enough arguments for call of function one",
          "(8,2): Semantic Error - function missing not defined ",
      }));
  // Failed calls must restore the nesting count and the stack offset too, or the code after them
  // would use shifted offsets.
  EXPECT_EQ(cg.nested_calls, 0);
  EXPECT_EQ(cg.gsp_func_offset, 0);
}

// Both cases are only warnings: the error count stays at zero and the full call is generated.
TEST_F(calls_test, WarningsForConversionsAndPointerSizes) {
  // These warnings are enabled by option bits, which must be set before the script runs.
  cg.options = OPT_WARN_ARG_CONV | OPT_WARN_PTR_ARG;
  run([&] {
    s.prototype(TYP_VOID, "f", {{TYP_LONG, "a"}, {TYP_INT, "p", MOD_PTR}});
    s.function(TYP_VOID, "main", {}, [&] {
      s.var(TYP_INT, "i");
      s.var(TYP_CHAR, "cs", {4});
      s.stmt([&] { s.call("f", {s.ld("i"), s.ld("cs")}); });
    });
  });
  EXPECT_EQ(cg.errors, 0);
  EXPECT_EQ(
      messages(),
      (lines{
          "(1,0): Warning - calling function f, parameter nr 1 is converted from  'int' to 'long'",
          "(1,0): Warning - parameter nr  2 of function \"f\" is type pointer to 'char' and not "
          "pointer to 'int'",
      }));
  // The int is converted and pushed as a long of 4 bytes. That moves cs from offset 0 to 4, and 4
  // + 2 bytes are released.
  EXPECT_EQ(body(), (lines{"LoadStRel16 4", "ConvertOp 12", "WriteSP4", "LoadAdrStRel 4",
                           "WriteSP2", "Call 1", "IncSP_8Bit 6"}));
}

class argument_width_test : public calls_test, public ::testing::WithParamInterface<int> {};

// Runs once for each of the four chips; the width of the push and the number of released bytes
// must change together.
TEST_P(argument_width_test, CharArgumentTakesOneByteExceptOnChip4) {
  cg.chip = GetParam();
  run([&] {
    s.prototype(TYP_VOID, "f", {{TYP_CHAR, "c"}});
    s.function(TYP_VOID, "main", {}, [&] { s.stmt([&] { s.call("f", {s.k(1)}); }); });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  EXPECT_EQ(body(), (lines{"LoadImm8 1", cg.chip == 4 ? "WriteSP4" : "WriteSP1", "Call 1",
                           cg.chip == 4 ? "IncSP_8Bit 4" : "IncSP_8Bit 1"}));
}

INSTANTIATE_TEST_SUITE_P(Chips, argument_width_test, ::testing::Values(1, 2, 3, 4));

// The error replaces only the call instruction. The argument is still pushed and released and the
// int result still dropped, which keeps the stack bookkeeping consistent for the code that
// follows.
TEST_F(calls_test, OpcNumberForOtherHardwareIsReportedAndArgumentsStillPopped) {
  const valdesc opc = s.num(60000);
  run([&] {
    s.prototype(TYP_INT, "lib", {{TYP_INT, "a"}}, &opc);
    s.function(TYP_VOID, "main", {}, [&] { s.stmt([&] { s.call("lib", {s.k(1)}, 2, 4); }); });
  });
  EXPECT_EQ(
      messages(),
      (lines{"(3,4): Semantic Error - The function lib is defined for a different Hardware, please "
             "consult the manual!"}));
  EXPECT_EQ(body(), (lines{"LoadImm8 1", "WriteSP2", "IncSP_8Bit 2", "Drop 1"}));
}

// The index counts from 0 over the declared functions, so the second prototype gets 1. Call
// numbers differ: in the tests above the first prototype is already Call 1.
TEST_F(calls_test, AssemblerRoutineIsCalledByItsIndexInTheFunctionTable) {
  const valdesc name = s.str("rout");
  run([&] {
    s.prototype(TYP_VOID, "first", {});
    s.prototype(TYP_VOID, "am", {}, nullptr, &name);
    s.function(TYP_VOID, "main", {}, [&] { s.stmt([&] { s.call("am", {}); }); });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  EXPECT_EQ(body(), (lines{"AsmCall 1"}));
  EXPECT_EQ(cg.fsym->nth(1), function("am"));
  // The routine name is stored with its quotation marks.
  EXPECT_STREQ(static_cast<const char*>(function("am")->attach_block(SLOT_CODE)), "\"rout\"");
}

// A value nobody uses has to be removed, so the statement adds a Drop for r but none for v.
TEST_F(calls_test, VoidCallAsStatementLeavesNothingAndValueCallOneEntry) {
  run([&] {
    s.prototype(TYP_VOID, "v", {});
    s.prototype(TYP_INT, "r", {});
    s.function(TYP_VOID, "main", {}, [&] {
      s.stmt([&] { s.call("v", {}); });
      s.stmt([&] { s.call("r", {}); });
    });
  });
  EXPECT_EQ(body(), (lines{"Call 1", "Call 2", "Drop 1"}));
}

}  // namespace
