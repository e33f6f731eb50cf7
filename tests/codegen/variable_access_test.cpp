// The addressing matrix of variable reads: kind of variable x type x chip x direct or
// indexed access. The expected instruction names are written out here from the rules
// (sign-extending 8-bit loads for char, sign-extending 16-bit loads for int on chip 4,
// whole 4-byte parameter slots on chip 4), independently of the code generator's tables.

#include <tuple>

#include "decl_script.hpp"

namespace {

enum kind { GLOBAL, LOCAL, PARAM, PTR_PARAM, FLASH };
enum access { DIRECT, CONST_INDEX, RUNTIME_INDEX };

// The table follows the order of enum kind and is indexed without a range check, so a new kind
// needs its name at the same position.
const char* kind_name(int k) {
  static const char* names[] = {"global", "local", "param", "ptrparam", "flash"};
  return names[k];
}

// Instruction family by type and chip: the name stem and its suffix.
std::string load_name(uint16_t type, int chip, const std::string& form) {
  // form: "TopAdr", "StRel", "AdrXT", "StRelXT", "Flash"
  std::string width;
  // Stays empty for unsigned and 32-bit types, which need no sign extension. The suffix comes last
  // in the name, after XT: char with the form AdrXT gives LoadAdr8XT_SExt.
  std::string sext;
  switch (type) {
    case TYP_CHAR:
      width = "8";
      sext = "_SExt";
      break;
    case TYP_BYTE: width = "8"; break;
    case TYP_INT:
      width = "16";
      sext = chip == 4 ? "_SExt" : "";
      break;
    case TYP_WORD: width = "16"; break;
    default: width = "32"; break;
  }
  if (width == "32") sext = "";
  if (form == "TopAdr") return "LoadTopAdr" + width + sext;
  if (form == "StRel") return "LoadStRel" + width + sext;
  if (form == "AdrXT") return "LoadAdr" + width + "XT" + sext;
  if (form == "StRelXT") return "LoadStRel" + width + "XT" + sext;
  return "LoadFlash" + width + sext;
}

// Picks the form from kind and access, then leaves width and suffix to load_name. A constant index
// shares the direct form because it only shifts the operand: an int global on chip 4 gives
// LoadTopAdr16_SExt for both, but LoadAdr16XT_SExt with a run-time index.
std::string expected_load(int k, uint16_t type, int chip, int a) {
  switch (k) {
    case GLOBAL: return load_name(type, chip, a == RUNTIME_INDEX ? "AdrXT" : "TopAdr");
    case LOCAL: return load_name(type, chip, a == RUNTIME_INDEX ? "StRelXT" : "StRel");
    case PARAM: return chip == 4 ? "LoadStRel32" : load_name(type, chip, "StRel");
    // The pointer's value is known only at run time, so even a constant index ends in a load
    // through a computed address.
    case PTR_PARAM: return load_name(type, chip, "AdrXT");
    default: return load_name(type, chip, "Flash");
  }
}

using kind_access = std::pair<int, int>;
using matrix_case = std::tuple<kind_access, uint16_t, int>;  // (kind, access), type, chip

class access_matrix_test : public decl_fixture,
                           public ::testing::WithParamInterface<matrix_case> {};

TEST_P(access_matrix_test, ReadUsesTheLoadOfItsAddressingMode) {
  const auto [ka, type, chip] = GetParam();
  const auto [k, a] = ka;
  cg.chip = chip;
  const char* names[] = {"ga", "la", "p", "q", "ft"};
  const char* name = (k == GLOBAL && a == DIRECT)  ? "g"
                     : (k == LOCAL && a == DIRECT) ? "l"
                                                   : names[k];
  std::vector<value_fn> indices;
  if (a == CONST_INDEX) indices.push_back(s.k(2));
  if (a == RUNTIME_INDEX) indices.push_back(s.ld("i"));
  run([&] {
    s.var(type, "g");
    s.var(type, "ga", {4});
    s.var(type, "ft", {4}, {s.num(1), s.num(2), s.num(3), s.num(4)}, MOD_FLASH);
    s.function(TYP_VOID, "f", {{type, "p"}, {type, "q", MOD_PTR}}, [&] {
      s.var(TYP_INT, "i");
      s.var(type, "l");
      s.var(type, "la", {4});
      s.stmt([&] { s.load(name, indices); });
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  const lines code = function_listing("f");
  ASSERT_GE(code.size(), 3u);
  // The statement ends with the Drop of the loaded value; the load is just before it.
  std::string load;
  // Starts at 1 so that code[i - 1] exists, and the last Drop 1 wins. The operand is cut off at
  // the first space: LoadTopAdr16 4 becomes LoadTopAdr16, while LoadAdr16XT has no space and is
  // kept whole. Without a Drop, load stays empty and the comparison fails.
  for (size_t i = 1; i < code.size(); ++i)
    if (code[i] == "Drop 1") load = code[i - 1].substr(0, code[i - 1].find(' '));
  EXPECT_EQ(load, expected_load(k, type, chip, a));
  EXPECT_EQ(cg.stack_depth, 0);
}

// The test framework needs unique names of letters, digits and underscores, so all four parameters
// go in: a global read directly on chip 1 begins with global_ and ends with _chip1_direct.
std::string case_name(const ::testing::TestParamInfo<matrix_case>& info) {
  const auto [ka, type, chip] = info.param;
  const auto [k, a] = ka;
  static const char* access_names[] = {"direct", "constindex", "runtimeindex"};
  return std::string(kind_name(k)) + "_" + type_name(type) + "_chip" + std::to_string(chip) + "_" +
         access_names[a];
}

// Eleven pairs, seven types and four chips give 308 cases. A new type or kind also needs its
// branch in load_name or expected_load, whose defaults would otherwise take it as 32-bit or flash.
INSTANTIATE_TEST_SUITE_P(
    Matrix, access_matrix_test,
    ::testing::Combine(
        // Parameters have no dimensions; pointer parameters and flash arrays
        // are read through an index.
        ::testing::Values(kind_access{GLOBAL, DIRECT}, kind_access{GLOBAL, CONST_INDEX},
                          kind_access{GLOBAL, RUNTIME_INDEX}, kind_access{LOCAL, DIRECT},
                          kind_access{LOCAL, CONST_INDEX}, kind_access{LOCAL, RUNTIME_INDEX},
                          kind_access{PARAM, DIRECT}, kind_access{PTR_PARAM, CONST_INDEX},
                          kind_access{PTR_PARAM, RUNTIME_INDEX}, kind_access{FLASH, CONST_INDEX},
                          kind_access{FLASH, RUNTIME_INDEX}),
        ::testing::Values(TYP_CHAR, TYP_BYTE, TYP_INT, TYP_WORD, TYP_LONG, TYP_DWORD, TYP_FLOAT),
        ::testing::Values(1, 2, 3, 4)),
    case_name);

// ---- Operands and whole sequences ------------------------------------------------------

class access_test : public decl_fixture {
 protected:
  // Globals of the examples: int g at 2, int a[10] at 22, int m[3][4] at 46.
  void program(const std::function<void()>& body, int options = 0) {
    cg.options = options;
    run([&] {
      s.var(TYP_INT, "g");
      // An address is the running total of bytes including the variable itself, here 2 + 20 = 22.
      // Element 0 lies at that distance and later elements lie closer to the top, so element
      // offsets are subtracted.
      s.var(TYP_INT, "a", {10});
      s.var(TYP_INT, "m", {3, 4});
      s.function(TYP_VOID, "f", {}, [&] {
        // The two ints give a frame of 4 bytes in which the first declared lies higher: i at
        // offset 2, j at offset 0.
        s.var(TYP_INT, "i");
        s.var(TYP_INT, "j");
        body();
      });
    });
  }
  // Holds only for a function with a frame. Without locals there is no DecSP or IncSP, and the cut
  // would take away statement code or run past the ends.
  lines body_code() {
    lines code = function_listing("f");
    // Label, DecSP 4 ... IncSP_8Bit 4, Ret
    return lines(code.begin() + 2, code.end() - 2);
  }
};

TEST_F(access_test, GlobalOperandsAreDistancesBelowTheTop) {
  program([&] {
    s.stmt([&] { s.load("g"); });
    s.stmt([&] { s.load("a", {s.k(3)}); });
    s.stmt([&] { s.load("a", {s.ld("i")}); });
  });
  EXPECT_EQ(global("a")->attach_value(SLOT_ADDRESS), 22);
  EXPECT_EQ(body_code(), (lines{"LoadTopAdr16 2", "Drop 1",   //
                                "LoadTopAdr16 16", "Drop 1",  // 22 - 6
                                "LoadStRel16 2", "LoadImm8 2", "Mul16Unsig", "LoadAdrTopRel 22",  //
                                "Add16Sig", "LoadAdr16XT", "Drop 1"}));
}

TEST_F(access_test, TwoDimensionsFoldAndScale) {
  program([&] {
    // A row holds 4 ints, so the strides are 8 and 2 bytes: m[1][2] folds to 8 + 4 = 12 and is
    // read at 46 - 12 = 34.
    s.stmt([&] { s.load("m", {s.k(1), s.k(2)}); });
    s.stmt([&] { s.load("m", {s.ld("i"), s.ld("j")}); });
    // The constant part of a mixed access folds into the base: column 2 is 4 bytes, so the address
    // taken is 46 - 4 = 42 and only the row is scaled at run time.
    s.stmt([&] { s.load("m", {s.ld("i"), s.k(2)}); });
  });
  EXPECT_EQ(body_code(),
            (lines{"LoadTopAdr16 34", "Drop 1",  // 46 - 12
                   "LoadStRel16 2",   "LoadImm8 8",  "Mul16Unsig",       "LoadStRel16 0",
                   "LoadImm8 2",      "Mul16Unsig",  "Add16Sig",         "LoadAdrTopRel 46",
                   "Add16Sig",        "LoadAdr16XT", "Drop 1",           "LoadStRel16 2",
                   "LoadImm8 8",      "Mul16Unsig",  "LoadAdrTopRel 42", "Add16Sig",
                   "LoadAdr16XT",     "Drop 1"}));
}

TEST_F(access_test, IndexCheckOnlyForRunTimeIndicesOfArrays) {
  program(
      [&] {
        s.stmt([&] { s.load("a", {s.ld("i")}); });
        // Index 9 is the last of 10 elements and is checked while compiling, so it needs no
        // IndexCheck and reads at 22 - 18 = 4. The operand of IndexCheck is the dimension, and the
        // check comes before the scaling by 2.
        s.stmt([&] { s.load("a", {s.k(9)}); });
      },
      OPT_INDEXCHECK);
  EXPECT_EQ(body_code(),
            (lines{"LoadStRel16 2", "IndexCheck 10", "LoadImm8 2", "Mul16Unsig", "LoadAdrTopRel 22",
                   "Add16Sig", "LoadAdr16XT", "Drop 1", "LoadTopAdr16 4", "Drop 1"}));
}

TEST_F(access_test, IndexErrorsAtTheVariable) {
  program([&] {
    // 10 and -1 are the nearest values outside the valid range 0 to 9. The message counts
    // subscripts from 1, so "index 1" names the first subscript, not its value.
    s.stmt([&] { s.load("a", {s.k(10)}, 0, 3, 7); });
    s.stmt([&] { s.load("a", {s.k(-1)}, 0, 4, 7); });
    s.stmt([&] { s.load("a", {s.k(1), s.k(2)}, 0, 5, 7); });
    s.stmt([&] { s.load("g", {s.k(1)}, 0, 6, 7); });
    s.stmt([&] { s.load("m", {s.k(1)}, 0, 7, 7); });
    s.stmt([&] { s.load("a", {[&] { return s.flt("1.5"); }}, 0, 8, 7); });
    s.stmt([&] { s.load("nope", {}, 0, 9, 7); });
  });
  EXPECT_EQ(messages(),
            (lines{
                "(4,7): Semantic Error - index 1 of variable a is not in array bounds",
                "(5,7): Semantic Error - index 1 of variable a is not in array bounds",
                "(6,7): Semantic Error - array variable a has only 1 indices",
                "(7,7): Semantic Error - variable g is no array",
                "(8,7): Semantic Error - array variable m must have2 indices",
                "(9,7): Semantic Error - index 1 of variable a is no integer expression",
                "(10,7): Semantic Error - variable nope not defined",
            }));
}

TEST_F(access_test, LocalsAndParametersAddCallBytes) {
  // Chip 1: local x (int) in a frame of 8 bytes at address 4 reads at frame offset 4; while
  // a call has pushed 2 argument bytes the same read uses 6.
  run([&] {
    s.prototype(TYP_VOID, "h", {{TYP_INT, "u"}, {TYP_INT, "v"}});
    s.function(TYP_VOID, "f", {}, [&] {
      s.var(TYP_INT, "w");
      s.var(TYP_INT, "x");
      s.var(TYP_LONG, "y");
      s.stmt([&] { s.load("x"); });
      s.stmt([&] { s.call("h", {s.ld("x"), s.ld("x")}); });
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  EXPECT_EQ(function("f")->attach_value(SLOT_FRAME), 8);
  EXPECT_EQ(local("f", "x")->attach_value(SLOT_ADDRESS), 4);
  const lines code = function_listing("f");
  // The second x is read at 6 because the first argument already lies on the stack; with 4 it
  // would read bytes of y. IncSP_8Bit 4 removes both arguments after the call.
  EXPECT_EQ(lines(code.begin() + 2, code.end() - 2),
            (lines{"LoadStRel16 4", "Drop 1", "LoadStRel16 4", "WriteSP2", "LoadStRel16 6",
                   "WriteSP2", "Call 1", "IncSP_8Bit 4"}));
}

TEST_F(access_test, IncrementsAndDecrements) {
  run([&] {
    s.var(TYP_LONG, "gl");
    s.function(TYP_VOID, "f", {}, [&] {
      s.var(TYP_INT, "x");
      s.var(TYP_CHAR, "c", {3});
      s.var(TYP_FLOAT, "r");
      s.stmt([&] { s.load("x", {}, LOAD_POST_INC); });
      // A decrement is an addition of -1 held in one byte, hence the operand 255. Pre and Pst in
      // the instruction name carry the prefix and postfix form.
      s.stmt([&] { s.load("x", {}, LOAD_PRE_DEC); });
      s.stmt([&] { s.load("gl", {}, LOAD_PRE_INC); });
      s.stmt([&] { s.load("c", {s.ld("x")}, LOAD_POST_DEC); });
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  // Frame: x (2), c (3), r (4): F = 9; x at offset 7, c at 4.
  const lines code = function_listing("f");
  EXPECT_EQ(
      lines(code.begin() + 2, code.end() - 2),
      (lines{"LoadAdrStRel 7", "AddAdr16SigPst 1", "Drop 1", "LoadAdrStRel 7", "AddAdr16SigPre 255",
             "Drop 1", "LoadAdrTopRel 4", "AddAdr32SigPre 1", "Drop 1", "LoadStRel16 7",
             "LoadImm8 4", "Add16Sig", "AddAdrStRel", "AddAdr8SigPst 255", "Drop 1"}));
}

TEST_F(access_test, IncrementErrors) {
  run([&] {
    s.var(TYP_INT, "t", {2}, {s.num(1)}, MOD_FLASH);
    s.function(TYP_VOID, "f", {}, [&] {
      s.var(TYP_FLOAT, "r");
      s.var(TYP_LONG, "n");
      s.stmt([&] { s.load("r", {}, LOAD_PRE_INC, 2, 3); });
      s.stmt([&] { s.load("t", {s.k(1)}, LOAD_POST_INC, 3, 3); });
      s.stmt([&] { s.load("n", {}, LOAD_ADDRESS, 4, 3); });
    });
  });
  EXPECT_EQ(messages(),
            (lines{
                "(3,3): Semantic Error - for ++/-- operators the type of  r must be integer",
                "(4,3): Semantic Error - change of flash variable t not allowed",
                "(5,3): Semantic Error - counter variable n must be of type integer",
            }));
}

TEST_F(access_test, ForCounterAddresses) {
  run([&] {
    s.var(TYP_INT, "g");
    s.function(TYP_VOID, "f", {{TYP_INT, "p"}}, [&] {
      s.var(TYP_INT, "x");
      s.stmt([&] { s.load("g", {}, LOAD_ADDRESS); });
      s.stmt([&] { s.load("x", {}, LOAD_ADDRESS); });
      s.stmt([&] { s.load("p", {}, LOAD_ADDRESS); });
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  // F = 2, R = 2, P = 2: p at 4; x at frame offset 0.
  const lines code = function_listing("f");
  EXPECT_EQ(lines(code.begin() + 2, code.end() - 2),
            (lines{"LoadAdrTopRel 2", "Drop 1", "LoadImm8 0", "AddAdrStRel", "Drop 1", "LoadImm8 4",
                   "AddAdrStRel", "Drop 1"}));
}

TEST_F(access_test, FlashDataIsPlacedAtTheFirstRead) {
  run([&] {
    s.var(TYP_INT, "t", {3}, {s.num(1), s.num(2), s.num(0x1234)}, MOD_FLASH);
    s.function(TYP_VOID, "f", {}, [&] {
      s.var(TYP_INT, "i");
      s.stmt([&] { s.load("t", {s.k(2)}); });
      s.stmt([&] { s.load("t", {s.ld("i")}); });
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  const int label = static_cast<int>(global("t")->attach_value(SLOT_ADDRESS));
  ASSERT_NE(label, 0);
  EXPECT_EQ(data_listing(),
            (lines{"StorageLabel " + std::to_string(label), "Block 6: 01 00 02 00 34 12"}));
  const lines code = function_listing("f");
  const std::string flash = "LoadFlash16 " + std::to_string(label);
  EXPECT_EQ(lines(code.begin() + 2, code.end() - 2),
            (lines{"LoadImm8 4", flash, "Drop 1", "LoadStRel16 0", "LoadImm8 2", "Mul16Unsig",
                   flash, "Drop 1"}));
}

TEST_F(access_test, WholeArraysFunctionNamesAndPointerParameters) {
  run([&] {
    s.var(TYP_INT, "a", {10});
    s.prototype(TYP_VOID, "h", {{TYP_INT, "v", MOD_PTR}});
    s.prototype(TYP_VOID, "k", {{TYP_LONG, "fp"}});
    s.function(TYP_VOID, "f", {{TYP_INT, "q", MOD_PTR}}, [&] {
      s.var(TYP_INT, "la", {2});
      // An array's name as an argument passes the address of its element 0 in 2 bytes, whereas q
      // already holds an address, so its value is read with LoadStRel16.
      s.stmt([&] { s.call("h", {s.ld("a")}); });
      s.stmt([&] { s.call("h", {s.ld("la")}); });
      s.stmt([&] { s.call("h", {s.ld("q")}); });
      // A function name in an argument list becomes its pointer, pushed as 4 bytes for the long
      // parameter. The 3 fits the order of declaration: h, k, f.
      s.stmt([&] { s.call("k", {s.ld("f")}); });
      s.stmt([&] { s.load("q", {s.k(3)}); });
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  // F = 4, R = 2, P = 2: q at 6.
  const lines code = function_listing("f");
  EXPECT_EQ(lines(code.begin() + 2, code.end() - 2),
            (lines{"LoadAdrTopRel 20", "WriteSP2",   "Call 1",   "IncSP_8Bit 2",  //
                   "LoadAdrStRel 0",   "WriteSP2",   "Call 1",   "IncSP_8Bit 2",  //
                   "LoadStRel16 6",    "WriteSP2",   "Call 1",   "IncSP_8Bit 2",  //
                   "LoadFuncPtr 3",    "WriteSP4",   "Call 2",   "IncSP_8Bit 4",  //
                   "LoadStRel16 6",    "LoadImm8 6", "Add16Sig", "LoadAdr16XT",  "Drop 1"}));
}

TEST_F(access_test, FunctionNameOutsideAnArgumentList) {
  run([&] { s.function(TYP_VOID, "f", {}, [&] { s.stmt([&] { s.load("f", {}, 0, 2, 4); }); }); });
  EXPECT_EQ(messages(), (lines{"(3,4): Semantic Error - no valid function call"}));
}

TEST_F(access_test, StaticLocalHidesTheGlobalAndClosedBlocksStayVisible) {
  run([&] {
    s.var(TYP_CHAR, "v");
    s.function(TYP_VOID, "f", {}, [&] {
      // The static long is stored among the globals: 1 byte for the char v plus 4 gives address 5.
      // LoadTopAdr32 5 therefore proves that the local v was found, not the global one.
      s.var(TYP_LONG, "v", {}, {}, MOD_STATIC);
      s.block([&] { s.var(TYP_INT, "inner"); });
      s.stmt([&] { s.load("v"); });
      s.stmt([&] { s.load("inner"); });
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  const lines code = function_listing("f");
  EXPECT_EQ(lines(code.begin() + 2, code.end() - 2),
            (lines{"LoadTopAdr32 5", "Drop 1", "LoadStRel16 0", "Drop 1"}));
}

TEST_F(access_test, SizeOf) {
  std::vector<valdesc> sizes;
  run([&] {
    s.var(TYP_INT, "a", {10});
    s.var(TYP_LONG, "l");
    s.prototype(TYP_FLOAT, "fn", {});
    // Outside functions (a global's dimension) the same constant as inside them.
    valdesc outside = cg.size_of(script::tok("l"));
    EXPECT_EQ(outside.type, VAL_LONG);
    EXPECT_EQ(outside.val, 4);
    s.function(TYP_VOID, "f", {{TYP_CHAR, "p"}}, [&] {
      // Sizes are collected just when emit is set; a second collection in another pass would break
      // the count of 5 below.
      if (!cg.emit) return;
      for (const char* n : {"a", "l", "fn", "p"}) sizes.push_back(cg.size_of(script::tok(n)));
      sizes.push_back(cg.size_of(script::tok("nope", 4, 9)));
    });
  });
  ASSERT_EQ(sizes.size(), 5u);
  // The size of an array is that of one element, 2, not 20; a function counts as its return type,
  // here float with 4.
  EXPECT_EQ(sizes[0].val, 2);
  EXPECT_EQ(sizes[1].val, 4);
  EXPECT_EQ(sizes[2].val, 4);
  EXPECT_EQ(sizes[3].val, 1);
  EXPECT_EQ(sizes[4].type, TYP_UNDEF);
  EXPECT_EQ(messages(), (lines{"(5,9): Semantic Error - variable nope not defined"}));
}

TEST_F(access_test, Pass1NeverReportsUnknownNames) {
  // With emit zero an unknown name is passed over silently; the error belongs to the emitting
  // pass, as IndexErrorsAtTheVariable shows.
  cg.emit = 0;
  s.function(TYP_VOID, "f", {}, [&] { s.stmt([&] { s.load("nope"); }); });
  EXPECT_EQ(cg.errors, 0);
  EXPECT_TRUE(h.out.empty());
}

}  // namespace
