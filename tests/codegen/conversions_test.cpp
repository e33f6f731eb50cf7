// Constant typing and loading, conversion ranks, constant value conversion and the
// run-time conversion matrix.

#include <gtest/gtest.h>

#include <limits>

#include "codegen_fixture.hpp"

namespace {

class conversions : public codegen_fixture {};

// The value is a signed 32-bit field for both integer kinds, so a VAL_DWORD constant of 4294967295
// is written as -1.
valdesc constant(uint16_t kind, int32_t value, uint32_t flags = 0) {
  valdesc v;
  v.type = kind;
  v.val = value;
  v.flags = flags;
  return v;
}

valdesc float_constant(float f) {
  valdesc v;
  v.type = VAL_FLOAT;
  v.set_fval(f);
  return v;
}

TEST_F(conversions, smallest_type_of_a_constant) {
  struct row {
    valdesc v;
    int type;
  };
  // Without flags the value picks the type. A signed constant is char from 0 to 127 but int from
  // -1 downwards, so -1 is not a char. MOD_CONST keeps the full width: 5 stays long or dword. An
  // overflow is returned as its own kind, and strings and run-time types give 0.
  const row rows[] = {
      {constant(VAL_LONG, 0), TYP_CHAR},
      {constant(VAL_LONG, 127), TYP_CHAR},
      {constant(VAL_LONG, 128), TYP_INT},
      {constant(VAL_LONG, 32767), TYP_INT},
      // 32768 to 65535 are typed unsigned so that widening keeps their value.
      {constant(VAL_LONG, 32768), TYP_WORD},
      {constant(VAL_LONG, 40000), TYP_WORD},
      {constant(VAL_LONG, 65535), TYP_WORD},
      {constant(VAL_LONG, 65536), TYP_LONG},
      {constant(VAL_LONG, -1), TYP_INT},
      {constant(VAL_LONG, -32768), TYP_INT},
      {constant(VAL_LONG, -32769), TYP_LONG},
      {constant(VAL_LONG, 5, MOD_CONST), TYP_LONG},
      {constant(VAL_DWORD, 255), TYP_BYTE},
      {constant(VAL_DWORD, 256), TYP_WORD},
      {constant(VAL_DWORD, 65535), TYP_WORD},
      {constant(VAL_DWORD, 65536), TYP_DWORD},
      {constant(VAL_DWORD, -1), TYP_DWORD},
      {constant(VAL_DWORD, 5, MOD_CONST), TYP_DWORD},
      {float_constant(1.0f), TYP_FLOAT},
      {constant(VAL_OVERFLOW, 0), VAL_OVERFLOW},
      {constant(VAL_STR, 0), 0},
      {constant(TYP_INT, 0), 0},
  };
  for (const row& r : rows)
    EXPECT_EQ(codegen::const_type(&r.v), r.type) << r.v.type << "/" << r.v.val;
}

TEST_F(conversions, constants_load_with_the_narrowest_instruction) {
  struct row {
    valdesc v;
    const char* code;
    uint16_t type;
  };
  // Operands are listed unsigned: -1 is typed int and shows as 65535, and -32769 needs 32 bits and
  // shows as 4294967296 - 32769 = 4294934527. A float is loaded as its bit pattern, so 1.0f
  // (0x3F800000) shows as 1065353216.
  const row rows[] = {
      {constant(VAL_LONG, 127), "LoadImm8 127", TYP_CHAR},
      {constant(VAL_DWORD, 128), "LoadImm8 128", TYP_BYTE},
      {constant(VAL_LONG, -1), "LoadImm16 65535", TYP_INT},
      {constant(VAL_LONG, -32769), "LoadImm32 4294934527", TYP_LONG},
      {constant(VAL_LONG, 40000), "LoadImm16 40000", TYP_WORD},
      {constant(VAL_LONG, 5, MOD_CONST), "LoadImm32 5", TYP_LONG},
      {constant(VAL_DWORD, 5, MOD_CONST | MOD_UNSIGNED), "LoadImm32 5", TYP_DWORD},
      {constant(VAL_DWORD, 300), "LoadImm16 300", TYP_WORD},
      {float_constant(1.0f), "LoadImm32 1065353216", TYP_FLOAT},
  };
  for (const row& r : rows) {
    h.clear_code();
    h.begin_emitting();
    // load_const replaces the constant kind with the type it loaded, so it works on a copy of the
    // const row.
    valdesc v = r.v;
    cg.load_const(&v);
    EXPECT_EQ(h.listing(), (lines{r.code})) << r.code;
    EXPECT_EQ(v.type, r.type) << r.code;
    // A load pushes one value, whatever its width.
    EXPECT_EQ(cg.stack_depth, 1);
  }
}

TEST_F(conversions, constants_load_as_a_wider_or_other_type) {
  struct row {
    valdesc v;
    uint16_t as;
    const char* code;
  };
  // The value is converted first and loaded afterwards. 2.9f becomes 2 and -2.9f becomes -2,
  // listed as 65534; 3 as a float is 0x40400000, or 1077936128; 0x12345 as a char keeps the low
  // byte 0x45, or 69. The word 200 still takes the 8-bit load, so the requested type does not by
  // itself fix the instruction width.
  const row rows[] = {
      {constant(VAL_DWORD, 200), TYP_WORD, "LoadImm8 200"},
      {constant(VAL_DWORD, 300), TYP_WORD, "LoadImm16 300"},
      {float_constant(2.9f), TYP_INT, "LoadImm16 2"},
      {float_constant(-2.9f), TYP_INT, "LoadImm16 65534"},
      {constant(VAL_LONG, 3), TYP_FLOAT, "LoadImm32 1077936128"},
      {constant(VAL_DWORD, 0x12345), TYP_CHAR, "LoadImm8 69"},
      {constant(VAL_LONG, -1), TYP_DWORD, "LoadImm32 4294967295"},
  };
  for (const row& r : rows) {
    h.clear_code();
    h.begin_emitting();
    valdesc v = r.v;
    cg.load_const_as(&v, r.as);
    EXPECT_EQ(h.listing(), (lines{r.code})) << r.code;
    EXPECT_EQ(v.type, r.as);
  }
}

// Emission is off because begin_emitting is not called. The constant then keeps its kind, and even
// an overflowing one causes no message, so load_const does not report it in a pass that only
// recognises the source.
TEST_F(conversions, nothing_is_loaded_while_not_emitting) {
  valdesc v = constant(VAL_LONG, 5);
  cg.load_const(&v);
  EXPECT_EQ(v.type, VAL_LONG);
  valdesc overflow = constant(VAL_OVERFLOW, 0);
  cg.load_const(&overflow);
  EXPECT_EQ(h.out, "");
  EXPECT_EQ(cg.code.length(), 0);
}

// Callers such as script::call hand every argument to load_const without looking at its kind, so
// strings and values already typed at run time must come through untouched.
TEST_F(conversions, other_values_pass_load_const_unchanged) {
  h.begin_emitting();
  valdesc s = constant(VAL_STR, 0);
  valdesc r = constant(TYP_INT, 0);
  cg.load_const(&s);
  cg.load_const(&r);
  EXPECT_EQ(s.type, VAL_STR);
  EXPECT_EQ(r.type, TYP_INT);
  EXPECT_EQ(cg.code.length(), 0);
}

TEST_F(conversions, an_overflowing_constant_is_reported_and_not_loaded) {
  h.begin_emitting();
  // The name is given with its quotes, as in a source token; the message below shows it without
  // them.
  cg.set_source_name("\"/p/m.tc\"");
  // The number as written, not its low 32 bits (5).
  valdesc v = cg.getval(VAL_DEC, "4294967301", antlr::RefToken());
  ASSERT_EQ(v.type, VAL_OVERFLOW);
  v.line = 2;
  v.column = 9;
  cg.load_const(&v);
  EXPECT_EQ(h.output_lines(),
            (lines{"/p/m.tc(3,9): Semantic Error - value 4294967301 does not fit in any type: at "
                   "most 4294967295 is allowed"}));
  EXPECT_EQ(v.type, VAL_OVERFLOW);
  EXPECT_EQ(cg.code.length(), 0);
  EXPECT_EQ(cg.errors, 1);
}

TEST_F(conversions, a_wide_folded_sixteen_bit_value_survives_widening) {
  // long x = 70000 - 30000: the folded 40000 is loaded in 16 bits and widened to long.
  h.begin_emitting();
  // 40000 is typed word, so the widening is the zero-extending ConvertOp 10. Typed as int it would
  // be sign-extended by ConvertOp 12 and end up as 40000 - 65536 = -25536.
  valdesc v = constant(VAL_LONG, 40000);
  cg.load_const(&v);
  cg.gen_convert(v.type, TYP_LONG, 0);
  EXPECT_EQ(h.listing(), (lines{"LoadImm16 40000", "ConvertOp 10"}));  // zero-extended
}

TEST_F(conversions, gen_load_word) {
  h.begin_emitting();
  // 255 is the last value for the 8-bit form. A negative value takes the 16-bit form with its low
  // 16 bits, so -1 is loaded as 65535.
  cg.gen_load_word(255);
  cg.gen_load_word(256);
  cg.gen_load_word(-1);
  EXPECT_EQ(h.listing(), (lines{"LoadImm8 255", "LoadImm16 256", "LoadImm16 65535"}));
}

TEST_F(conversions, ranks_and_wider_type) {
  // At equal width the signed type outranks the unsigned one, in either argument order, and float
  // outranks long. Constant kinds are ranked alongside the run-time types; a type such as
  // TYP_VARPTR that takes no part in arithmetic ranks 0.
  EXPECT_EQ(codegen::wider_type(TYP_WORD, TYP_INT), TYP_INT);
  EXPECT_EQ(codegen::wider_type(TYP_INT, TYP_WORD), TYP_INT);
  EXPECT_EQ(codegen::wider_type(TYP_DWORD, TYP_LONG), TYP_LONG);
  EXPECT_EQ(codegen::wider_type(TYP_BYTE, TYP_CHAR), TYP_CHAR);
  EXPECT_EQ(codegen::wider_type(TYP_LONG, TYP_FLOAT), TYP_FLOAT);
  EXPECT_EQ(codegen::wider_type(TYP_STRUCT, TYP_UNDEF), TYP_STRUCT);
  EXPECT_EQ(codegen::wider_type(VAL_LONG, VAL_DWORD), VAL_LONG);
  EXPECT_EQ(codegen::type_rank(VAL_FLOAT), 7);
  EXPECT_EQ(codegen::type_rank(TYP_VARPTR), 0);
  EXPECT_TRUE(codegen::is_unsigned(VAL_DWORD));
  EXPECT_TRUE(codegen::is_unsigned(TYP_BYTE));
  EXPECT_FALSE(codegen::is_unsigned(TYP_CHAR));
  EXPECT_FALSE(codegen::is_unsigned(VAL_LONG));
}

TEST_F(conversions, constant_values_between_kinds) {
  valdesc a = constant(VAL_LONG, -2);
  // convert_const rewrites the value bits in place but not the kind, so a caller that goes on
  // using the constant has to keep track of the new kind itself.
  codegen::convert_const(&a, VAL_LONG, VAL_FLOAT);
  EXPECT_FLOAT_EQ(a.fval(), -2.0f);
  EXPECT_EQ(a.type, VAL_LONG);  // the kind field is left alone

  valdesc b = constant(VAL_DWORD, -1);
  codegen::convert_const(&b, VAL_DWORD, VAL_FLOAT);
  // 4294967295 has more significant bits than a float can hold, so it rounds up to 4294967296.
  EXPECT_FLOAT_EQ(b.fval(), 4294967296.0f);

  valdesc c = float_constant(-7.9f);
  codegen::convert_const(&c, VAL_FLOAT, VAL_LONG);
  // Conversion to an integer truncates towards zero; rounding down would give -8.
  EXPECT_EQ(c.val, -7);

  valdesc d = float_constant(5e9f);  // beyond 32 bits: the low 32 bits of the 64-bit value
  codegen::convert_const(&d, VAL_FLOAT, VAL_DWORD);
  // 5000000000 - 4294967296 leaves 705032704.
  EXPECT_EQ(d.uval(), static_cast<uint32_t>(5000000000ull & 0xFFFFFFFFu));

  // A plain C++ cast of these values to an integer type is undefined behaviour. No particular
  // result is expected here; the loop checks that the conversion returns.
  for (float huge : {1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::quiet_NaN()}) {
    valdesc e = float_constant(huge);  // outside every integer: defined, never a trap
    codegen::convert_const(&e, VAL_FLOAT, VAL_LONG);
    SUCCEED();
  }

  valdesc l = constant(VAL_LONG, -1);
  codegen::convert_const(&l, VAL_LONG, VAL_DWORD);
  // Between the two integer kinds the 32 bits stay the same and are just read differently.
  EXPECT_EQ(l.uval(), 0xFFFFFFFFu);
}

TEST_F(conversions, balance_takes_the_higher_rank) {
  valdesc l = constant(VAL_LONG, 3), d = constant(VAL_DWORD, 4);
  EXPECT_EQ(codegen::balance_consts(&l, &d), VAL_LONG);
  valdesc f = float_constant(0.5f), i = constant(VAL_LONG, 2);
  EXPECT_EQ(codegen::balance_consts(&i, &f), VAL_FLOAT);
  // The lower-ranked operand is converted in place, yet its kind still says VAL_LONG. The returned
  // kind is therefore the one to use for both operands afterwards.
  EXPECT_FLOAT_EQ(i.fval(), 2.0f);
  EXPECT_EQ(i.type, VAL_LONG);
}

TEST_F(conversions, runtime_conversion_matrix) {
  struct row {
    uint16_t from, to;
    int entry;
    int result;
    const char* code;
  };
  // The result is 0 for no code, 1 for ConvertOp and 2 for ConvGLX. ConvertOp numbers come in
  // pairs, the even one for the top stack entry and the odd one for the entry below: int to long
  // is 12 at entry 0 and 13 at entry 1. ConvGLX numbers depend on the types alone. Types of the
  // same stack width, such as word and int or long and dword, need no code, and neither do pairs
  // with a constant kind, a string or a pointer.
  const row rows[] = {
      {TYP_INT, TYP_INT, 0, 0, nullptr},
      {TYP_CHAR, TYP_LONG, 0, 1, "ConvertOp 12"},
      {TYP_INT, TYP_LONG, 1, 1, "ConvertOp 13"},
      {TYP_BYTE, TYP_LONG, 0, 1, "ConvertOp 10"},
      {TYP_WORD, TYP_LONG, 1, 1, "ConvertOp 11"},
      // A signed value is sign-extended to dword as to long, an unsigned one zero-extended.
      {TYP_CHAR, TYP_DWORD, 0, 1, "ConvertOp 12"},
      {TYP_INT, TYP_DWORD, 1, 1, "ConvertOp 13"},
      {TYP_BYTE, TYP_DWORD, 0, 1, "ConvertOp 8"},
      {TYP_WORD, TYP_DWORD, 1, 1, "ConvertOp 9"},
      {TYP_INT, TYP_FLOAT, 0, 1, "ConvertOp 2"},
      {TYP_BYTE, TYP_FLOAT, 0, 1, "ConvertOp 0"},
      {TYP_LONG, TYP_FLOAT, 0, 1, "ConvertOp 6"},
      {TYP_DWORD, TYP_FLOAT, 1, 1, "ConvertOp 5"},
      {TYP_INT, TYP_LONG, 2, 1, "ConvertOp 12"},  // entries above 1 count as the top
      {TYP_FLOAT, TYP_CHAR, 0, 2, "ConvGLX 0"},
      {TYP_FLOAT, TYP_INT, 1, 2, "ConvGLX 0"},
      {TYP_FLOAT, TYP_BYTE, 0, 2, "ConvGLX 1"},
      {TYP_FLOAT, TYP_WORD, 0, 2, "ConvGLX 1"},
      {TYP_FLOAT, TYP_LONG, 0, 2, "ConvGLX 2"},
      {TYP_FLOAT, TYP_DWORD, 0, 2, "ConvGLX 3"},
      {TYP_LONG, TYP_INT, 0, 2, "ConvGLX 4"},
      {TYP_LONG, TYP_BYTE, 0, 2, "ConvGLX 5"},
      {TYP_DWORD, TYP_CHAR, 0, 2, "ConvGLX 6"},
      {TYP_DWORD, TYP_WORD, 1, 2, "ConvGLX 7"},
      {TYP_CHAR, TYP_WORD, 0, 0, nullptr},
      {TYP_WORD, TYP_INT, 0, 0, nullptr},
      {TYP_LONG, TYP_DWORD, 0, 0, nullptr},
      {TYP_DWORD, TYP_LONG, 0, 0, nullptr},
      {TYP_INT, TYP_VARPTR, 0, 0, nullptr},
      {TYP_STR, TYP_LONG, 0, 0, nullptr},
      {VAL_LONG, TYP_LONG, 0, 0, nullptr},
      {TYP_UNDEF, TYP_FLOAT, 0, 0, nullptr},
  };
  for (const row& r : rows) {
    h.clear_code();
    h.begin_emitting();
    EXPECT_EQ(cg.gen_convert(r.from, r.to, r.entry), r.result) << r.from << "->" << r.to;
    // A null code stands for an empty listing, so these rows also prove that nothing was written.
    EXPECT_EQ(h.listing(), r.code ? lines{r.code} : lines{}) << r.from << "->" << r.to;
    // A conversion changes a value where it lies and leaves the stack count alone.
    EXPECT_EQ(cg.stack_depth, 0);
  }
}

}  // namespace
