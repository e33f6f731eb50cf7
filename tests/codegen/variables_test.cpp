// Variable declarations: kinds of variables, dimensions, initial data in both byte orders,
// the copies of initial data, and the declaration errors with their positions.

#include "decl_script.hpp"

namespace {

class declarations_test : public decl_fixture {
 protected:
  std::vector<uint8_t> init_bytes(symentry* e) {
    const auto* p = static_cast<const uint8_t*>(e->attach_block(SLOT_INIT_DATA));
    // A null block, meaning no initial data, gives an empty vector. The length comes from its own
    // slot because it may be shorter than the variable's size.
    return p ? std::vector<uint8_t>(p, p + e->attach_value(SLOT_INIT_LENGTH))
             : std::vector<uint8_t>{};
  }
};

// The values are functions rather than finished valdesc objects, because building one needs a
// script and the table is set up outside the fixture.
struct init_case {
  int chip;
  uint16_t type;
  std::vector<valdesc (*)(script&)> values;
  std::vector<uint8_t> bytes;
};

valdesc v_1234(script& s) {
  return s.num(0x1234);
}
valdesc v_12345678(script& s) {
  return s.num(0x12345678);
}
// 300 is 0x12C, so a byte element keeps just 0x2C.
valdesc v_300(script& s) {
  return s.num(300);
}
valdesc v_200(script& s) {
  return s.num(200);
}
valdesc v_minus1(script& s) {
  return s.num(-1);
}
valdesc v_2_7(script& s) {
  return s.flt("2.7");
}
// Conversion to int cuts toward zero: -2.7 becomes -2, stored as FE FF on chip 1, where rounding
// down would give -3.
valdesc v_m2_7(script& s) {
  return s.flt("-2.7");
}
valdesc v_3(script& s) {
  return s.num(3);
}

class init_data_test : public declarations_test, public ::testing::WithParamInterface<init_case> {};

TEST_P(init_data_test, ElementsInTheTargetByteOrder) {
  const init_case& c = GetParam();
  cg.chip = c.chip;
  // The bytes are stored by the declaration itself, so one direct call with emit zero is enough;
  // the chip must be set before it.
  cg.emit = 0;
  std::vector<valdesc> values;
  for (auto f : c.values) values.push_back(f(s));
  s.var(c.type, "a", {static_cast<long long>(values.size())}, values);
  ASSERT_EQ(cg.errors, 0) << h.out;
  EXPECT_EQ(init_bytes(global("a")), c.bytes);
}

// Chips 1 and 2 expect the low byte first and chip 4 the high byte first, floats included: 3.0 is
// 0x40400000 and starts with 00 or 40.
INSTANTIATE_TEST_SUITE_P(
    Cases, init_data_test,
    ::testing::Values(init_case{1, TYP_INT, {v_1234}, {0x34, 0x12}},
                      init_case{2, TYP_WORD, {v_1234}, {0x34, 0x12}},
                      init_case{4, TYP_INT, {v_1234}, {0x12, 0x34}},
                      init_case{1, TYP_LONG, {v_12345678}, {0x78, 0x56, 0x34, 0x12}},
                      init_case{4, TYP_DWORD, {v_12345678}, {0x12, 0x34, 0x56, 0x78}},
                      init_case{1, TYP_BYTE, {v_300, v_200}, {0x2C, 0xC8}},
                      init_case{4, TYP_CHAR, {v_200, v_minus1}, {0xC8, 0xFF}},
                      init_case{1, TYP_INT, {v_2_7, v_m2_7}, {0x02, 0x00, 0xFE, 0xFF}},
                      init_case{1, TYP_FLOAT, {v_3}, {0x00, 0x00, 0x40, 0x40}},
                      init_case{4, TYP_FLOAT, {v_3}, {0x40, 0x40, 0x00, 0x00}}));

TEST_F(declarations_test, PartialInitialisationAndTheCopies) {
  run([&] {
    // Two values for three ints store 4 bytes, not 6; the size of the variable stays 6.
    s.var(TYP_INT, "g", {3}, {s.num(1), s.num(2)});
    s.function(TYP_VOID, "f", {}, [&] {
      s.var(TYP_CHAR, "pad");
      s.var(TYP_INT, "l", {2, 3}, {s.num(1), s.num(2), s.num(3), s.num(4), s.num(5), s.num(6)});
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  EXPECT_EQ(global("g")->size, 6);
  EXPECT_EQ(global("g")->attach_value(SLOT_INIT_LENGTH), 4);
  EXPECT_EQ(init_bytes(global("g")), (std::vector<uint8_t>{1, 0, 2, 0}));
  EXPECT_EQ(local("f", "l")->size, 12);
  EXPECT_TRUE(local("f", "l")->flags & MOD_ARRAY);
  // The global's copy is start-up code: LoadAdrTopRel 6 and StorageCopy (8 bytes).
  const int gl = 1 + 1;  // labels: f's code label 1, then the data blocks in order
  EXPECT_EQ(h.listing(cg.initdata),
            (lines{"LoadAdrTopRel 6", "StorageCopy " + std::to_string(gl)}));
  EXPECT_EQ(cg.initdata.length(), 8);
  // The local's copy stands at its declaration: F = 13, l at address 13 (offset 0).
  EXPECT_EQ(function_listing("f"),
            (lines{"Label 1", "DecSP 13", "LoadImm8 0", "AddAdrStRel",
                   "StorageCopy " + std::to_string(gl + 1), "IncSP_8Bit 13", "Ret"}));
  EXPECT_EQ(data_listing(), (lines{"StorageLabel 2", "Block 4: 01 00 02 00", "StorageLabel 3",
                                   "Block 12: 01 00 02 00 03 00 04 00 05 00 06 00"}));
}

TEST_F(declarations_test, StaticLocalsAndHidingRules) {
  run([&] {
    s.var(TYP_INT, "g");
    s.function(TYP_VOID, "f", {{TYP_INT, "p"}}, [&] {
      // Static locals are entered in the global table under the function's name and a $, so f and
      // h may each have a c. The global total of 6 is 2 for g plus 2 for each c; the local g is
      // part of the frame and adds nothing.
      s.var(TYP_INT, "c", {}, {}, MOD_STATIC);
      s.var(TYP_INT, "g");  // a local may hide a global
    });
    s.function(TYP_VOID, "h", {}, [&] { s.var(TYP_INT, "c", {}, {}, MOD_STATIC); });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  EXPECT_NE(global("f$c"), nullptr);
  EXPECT_NE(global("h$c"), nullptr);
  EXPECT_EQ(cg.global_size, 6);
  EXPECT_TRUE(global("f$c")->flags & MOD_GLOBALVAR);
  EXPECT_TRUE(global("f$c")->flags & MOD_STATIC);
  EXPECT_TRUE(local("f", "g")->flags & MOD_LOCALVAR);
}

TEST_F(declarations_test, DeclarationErrorsAtTheNameToken) {
  cg.options = OPT_WARN_FLOAT_INIT;
  run([&] {
    s.prototype(TYP_VOID, "fn", {});
    s.var(TYP_INT, "fn", {}, {}, 0, 1, 4);    // IDS_245
    s.var(TYP_VARPTR, "p", {}, {}, 0, 2, 4);  // IDS_413
    s.var(TYP_INT, "x", {}, {}, 0, 3, 4);
    s.var(TYP_INT, "x", {}, {}, 0, 4, 4);  // IDS_235
    s.var(TYP_INT, "d", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {}, 0, 5,
          4);                                                           // IDS_252
    s.var(TYP_INT, "e", {70000}, {}, 0, 6, 4);                          // IDS_254
    s.var(TYP_INT, "s", {}, {s.num(1)}, 0, 7, 4);                       // IDS_422
    s.var(TYP_INT, "t", {2}, {s.num(1), s.num(2), s.num(3)}, 0, 8, 4);  // IDS_423
    s.var(TYP_INT, "u", {2}, {s.str("x")}, 0, 9, 4);                    // IDS_426
    s.var(TYP_INT, "w", {2}, {s.flt("2.5")}, 0, 10, 4);                 // IDS_427 (warning)
    s.var(TYP_INT, "fl", {3}, {}, MOD_FLASH, 11, 4);                    // IDS_428
    s.function(TYP_VOID, "f", {{TYP_INT, "a"}}, [&] {
      s.var(TYP_INT, "a", {}, {}, 0, 12, 4);  // a parameter's name
      // Blocks open no scope of their own for names: this first b is accepted, and the second, in
      // a sibling block, is reported as a duplicate.
      s.block([&] { s.var(TYP_INT, "b", {}, {}, 0, 13, 4); });
      s.block(
          [&] { s.var(TYP_INT, "b", {}, {}, 0, 14, 4); });  // another block of the same function
    });
  });
  EXPECT_EQ(messages(),
            (lines{
                "(2,4): Semantic Error - variable name fn already defined as function",
                "(3,4): Semantic Error - Type pointer only allowed in function declaration",
                "(5,4): Semantic Error - variable x already defined",
                "(6,4): Semantic Error - maximal 16 indixes allowed for array variable d",
                "(7,4): Semantic Error - index 1 of variable e is greater than 65535",
                "(8,4): Semantic Error - only arrays can be initialized",
                "(9,4): Semantic Error - too much initializers for array t",
                "(10,4): Semantic Error - string initilization entries not supported at the moment",
                "(11,4): Warning - arithmetic precision loss at initialization",
                "(12,4): Semantic Error - flash attribute only at initialization",
                "(13,4): Semantic Error - variable a already defined",
                "(15,4): Semantic Error - variable b already defined",
            }));
  // Too many initializers also undo the array, leaving size 0 and no MOD_ARRAY. In contrast, d was
  // given 17 dimensions and keeps 16.
  EXPECT_EQ(global("t")->size, 0);
  EXPECT_FALSE(global("t")->flags & MOD_ARRAY);
  EXPECT_EQ(global("d")->ndims, 16);
}

TEST_F(declarations_test, DimensionThatIsNoConstant) {
  cg.emit = 0;
  // The calls are made directly in the order a declarator needs: reset, type, name, dimension,
  // end. A value of TYP_INT counts as known only at run time, whereas a constant carries a type
  // such as VAL_LONG.
  cg.reset_decl(0);
  cg.set_type(TYP_INT);
  cg.declare_var(script::tok("a", 2, 3));
  valdesc runtime;
  runtime.type = TYP_INT;
  cg.add_dimension(script::tok("a", 2, 3), runtime);
  cg.end_declarator(script::tok("a", 2, 3));
  EXPECT_EQ(
      messages(),
      (lines{"(3,3): Semantic Error - index 1 of variable a is no constant integer expression"}));
}

TEST_F(declarations_test, FlashArrayAddsToNoTotalAndGetsNoCopy) {
  run([&] {
    s.var(TYP_INT, "t", {3}, {s.num(1), s.num(2), s.num(3)}, MOD_FLASH);
    s.function(TYP_VOID, "f", {}, [&] { s.var(TYP_INT, "lt", {2}, {s.num(7)}, MOD_FLASH); });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  EXPECT_EQ(cg.global_size, 0);
  EXPECT_EQ(function("f")->attach_value(SLOT_FRAME), 0);
  EXPECT_EQ(cg.initdata.length(), 0);
  EXPECT_EQ(cg.data.length(), 0);  // placed only when read
  // A frame of 0 bytes leaves out DecSP and IncSP, so just the label and Ret remain.
  EXPECT_EQ(function_listing("f"), (lines{"Label 1", "Ret"}));
}

}  // namespace
