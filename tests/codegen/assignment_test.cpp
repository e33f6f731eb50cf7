// Assignment: stores by addressing mode and width, string constants into character
// arrays, whole flash arrays into RAM arrays, and the errors of each form.

#include "decl_script.hpp"

namespace {

// The tests declare a small program through s inside run, then compare what came out of it: the
// instruction list of the body of f, the records of the data area, or the error messages. The
// lists are exact, so a change in instruction order, in variable offsets or in label numbering
// shows up here. Stack offsets depend on the order of declaration, which means that adding a
// variable to a script shifts the expected operands.
class assignment_test : public decl_fixture {
 protected:
  // Hides the inherited body only to supply a default name, since the scripts here call their
  // function f.
  lines body(const char* fn = "f") { return decl_fixture::body(fn); }
};

// One row per type: the opcodes expected for a plain global, a plain local, a global array element
// and a local array element, in the order in which the test assigns them.
struct store_case {
  uint16_t type;
  std::string global_direct, local_direct, global_indirect, local_indirect;
};

class store_test : public assignment_test, public ::testing::WithParamInterface<store_case> {};

// Only the store opcodes are compared. Loads and index arithmetic differ by type and are left to
// the tests with full listings.
TEST_P(store_test, StoreByWidthAndAddressingMode) {
  const store_case& c = GetParam();
  run([&] {
    s.var(c.type, "g");
    s.var(c.type, "ga", {4});
    s.function(TYP_VOID, "f", {}, [&] {
      s.var(TYP_INT, "i");
      s.var(c.type, "l");
      s.var(c.type, "la", {4});
      s.assign("g", {}, s.ld("l"));
      s.assign("l", {}, s.ld("g"));
      // The index has to be a variable. A constant index is folded into the operand, as a[3] is in
      // OperandsOfTheExamples, and would give the direct store again.
      s.assign("ga", {s.ld("i")}, s.ld("l"));
      s.assign("la", {s.ld("i")}, s.ld("l"));
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  std::vector<std::string> stores;
  for (const std::string& line : body()) {
    // For an instruction without an operand find returns npos, and substr then keeps the whole
    // line.
    const std::string op = line.substr(0, line.find(' '));
    // The prefix "Store" does not match StorageCopy or StorageLabel, which differ from it at the
    // fifth letter.
    if (op.rfind("Store", 0) == 0) stores.push_back(op);
  }
  EXPECT_EQ(stores, (std::vector<std::string>{c.global_direct, c.local_direct, c.global_indirect,
                                              c.local_indirect}));
  // The store must consume both the value and any address loaded for it, so the tracked depth ends
  // at zero.
  EXPECT_EQ(cg.stack_depth, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, store_test,
    ::testing::Values(
        store_case{TYP_CHAR, "StoreTopAdr8", "StoreStRel8", "StoreAdr8XT", "StoreStRel8XT"},
        store_case{TYP_BYTE, "StoreTopAdr8", "StoreStRel8", "StoreAdr8XT", "StoreStRel8XT"},
        store_case{TYP_INT, "StoreTopAdr16", "StoreStRel16", "StoreAdr16XT", "StoreStRel16XT"},
        store_case{TYP_WORD, "StoreTopAdr16", "StoreStRel16", "StoreAdr16XT", "StoreStRel16XT"},
        store_case{TYP_LONG, "StoreTopAdr32", "StoreStRel32", "StoreAdr32XT", "StoreStRel32XT"},
        store_case{TYP_FLOAT, "StoreTopAdr32", "StoreStRel32", "StoreAdr32XT", "StoreStRel32XT"}));

// Traces the operands themselves. Globals count from the top: g takes 2 bytes and lies at 2, the
// 20 bytes of a end at 22, and a[3] is 22 - 3 * 2 = 16. Parameters lie above the 5 local bytes and
// the 2 return bytes.
TEST_F(assignment_test, OperandsOfTheExamples) {
  run([&] {
    s.var(TYP_INT, "g");
    s.var(TYP_INT, "a", {10});
    s.prototype(TYP_VOID, "h", {{TYP_INT, "u"}, {TYP_INT, "v"}});
    s.function(TYP_VOID, "f", {{TYP_INT, "p"}, {TYP_INT, "q", MOD_PTR}}, [&] {
      s.var(TYP_INT, "i");
      s.var(TYP_INT, "x");
      s.var(TYP_CHAR, "c");
      s.assign("g", {}, s.k(5));
      s.assign("a", {s.k(3)}, s.ld("x"));
      s.assign("a", {s.ld("i")}, s.ld("x"));
      // Storing an int into a char emits no conversion; the 8-bit store directly follows the
      // 16-bit load.
      s.assign("c", {}, s.ld("g"));
      s.assign("p", {}, s.k(1));
      // q is a pointer, so its value is loaded from the stack and the constant index, scaled to 2
      // * 2 = 4, is added at run time instead of being folded into an offset.
      s.assign("q", {s.k(2)}, s.k(1));
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  // F = 5: i at offset 3, x at 1, c at 0; R = 2, P = 4: p at 9, q at 7; a at 22.
  EXPECT_EQ(body(), (lines{"LoadImm8 5",       "StoreTopAdr16 2",   //
                           "LoadStRel16 1",    "StoreTopAdr16 16",  //
                           "LoadStRel16 3",    "LoadImm8 2",       "Mul16Unsig",
                           "LoadAdrTopRel 22", "Add16Sig",        //
                           "LoadStRel16 1",    "StoreAdr16XT",    //
                           "LoadTopAdr16 2",   "StoreStRel8 0",   //
                           "LoadImm8 1",       "StoreStRel16 9",  //
                           "LoadStRel16 7",    "LoadImm8 4",       "Add16Sig",
                           "LoadImm8 1",       "StoreAdr16XT"}));
}

// Pushed arguments move the stack pointer, so the offset of x grows from 0 to 2 once the first int
// argument is on the stack. Without that correction the store would hit the pushed argument.
TEST_F(assignment_test, StoreDuringAnArgumentListAddsTheCallBytes) {
  run([&] {
    s.prototype(TYP_INT, "h", {{TYP_INT, "u"}, {TYP_INT, "v"}});
    s.prototype(TYP_INT, "setx", {});
    s.function(TYP_VOID, "f", {}, [&] {
      s.var(TYP_INT, "x");
      s.stmt([&] {
        s.call("h", {s.k(1), [&] {
                       // An assignment cannot stand in an expression; the store of
                       // a nested statement while 2 bytes are pushed is simulated.
                       valdesc t = s.access("x");
                       valdesc v = s.num(7);
                       // The constant must be loaded before assign runs, because the store takes
                       // its value from the stack.
                       cg.load_const(&v);
                       cg.assign(&t, &v);
                       // This value becomes the second argument. Its load uses offset 2 as well,
                       // so loads and stores apply the same correction.
                       return s.load("x");
                     }});
      });
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  EXPECT_EQ(body(), (lines{"LoadImm8 1", "WriteSP2", "LoadImm8 7", "StoreStRel16 2",
                           "LoadStRel16 2", "WriteSP2", "Call 1", "IncSP_8Bit 4", "Drop 1"}));
}

// Unlike an int, a long needs a conversion instruction before the 8-bit store.
TEST_F(assignment_test, LongValueIntoACharVariableIsConverted) {
  run([&] {
    s.var(TYP_LONG, "n");
    s.function(TYP_VOID, "f", {}, [&] {
      s.var(TYP_CHAR, "c");
      s.assign("c", {}, s.ld("n"));
    });
  });
  EXPECT_EQ(body(), (lines{"LoadTopAdr32 4", "ConvGLX 4", "StoreStRel8 0"}));
}

// The three targets differ only in how the destination address is obtained: from the top for buf,
// relative to the stack for lb, and from the value of the pointer for p.
TEST_F(assignment_test, StringConstantIntoACharacterArray) {
  run([&] {
    s.var(TYP_CHAR, "buf", {10});
    s.function(TYP_VOID, "f", {{TYP_CHAR, "p", MOD_PTR}}, [&] {
      s.var(TYP_CHAR, "lb", {4});
      s.assign("buf", {}, s.s("abc"));
      s.assign("lb", {}, s.s("abc"));
      // The text is copied to where p points; p itself keeps its value. It lies at offset 6, above
      // 4 local bytes and 2 return bytes.
      s.assign("p", {}, s.s("abc"));
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  EXPECT_EQ(body(), (lines{"LoadAdrTopRel 10", "StorageCopy 2",           //
                           "LoadImm8 0", "AddAdrStRel", "StorageCopy 3",  //
                           "LoadStRel16 6", "StorageCopy 4"}));
  // Equal strings are not merged: each assignment places its own block, here 4 bytes with the
  // closing zero.
  EXPECT_EQ(data_listing(),
            (lines{"StorageLabel 2", "Block 4: 61 62 63 00", "StorageLabel 3",
                   "Block 4: 61 62 63 00", "StorageLabel 4", "Block 4: 61 62 63 00"}));
}

// Both copies refer to the same label, so the flash array is placed in the data area once however
// often it is copied.
TEST_F(assignment_test, WholeFlashArrayIntoARamArray) {
  run([&] {
    // Two initialisers for three elements: the block holds just the 4 bytes of the given values,
    // low byte first. As a flash variable t takes no RAM, so r alone sets the offset 6.
    s.var(TYP_INT, "t", {3}, {s.num(1), s.num(2)}, MOD_FLASH);
    s.var(TYP_INT, "r", {3});
    s.function(TYP_VOID, "f", {}, [&] {
      s.var(TYP_INT, "lr", {3});
      s.assign("r", {}, s.ld("t"));
      s.assign("lr", {}, s.ld("t"));
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  EXPECT_EQ(global("t")->attach_value(SLOT_ADDRESS),
            2);  // the flash block's label, placed at the first copy
  EXPECT_EQ(body(), (lines{"LoadAdrTopRel 6", "StorageCopy 2", "LoadImm8 0", "AddAdrStRel",
                           "StorageCopy 2"}));
  EXPECT_EQ(data_listing(), (lines{"StorageLabel 2", "Block 4: 01 00 02 00"}));
}

TEST_F(assignment_test, ErrorsAtTheTargetOrTheValue) {
  run([&] {
    s.var(TYP_INT, "t", {3}, {s.num(1)}, MOD_FLASH);
    s.var(TYP_INT, "ia", {3});
    s.var(TYP_INT, "ib", {3});
    s.var(TYP_INT, "i4", {4});
    s.var(TYP_CHAR, "ca", {4});
    s.prototype(TYP_VOID, "v", {});
    s.function(TYP_VOID, "f", {{TYP_INT, "p", MOD_PTR}}, [&] {
      s.assign("t", {s.k(1)}, s.k(1), 2, 3);  // IDS_447
      s.assign(
          "ia", {s.k(1)},
          [&] {  // IDS_382 at the value
            // The call has column 9 and the assignment column 3, so the expected (4,9) proves that
            // the error is reported at the value and not at the target.
            valdesc c = s.call("v", {}, 3, 9);
            return c;
          },
          3, 3);
      s.assign("ia", {}, s.s("x"), 4, 3);         // IDS_266
      s.assign("ca", {s.k(1)}, s.s("x"), 5, 3);   // IDS_267
      // The target is a single element while the value is a whole array; only whole against whole
      // is accepted.
      s.assign("ia", {s.k(1)}, s.ld("t"), 6, 3);  // IDS_452
      // The element types agree, but 4 elements against 3 do not.
      s.assign("i4", {}, s.ld("t"), 7, 3);        // IDS_453
      // Whole-array assignment needs a flash array as its source. With the RAM array ib, the
      // target without an index is reported instead.
      s.assign("ia", {}, s.ld("ib"), 8, 3);       // IDS_265
      // A pointer without an index is accepted as target for a string constant, as in the string
      // test above, but not for a number.
      s.assign("p", {}, s.k(1), 9, 3);            // IDS_270
    });
  });
  EXPECT_EQ(
      messages(),
      (lines{
          "(3,3): Semantic Error - flash variable t is read only",
          "(4,9): Semantic Error - function has no return value",
          "(5,3): Semantic Error - variable ia is no character array",
          "(6,3): Semantic Error - expression is no pointer to string",
          "(7,3): Semantic Error - only whole arrays can be assigned to each other",
          "(8,3): Semantic Error - only arrays with same dimensions can be assigned to each other",
          "(9,3): Semantic Error - array variable ia must have1 indices",
          "(10,3): Semantic Error - pointer variable p must have one index",
      }));
}

}  // namespace
