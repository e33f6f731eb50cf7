// Operators of both dialects: folding of constants, code for run-time operands, pointer
// arithmetic, unary operators and the operator messages in both languages.

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <limits>
#include <vector>
#include <string>

#include "catalogue.hpp"
#include "codegen_fixture.hpp"
#include "operator_tokens.hpp"
#include "token_factory.hpp"

namespace {

using namespace tc_tokens;
using namespace tbas_tokens;

// Builds operand descriptions by hand and runs them through the binary and unary operator
// functions of both dialects, then checks the folded value, the emitted instructions or the
// message. Two constants fold to a new constant without code. An operand with a run-time type
// counts as already on the stack, and code for it appears only after begin_emitting(); before that
// the generator is in its first pass. Tests share one generator from the fixture, so loops clear
// code or output between rows while cg.errors keeps counting.
valdesc lit(uint16_t kind, int32_t value, uint32_t flags = 0) {
  valdesc v;
  v.type = kind;
  v.val = value;
  v.flags = flags;
  return v;
}
// The float's bits share the place of the integer value, so set_fval is needed and not an
// assignment to val. 5.0 is held as 0x40A00000, which shows up below as "LoadImm32 1084227584".
valdesc flt(float f) {
  valdesc v;
  v.type = VAL_FLOAT;
  v.set_fval(f);
  return v;
}
// Describes a value the program computes at run time. It emits nothing, so a test that checks the
// stack must set stack_depth itself.
valdesc runtime(uint16_t type, uint32_t flags = 0) {
  valdesc v;
  v.type = type;
  v.flags = flags;
  return v;
}
// The text includes its quotes, as in the strings that getval returns.
valdesc str_const(codegen& cg) {
  valdesc v;
  v.type = VAL_STR;
  v.str = cg.keep_text("\"s\"");
  return v;
}

class operators : public codegen_fixture {
 protected:
  operators() { cg.set_source_name("\"/p/m.tc\""); }

  // Takes the operands by value because binop_c works through pointers. The tables reuse their
  // rows, so a change to an operand must not reach the row.
  valdesc binop(valdesc l, int op, valdesc r) {
    return cg.binop_c(&l, &r, make_token(op, "", 4, 8));
  }
  valdesc binop_b(valdesc l, int op, valdesc r) {
    return cg.binop_basic(&l, &r, make_token(op, "", 4, 8));
  }
};

// A row of the folding tables. value holds the 32 bits of the result, so negative results are
// written as casts and compared with uval().
struct fold_case {
  const char* what;
  valdesc left;
  int op;
  valdesc right;
  uint16_t type;
  uint32_t value;
  uint32_t flags = 0;  // MOD_UNSIGNED: the result is an unsigned int (a word)
};

// Folding must never trap the compiler. Division and remainder by zero give 0 without a message,
// and INT_MIN / -1 wraps to 0x80000000. Signed division cuts toward zero, so -7 / 2 is -3 and -7 %
// 2 is -1. Only the low five bits of a shift count are used: 1 << 33 shifts by 1 and gives 2, and
// 1 << -1 shifts by 31.
TEST_F(operators, tarnc_folding) {
  // The flags decide how a dword constant behaves. In -5 < 3U the left side turns into the 16-bit
  // value 65531, so the result is 0; in -5L < 3U a long holds both values and the result is 1.
  // 40000 marked as decimal is a signed long, but the same value written as 0x9C40 is an unsigned
  // int. A dword constant without flags that fits an int, such as 200 or 3, counts as signed.
  const fold_case cases[] = {
      {"3 != 4", lit(VAL_LONG, 3), NOT_EQUALS, lit(VAL_LONG, 4), VAL_LONG, 1},
      {"3 != 3", lit(VAL_LONG, 3), NOT_EQUALS, lit(VAL_LONG, 3), VAL_LONG, 0},
      {"1.0 < 2.0", flt(1.0f), LESS, flt(2.0f), VAL_LONG, 1},
      {"2.0 <= 2.0", flt(2.0f), LESSEQ, flt(2.0f), VAL_LONG, 1},
      {"1.0 == 2.0", flt(1.0f), EQUALS, flt(2.0f), VAL_LONG, 0},
      {"7 / 0", lit(VAL_LONG, 7), DIV, lit(VAL_LONG, 0), VAL_LONG, 0},
      {"-7 / 2", lit(VAL_LONG, -7), DIV, lit(VAL_LONG, 2), VAL_LONG, static_cast<uint32_t>(-3)},
      {"-7 % 2", lit(VAL_LONG, -7), MOD, lit(VAL_LONG, 2), VAL_LONG, static_cast<uint32_t>(-1)},
      {"7 % 0", lit(VAL_LONG, 7), MOD, lit(VAL_LONG, 0), VAL_LONG, 0},
      {"7u % 0u", lit(VAL_DWORD, 7, MOD_UNSIGNED), MOD, lit(VAL_DWORD, 0, MOD_UNSIGNED), VAL_DWORD,
       0, MOD_UNSIGNED},
      {"7u / 0u", lit(VAL_DWORD, 7, MOD_UNSIGNED), DIV, lit(VAL_DWORD, 0, MOD_UNSIGNED), VAL_DWORD,
       0, MOD_UNSIGNED},
      {"7UL / 0UL", lit(VAL_DWORD, 7, MOD_UNSIGNED | MOD_CONST), DIV,
       lit(VAL_DWORD, 0, MOD_UNSIGNED | MOD_CONST), VAL_DWORD, 0},
      {"INT_MIN / -1", lit(VAL_LONG, INT32_MIN), DIV, lit(VAL_LONG, -1), VAL_LONG, 0x80000000u},
      {"INT_MIN % -1", lit(VAL_LONG, INT32_MIN), MOD, lit(VAL_LONG, -1), VAL_LONG, 0},
      {"INT_MAX + 1", lit(VAL_LONG, INT32_MAX), PLUS, lit(VAL_LONG, 1), VAL_LONG, 0x80000000u},
      {"INT_MIN - 1", lit(VAL_LONG, INT32_MIN), MINUS, lit(VAL_LONG, 1), VAL_LONG, 0x7FFFFFFFu},
      {"65536 * 65536", lit(VAL_LONG, 65536), MULT, lit(VAL_LONG, 65536), VAL_LONG, 0},
      {"200 + 100", lit(VAL_DWORD, 200), PLUS, lit(VAL_LONG, 100), VAL_LONG, 300},
      {"70000 - 30000", lit(VAL_LONG, 70000), MINUS, lit(VAL_LONG, 30000), VAL_LONG, 40000},
      // As C computes with a 16-bit int: 0xFFFFFFFF is an unsigned long, so the comparison and
      // the shift are unsigned; an unsigned int wraps in 16 bits.
      {"0xFFFFFFFF > 1", lit(VAL_DWORD, -1), GREAT, lit(VAL_LONG, 1), VAL_LONG, 1},
      {"0xFFFFFFFF > 0x1", lit(VAL_DWORD, -1), GREAT, lit(VAL_DWORD, 1), VAL_LONG, 1},
      {"1 << 33", lit(VAL_LONG, 1), SHL, lit(VAL_LONG, 33), VAL_LONG, 2},
      {"-1 << 31", lit(VAL_LONG, -1), SHL, lit(VAL_LONG, 31), VAL_LONG, 0x80000000u},
      {"-8 >> 1", lit(VAL_LONG, -8), SHR, lit(VAL_LONG, 1), VAL_LONG, static_cast<uint32_t>(-4)},
      {"1 << -1", lit(VAL_LONG, 1), SHL, lit(VAL_LONG, -1), VAL_LONG, 0x80000000u},
      {"0xFFFFFFF0 >> 0x4", lit(VAL_DWORD, static_cast<int32_t>(0xFFFFFFF0u)), SHR,
       lit(VAL_DWORD, 4), VAL_DWORD, 0x0FFFFFFFu},
      {"0xFFFFFFF0 >> 4", lit(VAL_DWORD, static_cast<int32_t>(0xFFFFFFF0u)), SHR, lit(VAL_LONG, 4),
       VAL_DWORD, 0x0FFFFFFFu},
      {"0U - 1", lit(VAL_DWORD, 0, MOD_UNSIGNED), MINUS, lit(VAL_LONG, 1), VAL_DWORD, 0xFFFF,
       MOD_UNSIGNED},
      {"65535U + 1U", lit(VAL_DWORD, 0xFFFF, MOD_UNSIGNED), PLUS, lit(VAL_DWORD, 1, MOD_UNSIGNED),
       VAL_DWORD, 0, MOD_UNSIGNED},
      {"-5 < 3U", lit(VAL_LONG, -5), LESS, lit(VAL_DWORD, 3, MOD_UNSIGNED), VAL_LONG, 0},
      {"-5 < 3UL", lit(VAL_LONG, -5), LESS, lit(VAL_DWORD, 3, MOD_UNSIGNED | MOD_CONST), VAL_LONG,
       0},
      {"-5 < 40000", lit(VAL_LONG, -5), LESS, lit(VAL_DWORD, 40000, MOD_DECIMAL), VAL_LONG, 1},
      {"-5 < 0x9C40", lit(VAL_LONG, -5), LESS, lit(VAL_DWORD, 40000), VAL_LONG, 0},
      {"-5L < 3U", lit(VAL_LONG, -5, MOD_CONST), LESS, lit(VAL_DWORD, 3, MOD_UNSIGNED), VAL_LONG,
       1},
      {"6 & 3", lit(VAL_LONG, 6), AND, lit(VAL_LONG, 3), VAL_LONG, 2},
      {"6 | 3", lit(VAL_LONG, 6), OR, lit(VAL_LONG, 3), VAL_LONG, 7},
      {"6 ^ 3", lit(VAL_LONG, 6), XOR, lit(VAL_LONG, 3), VAL_LONG, 5},
      {"7 && 0", lit(VAL_LONG, 7), ANDL, lit(VAL_LONG, 0), VAL_LONG, 0},
      {"7 && 2", lit(VAL_LONG, 7), ANDL, lit(VAL_LONG, 2), VAL_LONG, 1},
      {"0 || 2u", lit(VAL_LONG, 0), ORL, lit(VAL_DWORD, 2), VAL_LONG, 1},
      {"5L + 1", lit(VAL_LONG, 5, MOD_CONST), PLUS, lit(VAL_LONG, 1), VAL_LONG, 6},
      {"-5 < 3u", lit(VAL_LONG, -5), LESS, lit(VAL_DWORD, 3), VAL_LONG, 1},
  };
  for (const fold_case& c : cases) {
    for (int emit = 0; emit <= 1; ++emit) {  // constants fold in both passes
      cg.emit = emit;
      const valdesc v = binop(c.left, c.op, c.right);
      EXPECT_EQ(v.type, c.type) << c.what;
      EXPECT_EQ(v.uval(), c.value) << c.what;
      // In a result MOD_UNSIGNED means a 16-bit unsigned int, so 7UL / 0UL comes back without it.
      // The long suffix is not carried over either: 5L + 1 has no flags.
      EXPECT_EQ(v.flags, c.flags) << c.what;
    }
  }
  // Still empty although half the runs had emit set: folding itself never writes code, and loading
  // the result is a separate step.
  EXPECT_EQ(cg.code.length(), 0);
  EXPECT_EQ(cg.errors, 0);
  EXPECT_EQ(h.out, "");
}

// Every operator on the edge values of each kind: folding (and loading the result) must
// finish without a trap or undefined behaviour; the sanitizer build checks the latter.
TEST_F(operators, folding_the_edge_values_never_traps) {
  // Each integer is used as a long and as a dword, which gives 28 values; with the 10 floats there
  // are 38. The shift-count borders 31, 32 and 33 and the 16-bit border 65535 are among them.
  const int32_t ints[] = {INT32_MIN, INT32_MIN + 1, -65536, -32769,   -1, 0, 1, 2, 31, 32,
                          33,        255,           65535,  INT32_MAX};
  const float floats[] = {0.0f,
                          -0.0f,
                          1.0f,
                          -1.0f,
                          3e38f,
                          -3e38f,
                          1e-45f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  const int ops[] = {AND, OR,     XOR,        MOD,  MULT,   DIV,   PLUS,    MINUS, SHL,
                     SHR, EQUALS, NOT_EQUALS, LESS, LESSEQ, GREAT, GREATEQ, ANDL,  ORL};
  std::vector<valdesc> values;
  for (int32_t i : ints) {
    values.push_back(lit(VAL_LONG, i));
    values.push_back(lit(VAL_DWORD, i));
  }
  for (float f : floats) values.push_back(flt(f));
  // Needed before the loops so that load_const really writes the folded result.
  h.begin_emitting();
  for (const valdesc& l : values)
    for (const valdesc& r : values)
      for (int op : ops) {
        valdesc v = binop(l, op, r);
        // Refused pairs may come back with another type, which is no constant to load.
        if (v.type == VAL_LONG || v.type == VAL_DWORD || v.type == VAL_FLOAT) cg.load_const(&v);
        // Drops each load at once, so that nearly 26000 results do not pile up in the code buffer.
        h.clear_code();
      }
  // Only the float operands of the bitwise, remainder, shift and logical operators are refused.
  const int float_values = static_cast<int>(std::size(floats));
  const int all = static_cast<int>(values.size());
  // All pairs minus those without a float: 38 * 38 - 28 * 28 = 660. Each of them is refused by
  // eight operators: the three bitwise ones, the remainder, two shifts and the two logical ones. A
  // new operator or edge value changes this sum.
  const int refused_pairs = all * all - (all - float_values) * (all - float_values);
  EXPECT_EQ(cg.errors, refused_pairs * 8);
}

TEST_F(operators, float_folding) {
  valdesc q = binop(flt(7.0f), DIV, flt(0.0f));
  EXPECT_EQ(q.type, VAL_FLOAT);
  // Float division by zero folds to 0 like the integer one, not to infinity.
  EXPECT_EQ(q.fval(), 0.0f);
  // An integer beside a float is converted first: 1.5 + 2 is 3.5.
  valdesc s = binop(flt(1.5f), PLUS, lit(VAL_LONG, 2));
  EXPECT_EQ(s.type, VAL_FLOAT);
  EXPECT_FLOAT_EQ(s.fval(), 3.5f);
  valdesc huge = binop(flt(3e38f), MULT, flt(10.0f));  // leaves the float range: no trap
  EXPECT_EQ(huge.type, VAL_FLOAT);
  EXPECT_EQ(cg.errors, 0);
}

// The same arithmetic rules as in the other dialect, through binop_basic and its own token
// numbers. And, Or and Xor work on bits, so 6 And 3 is 2, and a true comparison gives 1 and not
// -1. The flags of the results are not compared here.
TEST_F(operators, tarnbasic_folding) {
  h.set_dialect(LANG_TARNBASIC);
  const fold_case cases[] = {
      {"3 <> 4", lit(VAL_LONG, 3), BAS_NOT_EQUALS, lit(VAL_LONG, 4), VAL_LONG, 1},
      {"3 = 3", lit(VAL_LONG, 3), BAS_EQUALS, lit(VAL_LONG, 3), VAL_LONG, 1},
      {"7 Mod 2", lit(VAL_LONG, 7), BAS_MOD, lit(VAL_LONG, 2), VAL_LONG, 1},
      {"7 Mod 0", lit(VAL_LONG, 7), BAS_MOD, lit(VAL_LONG, 0), VAL_LONG, 0},
      {"7 / 0", lit(VAL_LONG, 7), BAS_DIV, lit(VAL_LONG, 0), VAL_LONG, 0},
      {"6 And 3", lit(VAL_LONG, 6), BAS_AND, lit(VAL_LONG, 3), VAL_LONG, 2},
      {"6 Or 3", lit(VAL_LONG, 6), BAS_OR, lit(VAL_LONG, 3), VAL_LONG, 7},
      {"6 Xor 3", lit(VAL_LONG, 6), BAS_XOR, lit(VAL_LONG, 3), VAL_LONG, 5},
      {"2 * 3", lit(VAL_LONG, 2), BAS_MULT, lit(VAL_LONG, 3), VAL_LONG, 6},
      {"2 - 3", lit(VAL_LONG, 2), BAS_MINUS, lit(VAL_LONG, 3), VAL_LONG, static_cast<uint32_t>(-1)},
      {"1 << 4", lit(VAL_LONG, 1), BAS_SHL, lit(VAL_LONG, 4), VAL_LONG, 16},
      {"16 >> 4", lit(VAL_LONG, 16), BAS_SHR, lit(VAL_LONG, 4), VAL_LONG, 1},
      {"2 <= 1", lit(VAL_LONG, 2), BAS_LESSEQ, lit(VAL_LONG, 1), VAL_LONG, 0},
      {"2 >= 1", lit(VAL_LONG, 2), BAS_GREATEQ, lit(VAL_LONG, 1), VAL_LONG, 1},
      {"INT_MIN / -1", lit(VAL_LONG, INT32_MIN), BAS_DIV, lit(VAL_LONG, -1), VAL_LONG, 0x80000000u},
      {"INT_MIN Mod -1", lit(VAL_LONG, INT32_MIN), BAS_MOD, lit(VAL_LONG, -1), VAL_LONG, 0},
  };
  for (const fold_case& c : cases) {
    const valdesc v = binop_b(c.left, c.op, c.right);
    EXPECT_EQ(v.type, c.type) << c.what;
    EXPECT_EQ(v.uval(), c.value) << c.what;
  }
  EXPECT_EQ(cg.errors, 0);
}

// A row for run-time operands. code is the complete listing in order, so one extra or missing
// instruction fails the row.
struct code_case {
  const char* what;
  valdesc left;
  int op;
  valdesc right;
  lines code;
  uint16_t type;
};

// The wider type wins, and at equal width the unsigned one: i * w is a word, l / w a long, d / l a
// dword. The side that needs widening decides the conversion: i + l uses ConvertOp 13 and l + i
// uses ConvertOp 12. Comparisons and logical operators give an int whatever they compare.
TEST_F(operators, tarnc_code_for_runtime_operands) {
  // A constant on the left is loaded after the right operand, which is already on the stack, so
  // the two end up in the wrong order. 5 - i and 2 < l therefore need a Swap, while 5 + i does
  // without it because the order does not matter.
  const code_case cases[] = {
      // char and byte are promoted to int; the unsigned type wins at equal width.
      {"c + 1", runtime(TYP_CHAR), PLUS, lit(VAL_LONG, 1), {"LoadImm8 1", "Add16Sig"}, TYP_INT},
      {"b + 1", runtime(TYP_BYTE), PLUS, lit(VAL_LONG, 1), {"LoadImm8 1", "Add16Sig"}, TYP_INT},
      {"b - b", runtime(TYP_BYTE), MINUS, runtime(TYP_BYTE), {"Sub16Sig"}, TYP_INT},
      {"w / 300",
       runtime(TYP_WORD),
       DIV,
       lit(VAL_LONG, 300),
       {"LoadImm16 300", "Div16Unsig"},
       TYP_WORD},
      {"w / 40000",
       runtime(TYP_WORD),
       DIV,
       lit(VAL_DWORD, 40000, MOD_DECIMAL),
       {"ConvertOp 10", "LoadImm32 40000", "Div32Sig"},
       TYP_LONG},
      {"w / 0x9C40",
       runtime(TYP_WORD),
       DIV,
       lit(VAL_DWORD, 40000),
       {"LoadImm16 40000", "Div16Unsig"},
       TYP_WORD},
      {"l / w", runtime(TYP_LONG), DIV, runtime(TYP_WORD), {"ConvertOp 10", "Div32Sig"}, TYP_LONG},
      {"i + d",
       runtime(TYP_INT),
       PLUS,
       runtime(TYP_DWORD),
       {"ConvertOp 13", "Add132Sig"},
       TYP_DWORD},
      {"i + l", runtime(TYP_INT), PLUS, runtime(TYP_LONG), {"ConvertOp 13", "Add132Sig"}, TYP_LONG},
      {"l + i", runtime(TYP_LONG), PLUS, runtime(TYP_INT), {"ConvertOp 12", "Add132Sig"}, TYP_LONG},
      {"5 - i",
       lit(VAL_LONG, 5),
       MINUS,
       runtime(TYP_INT),
       {"LoadImm16 5", "Swap16", "Sub16Sig"},
       TYP_INT},
      {"5 + i", lit(VAL_LONG, 5), PLUS, runtime(TYP_INT), {"LoadImm16 5", "Add16Sig"}, TYP_INT},
      {"5.0 - f",
       flt(5.0f),
       MINUS,
       runtime(TYP_FLOAT),
       {"LoadImm32 1084227584", "Swap32", "SubFloat"},
       TYP_FLOAT},
      {"2 < l",
       lit(VAL_LONG, 2),
       LESS,
       runtime(TYP_LONG),
       {"LoadImm32 2", "Swap32", "Lt32BitSig"},
       TYP_INT},
      {"w / 2", runtime(TYP_WORD), DIV, lit(VAL_LONG, 2), {"LoadImm8 2", "Div16Unsig"}, TYP_WORD},
      {"i / 2", runtime(TYP_INT), DIV, lit(VAL_LONG, 2), {"LoadImm16 2", "Div16Sig"}, TYP_INT},
      {"i * w", runtime(TYP_INT), MULT, runtime(TYP_WORD), {"Mul16Unsig"}, TYP_WORD},
      {"d / l", runtime(TYP_DWORD), DIV, runtime(TYP_LONG), {"Div32Unsig"}, TYP_DWORD},
      {"d / d", runtime(TYP_DWORD), DIV, runtime(TYP_DWORD), {"Div32Unsig"}, TYP_DWORD},
      {"i + f", runtime(TYP_INT), PLUS, runtime(TYP_FLOAT), {"ConvertOp 3", "AddFloat"}, TYP_FLOAT},
      {"w < i", runtime(TYP_WORD), LESS, runtime(TYP_INT), {"Lt16Bit"}, TYP_INT},
      {"w < w", runtime(TYP_WORD), LESS, runtime(TYP_WORD), {"Lt16Bit"}, TYP_INT},
      {"l > l", runtime(TYP_LONG), GREAT, runtime(TYP_LONG), {"Gt32BitSig"}, TYP_INT},
      {"f >= f", runtime(TYP_FLOAT), GREATEQ, runtime(TYP_FLOAT), {"GeFloat"}, TYP_INT},
      {"i == i", runtime(TYP_INT), EQUALS, runtime(TYP_INT), {"Eq16Bit"}, TYP_INT},
      {"d != d", runtime(TYP_DWORD), NOT_EQUALS, runtime(TYP_DWORD), {"Neq32Bit"}, TYP_INT},
      {"i && j", runtime(TYP_INT), ANDL, runtime(TYP_INT), {"BoolAnd16"}, TYP_INT},
      {"l || i", runtime(TYP_LONG), ORL, runtime(TYP_INT), {"ConvertOp 12", "BoolOr32"}, TYP_INT},
      {"i % 3", runtime(TYP_INT), MOD, lit(VAL_LONG, 3), {"LoadImm16 3", "Mod16"}, TYP_INT},
      {"l << 1", runtime(TYP_LONG), SHL, lit(VAL_LONG, 1), {"LoadImm32 1", "Shleft32"}, TYP_LONG},
      {"i >> 1", runtime(TYP_INT), SHR, lit(VAL_LONG, 1), {"LoadImm16 1", "ShRight16"}, TYP_INT},
      {"i & l", runtime(TYP_INT), AND, runtime(TYP_LONG), {"ConvertOp 13", "BitAnd32"}, TYP_LONG},
      {"i ^ i", runtime(TYP_INT), XOR, runtime(TYP_INT), {"BitXOr16"}, TYP_INT},
      {"d | 1", runtime(TYP_DWORD), OR, lit(VAL_LONG, 1), {"LoadImm32 1", "BitOr32"}, TYP_DWORD},
      {"l + 40000",
       runtime(TYP_LONG),
       PLUS,
       lit(VAL_LONG, 40000),
       {"LoadImm32 40000", "Add132Sig"},
       TYP_LONG},
  };
  for (const code_case& c : cases) {
    h.clear_code();
    h.begin_emitting();
    // A constant is not on the stack yet; binop loads it itself. Starting from one run-time
    // operand, the load raises the depth to 2 and the operation brings it back to 1, the same end
    // as with two run-time operands.
    const bool both_runtime = !(codegen::type_class(c.left.type) & CLS_CONST) &&
                              !(codegen::type_class(c.right.type) & CLS_CONST);
    cg.stack_depth = both_runtime ? 2 : 1;  // the run-time operands are on the stack
    const valdesc v = binop(c.left, c.op, c.right);
    EXPECT_EQ(h.listing(), c.code) << c.what;
    EXPECT_EQ(v.type, c.type) << c.what;
    EXPECT_EQ(cg.stack_depth, 1) << c.what;  // one result
  }
  EXPECT_EQ(cg.errors, 0);
  EXPECT_EQ(h.out, "");
}

// Comparisons for equality and the bitwise operators skip the swap for a left constant, but 5 - i
// and 5 < i keep it. The unsigned remainder is the left value minus quotient times divisor: for 7
// and 2 the quotient is 3, 3 * 2 is 6, and 7 - 6 leaves 1. Changing the order of those
// instructions would change which copy each step reads.
TEST_F(operators, tarnbasic_code_for_runtime_operands) {
  h.set_dialect(LANG_TARNBASIC);
  const code_case cases[] = {
      {"5 - i",
       lit(VAL_LONG, 5),
       BAS_MINUS,
       runtime(TYP_INT),
       {"LoadImm16 5", "Swap16", "Sub16Sig"},
       TYP_INT},
      {"5 * i", lit(VAL_LONG, 5), BAS_MULT, runtime(TYP_INT), {"LoadImm16 5", "Mul16Sig"}, TYP_INT},
      {"5 = i",
       lit(VAL_LONG, 5),
       BAS_EQUALS,
       runtime(TYP_INT),
       {"LoadImm16 5", "Eq16Bit"},
       TYP_INT},
      {"5 <> i",
       lit(VAL_LONG, 5),
       BAS_NOT_EQUALS,
       runtime(TYP_INT),
       {"LoadImm16 5", "Neq16Bit"},
       TYP_INT},
      {"5 < i",
       lit(VAL_LONG, 5),
       BAS_LESS,
       runtime(TYP_INT),
       {"LoadImm16 5", "Swap16", "Lt16BitSig"},
       TYP_INT},
      {"5 And i",
       lit(VAL_LONG, 5),
       BAS_AND,
       runtime(TYP_INT),
       {"LoadImm16 5", "BitAnd16"},
       TYP_INT},
      {"l Xor i",
       runtime(TYP_LONG),
       BAS_XOR,
       runtime(TYP_INT),
       {"ConvertOp 12", "BitXor32"},
       TYP_LONG},
      // Integer with Word computes unsigned; the unsigned remainder goes through the division.
      {"i Mod w",
       runtime(TYP_INT),
       BAS_MOD,
       runtime(TYP_WORD),
       {"WriteSP2", "Dup", "LoadStRel16 0", "Div16Unsig", "LoadStRel16 0", "Mul16Unsig", "Sub16Sig",
        "IncSP_8Bit 2"},
       TYP_WORD},
      {"w / w", runtime(TYP_WORD), BAS_DIV, runtime(TYP_WORD), {"Div16Unsig"}, TYP_WORD},
  };
  for (const code_case& c : cases) {
    h.clear_code();
    h.begin_emitting();
    const valdesc v = binop_b(c.left, c.op, c.right);
    EXPECT_EQ(h.listing(), c.code) << c.what;
    // The stack depth is not set or checked in this test; only the listing and the type are.
    EXPECT_EQ(v.type, c.type) << c.what;
  }
  EXPECT_EQ(cg.errors, 0);
}

// begin_emitting() is not called, so the generator is still in the first pass. The result type is
// then undefined, even when one side is a constant, and neither code nor a message may appear.
TEST_F(operators, runtime_operations_make_no_code_in_the_first_pass) {
  const valdesc v = binop(runtime(TYP_INT), PLUS, runtime(TYP_INT));
  EXPECT_EQ(v.type, TYP_UNDEF);
  const valdesc w = binop(lit(VAL_LONG, 1), PLUS, runtime(TYP_INT));
  EXPECT_EQ(w.type, TYP_UNDEF);
  EXPECT_EQ(cg.code.length(), 0);
  EXPECT_EQ(h.out, "");
}

TEST_F(operators, the_result_keeps_the_left_operands_position) {
  valdesc l = runtime(TYP_INT);
  l.line = 3;
  l.column = 11;
  h.begin_emitting();
  const valdesc v = binop(l, PLUS, runtime(TYP_INT));
  EXPECT_EQ(v.line, 3);
  EXPECT_EQ(v.column, 11);
}

// The offset is added as it stands, without being multiplied by the element size: p + 2 on an int
// pointer loads 2, and 300 stays 300 even for long and float elements. The result keeps the
// element type and the pointer flags of the left operand, so it can be used as the same kind of
// pointer again.
TEST_F(operators, tarnc_pointer_arithmetic) {
  h.begin_emitting();
  valdesc p = runtime(TYP_INT, MOD_PTR | MOD_PARAM);
  valdesc r = binop(p, PLUS, lit(VAL_LONG, 2));
  EXPECT_EQ(h.listing(), (lines{"LoadImm8 2", "Add16Sig"}));
  EXPECT_EQ(r.type, TYP_INT);
  EXPECT_EQ(r.flags, MOD_PTR | MOD_PARAM);

  h.clear_code();
  // A char offset needs no conversion before the 16-bit subtraction.
  r = binop(p, MINUS, runtime(TYP_CHAR));
  EXPECT_EQ(h.listing(), (lines{"Sub16Sig"}));
  EXPECT_EQ(cg.errors, 0);

  // Addresses stay 16-bit values whatever the elements are: no long or float arithmetic.
  for (uint16_t elem : {TYP_LONG, TYP_DWORD, TYP_FLOAT}) {
    // Cleared before both operations, since each listing must hold just its own instructions.
    h.clear_code();
    r = binop(runtime(elem, MOD_PTR), PLUS, runtime(TYP_INT));
    EXPECT_EQ(h.listing(), (lines{"Add16Sig"})) << elem;
    EXPECT_EQ(r.type, elem);
    EXPECT_EQ(r.flags, MOD_PTR);
    h.clear_code();
    r = binop(runtime(elem, MOD_PTR), MINUS, lit(VAL_LONG, 300));
    EXPECT_EQ(h.listing(), (lines{"LoadImm16 300", "Sub16Sig"})) << elem;
  }
  EXPECT_EQ(cg.errors, 0);
}

// A refused operation and the one line it must print, compared whole with position and the two
// spaces after "Operator".
struct message_case {
  const char* what;
  valdesc left;
  int op;
  valdesc right;
  const char* line;
};

// A pointer may stand only on the left, with plus or minus and a 16-bit integer on the right. 2L
// is refused for its suffix although the value 2 would fit. The other rows cover types the
// operator does not accept, on either side, and show that a string or void operand is named by its
// type.
TEST_F(operators, tarnc_operator_messages) {
  h.begin_emitting();
  const message_case cases[] = {
      {"p + 2L", runtime(TYP_INT, MOD_PTR), PLUS, lit(VAL_LONG, 2, MOD_CONST),
       "/p/m.tc(5,8): Semantic Error - second operand must be 16-bit integer"},
      {"p + l", runtime(TYP_INT, MOD_PTR), PLUS, runtime(TYP_LONG),
       "/p/m.tc(5,8): Semantic Error - second operand must be 16-bit integer"},
      {"p * 2", runtime(TYP_INT, MOD_PTR), MULT, lit(VAL_LONG, 2),
       "/p/m.tc(5,8): Semantic Error - only addition and subtraction allowed with pointer "
       "variables"},
      {"2 + p", lit(VAL_LONG, 2), PLUS, runtime(TYP_INT, MOD_PTR),
       "/p/m.tc(5,8): Semantic Error - only first operand is allowed to be a pointer"},
      {"f % 2", runtime(TYP_FLOAT), MOD, lit(VAL_LONG, 2),
       "/p/m.tc(5,8): Semantic Error - Operator  '%' not allowed for type float"},
      {"2.0 << 1", flt(2.0f), SHL, lit(VAL_LONG, 1),
       "/p/m.tc(5,8): Semantic Error - Operator  '<<' not allowed for type float"},
      {"\"s\" + 1", str_const(cg), PLUS, lit(VAL_LONG, 1),
       "/p/m.tc(5,8): Semantic Error - Operator  '+' not allowed for type string"},
      {"1 + \"s\"", lit(VAL_LONG, 1), PLUS, str_const(cg),
       "/p/m.tc(5,8): Semantic Error - Operator  '+' not allowed for type string"},
      {"v * 1", runtime(TYP_VOID), MULT, lit(VAL_LONG, 1),
       "/p/m.tc(5,8): Semantic Error - Operator  '*' not allowed for type void"},
  };
  for (const message_case& c : cases) {
    // Output is cleared for each row because the comparison expects exactly one line, while the
    // error count carries on and is compared with its value before the call.
    h.clear_output();
    h.clear_code();
    const int before = cg.errors;
    const valdesc v = binop(c.left, c.op, c.right);
    EXPECT_EQ(h.output_lines(), (lines{c.line})) << c.what;
    EXPECT_EQ(cg.errors, before + 1) << c.what;
    // After a refusal the result is undefined or still a float; no row may return an integer type
    // as if the operation had worked.
    EXPECT_TRUE(v.type == TYP_UNDEF || v.type == TYP_FLOAT || v.type == VAL_FLOAT) << c.what;
  }
}

// The same rules with this dialect's words: the operator is shown as Mod or And and float as
// Single, while string keeps its name.
TEST_F(operators, tarnbasic_operator_messages) {
  h.set_dialect(LANG_TARNBASIC);
  h.begin_emitting();
  const message_case cases[] = {
      {"p + 2", runtime(TYP_INT, MOD_PTR), BAS_PLUS, lit(VAL_LONG, 2),
       "/p/m.tc(5,8): Semantic Error - second operand must be 16-bit integer"},
      {"p / i", runtime(TYP_INT, MOD_PTR), BAS_DIV, runtime(TYP_INT),
       "/p/m.tc(5,8): Semantic Error - only addition and subtraction allowed with pointer "
       "variables"},
      {"i + p", runtime(TYP_INT), BAS_PLUS, runtime(TYP_INT, MOD_PTR),
       "/p/m.tc(5,8): Semantic Error - only first operand is allowed to be a pointer"},
      {"f Mod 2", runtime(TYP_FLOAT), BAS_MOD, lit(VAL_LONG, 2),
       "/p/m.tc(5,8): Semantic Error - Operator  'Mod' not allowed for type Single"},
      {"f And 1", runtime(TYP_FLOAT), BAS_AND, lit(VAL_LONG, 1),
       "/p/m.tc(5,8): Semantic Error - Operator  'And' not allowed for type Single"},
      {"\"s\" + 1", str_const(cg), BAS_PLUS, lit(VAL_LONG, 1),
       "/p/m.tc(5,8): Semantic Error - Operator  '+' not allowed for type string"},
  };
  for (const message_case& c : cases) {
    h.clear_output();
    const valdesc v = binop_b(c.left, c.op, c.right);
    EXPECT_EQ(h.output_lines(), (lines{c.line})) << c.what;
    EXPECT_NE(v.type, TYP_INT) << c.what;
  }
  // Refused rows may have left code behind, so it is cleared before the one valid case: a byte is
  // accepted as an offset and added without a conversion.
  h.clear_code();
  const valdesc ok = binop_b(runtime(TYP_INT, MOD_PTR), BAS_PLUS, runtime(TYP_BYTE));
  EXPECT_EQ(h.listing(), (lines{"Add16Sig"}));
  EXPECT_EQ(ok.flags, MOD_PTR);
}

// Only fragments of the German text are compared, so its wording can change without breaking the
// test. Position, operator and type name must come through untranslated.
TEST_F(operators, operator_messages_in_german) {
  h.set_message_language(LANG_GERMAN);
  h.begin_emitting();
  binop(runtime(TYP_FLOAT), MOD, lit(VAL_LONG, 2));
  // Stops the test here if there is no line, because the next line reads the first element.
  ASSERT_EQ(h.output_lines().size(), 1u);
  const std::string line = h.output_lines()[0];
  // rfind with start 0 matches only at the beginning, so the line must start with the position.
  EXPECT_EQ(line.rfind("/p/m.tc(5,8): ", 0), 0u) << line;
  EXPECT_NE(line.find("Semantik Fehler"), std::string::npos) << line;
  EXPECT_NE(line.find("'%'"), std::string::npos) << line;
  EXPECT_NE(line.find("float"), std::string::npos) << line;
  h.clear_output();
  binop(runtime(TYP_INT), PLUS, runtime(TYP_INT, MOD_PTR));
  EXPECT_EQ(h.output_lines().size(), 1u);
  EXPECT_EQ(h.out.find("only first operand"), std::string::npos) << h.out;  // the German text

  // Message language and dialect are separate settings: the text stays German while the names
  // change to Mod and Single.
  h.set_dialect(LANG_TARNBASIC);
  h.clear_output();
  binop_b(runtime(TYP_FLOAT), BAS_MOD, lit(VAL_LONG, 2));
  ASSERT_EQ(h.output_lines().size(), 1u);
  const std::string basic = h.output_lines()[0];
  EXPECT_NE(basic.find("Semantik Fehler"), std::string::npos) << basic;
  EXPECT_NE(basic.find("'Mod'"), std::string::npos) << basic;
  EXPECT_NE(basic.find("Single"), std::string::npos) << basic;
}

// Without begin_emitting() run-time operands pass silently, but a string operand is refused all
// the same. This check has to come before the early return of the first pass.
TEST_F(operators, string_operands_are_refused_already_in_the_first_pass) {
  binop(str_const(cg), PLUS, lit(VAL_LONG, 1));
  EXPECT_EQ(cg.errors, 1);
}

// The number 40 belongs to no operator. The error count goes up so that the compilation fails, but
// nothing is printed.
TEST_F(operators, unknown_operator_is_counted_without_a_line) {
  h.begin_emitting();
  const valdesc v = binop(runtime(TYP_INT), 40, runtime(TYP_INT));
  EXPECT_EQ(cg.errors, 1);
  EXPECT_EQ(h.out, "");
  EXPECT_EQ(v.type, TYP_INT);  // the common type
}

// getval lets an overflowing number pass without an error, so this is where it gets counted. It
// happens in the first pass too, and the result is undefined and not a wrong number.
TEST_F(operators, overflowing_constant_operand_is_reported) {
  valdesc big = lit(VAL_OVERFLOW, 0);
  const valdesc v = binop(big, PLUS, lit(VAL_LONG, 1));
  EXPECT_EQ(v.type, TYP_UNDEF);
  EXPECT_EQ(cg.errors, 1);
}

// Operator numbers have a meaning only together with the language: 4 is & in one and And in the
// other, and 30 is && in one but unknown in the other. Unknown numbers and unknown languages give
// the text "error" and not a null pointer, so it can be put into a message directly.
TEST_F(operators, operator_texts) {
  struct row {
    int lang;
    int op;
    const char* text;
  };
  const row rows[] = {
      {LANG_TARNC, 4, "&"},          {LANG_TARNC, 8, "%"},
      {LANG_TARNC, 20, ">="},        {LANG_TARNC, 30, "&&"},
      {LANG_TARNC, 32, "!"},         {LANG_TARNC, 39, "#"},
      {LANG_TARNC, 40, "error"},     {LANG_TARNC, 3, "error"},
      {LANG_TARNBASIC, 4, "And"},    {LANG_TARNBASIC, 7, "Not"},
      {LANG_TARNBASIC, 17, "<>"},    {LANG_TARNBASIC, 29, "::"},
      {LANG_TARNBASIC, 30, "error"}, {3, 4, "error"},
  };
  for (const row& r : rows) {
    cg.language = r.lang;
    EXPECT_STREQ(cg.op_text(r.op), r.text) << r.lang << "/" << r.op;
  }
}

// The classes rise in the order in which types win: signed 16-bit, unsigned 16-bit, long, dword,
// float. Constants, pointers to variables and undefined values have no class and give -1. The
// class alone does not settle the result type: a byte has class 1, yet b + 1 above gives an int,
// because small types are promoted first.
TEST_F(operators, operand_classes) {
  struct row {
    int type, cls;
  };
  const row rows[] = {{TYP_CHAR, 0},    {TYP_INT, 0},   {TYP_BYTE, 1},  {TYP_WORD, 1},
                      {TYP_LONG, 2},    {TYP_DWORD, 3}, {TYP_FLOAT, 4}, {VAL_LONG, -1},
                      {TYP_VARPTR, -1}, {TYP_UNDEF, -1}};
  for (const row& r : rows) EXPECT_EQ(codegen::operand_class(r.type), r.cls) << r.type;
}

// Unary operators.

class unary : public operators {
 protected:
  valdesc apply(std::initializer_list<int> ops, valdesc operand, bool basic = false) {
    stbin pending;
    int column = 1;
    for (int op : ops) cg.push_unop(pending, make_token(op, "", 6, column++));
    valdesc v = basic ? cg.unop_basic(pending, &operand) : cg.unop_c(pending, &operand);
    // The operator function must use up the whole stack, also when it refuses an operand; a
    // leftover would be applied to the next expression.
    EXPECT_EQ(pending.count, 0);
    return v;
  }
};

// The width follows the way the constant was written. 32768 in decimal is already a long, so its
// negation is -32768, while 0x8000 is an unsigned int and 0x10000 - 0x8000 gives 0x8000 again.
// ~0x0 starts from an int and becomes a signed -1, but ~0u stays within 16 bits. The logical not
// keeps the operand's type, so !0u is a dword 1.
TEST_F(unary, constants_fold_in_both_passes) {
  struct row {
    const char* what;
    std::initializer_list<int> ops;
    valdesc in;
    uint16_t type;
    uint32_t value;
  };
  const row rows[] = {
      {"-32768",
       {MINUS},
       lit(VAL_DWORD, 32768, MOD_DECIMAL),
       VAL_LONG,
       static_cast<uint32_t>(-32768)},
      // An unsigned int wraps in 16 bits, an unsigned long in 32; both stay unsigned.
      {"-1U", {MINUS}, lit(VAL_DWORD, 1, MOD_UNSIGNED), VAL_DWORD, 0xFFFFu},
      {"-0x8000", {MINUS}, lit(VAL_DWORD, 0x8000), VAL_DWORD, 0x8000u},
      {"-1UL", {MINUS}, lit(VAL_DWORD, 1, MOD_UNSIGNED | MOD_CONST), VAL_DWORD, 0xFFFFFFFFu},
      {"~0UL", {INV}, lit(VAL_DWORD, 0, MOD_UNSIGNED | MOD_CONST), VAL_DWORD, 0xFFFFFFFFu},
      {"~0x0", {INV}, lit(VAL_DWORD, 0), VAL_LONG, 0xFFFFFFFFu},
      {"-5", {MINUS}, lit(VAL_LONG, 5), VAL_LONG, static_cast<uint32_t>(-5)},
      {"-INT_MIN", {MINUS}, lit(VAL_LONG, INT32_MIN), VAL_LONG, 0x80000000u},
      {"~0", {INV}, lit(VAL_LONG, 0), VAL_LONG, 0xFFFFFFFFu},
      {"~0u", {INV}, lit(VAL_DWORD, 0, MOD_UNSIGNED), VAL_DWORD, 0xFFFFu},
      {"!5", {NOT}, lit(VAL_LONG, 5), VAL_LONG, 0},
      {"!0u", {NOT}, lit(VAL_DWORD, 0), VAL_DWORD, 1},
      {"+7", {PLUS}, lit(VAL_LONG, 7), VAL_LONG, 7},
      {"- -7", {MINUS, MINUS}, lit(VAL_LONG, 7), VAL_LONG, 7},
      {"-~0", {MINUS, INV}, lit(VAL_LONG, 0), VAL_LONG, 1},  // the nearest operator first
  };
  // Both passes must agree, since the second one relies on the same constant results.
  for (int emit = 0; emit <= 1; ++emit) {
    cg.emit = emit;
    for (const row& r : rows) {
      const valdesc v = apply(r.ops, r.in);
      EXPECT_EQ(v.type, r.type) << r.what;
      EXPECT_EQ(v.uval(), r.value) << r.what;
    }
  }
  const valdesc f = apply({MINUS}, flt(2.5f));
  EXPECT_FLOAT_EQ(f.fval(), -2.5f);
  EXPECT_EQ(cg.code.length(), 0);
  EXPECT_EQ(cg.errors, 0);
}

// Opcodes follow the operand's width: a char uses the 16-bit form. Two minus signs are not
// cancelled but emitted twice, and a plus emits nothing and leaves the value as it is.
TEST_F(unary, runtime_operands_get_their_opcodes) {
  struct row {
    const char* what;
    std::initializer_list<int> ops;
    uint16_t type;
    lines code;
  };
  const row rows[] = {
      {"-i", {MINUS}, TYP_INT, {"Min16"}},  {"- -i", {MINUS, MINUS}, TYP_INT, {"Min16", "Min16"}},
      {"-l", {MINUS}, TYP_LONG, {"Min32"}}, {"-f", {MINUS}, TYP_FLOAT, {"MinFloat"}},
      {"~w", {INV}, TYP_WORD, {"Inv16"}},   {"~d", {INV}, TYP_DWORD, {"Inv32"}},
      {"!c", {NOT}, TYP_CHAR, {"Not16"}},   {"!l", {NOT}, TYP_LONG, {"Not32"}},
      {"+i", {PLUS}, TYP_INT, {}},
  };
  h.begin_emitting();
  for (const row& r : rows) {
    h.clear_code();
    const valdesc v = apply(r.ops, runtime(r.type));
    EXPECT_EQ(h.listing(), r.code) << r.what;
    EXPECT_EQ(v.type, r.type) << r.what;  // a logical not of a long is still long
  }
  EXPECT_EQ(cg.errors, 0);
}

TEST_F(unary, tarnbasic_not_is_the_complement) {
  h.set_dialect(LANG_TARNBASIC);
  // Not turns 0 into -1 by flipping all bits, where the other dialect's ! would give 1.
  EXPECT_EQ(apply({BAS_NOT}, lit(VAL_LONG, 0), true).val, -1);
  EXPECT_EQ(apply({BAS_MINUS}, lit(VAL_LONG, 3), true).val, -3);
  h.begin_emitting();
  apply({BAS_NOT}, runtime(TYP_INT), true);
  apply({BAS_MINUS}, runtime(TYP_LONG), true);
  apply({BAS_PLUS}, runtime(TYP_LONG), true);
  // Three operators but two instructions, because the plus adds none.
  EXPECT_EQ(h.listing(), (lines{"Inv16", "Min32"}));
  h.clear_output();
  apply({BAS_NOT}, runtime(TYP_FLOAT), true);
  EXPECT_EQ(h.output_lines(),
            (lines{"/p/m.tc(7,1): Semantic Error - Operator  'Not' not allowed for type Single"}));
}

// Run-time and constant floats are refused alike, as is a string. Its text pointer is not set
// here, so the message is built from the type alone.
TEST_F(unary, refused_operands_are_reported_at_the_operator) {
  h.begin_emitting();
  apply({INV}, runtime(TYP_FLOAT));
  apply({NOT}, flt(1.0f));
  valdesc s;
  s.type = VAL_STR;
  apply({MINUS}, s);
  EXPECT_EQ(h.output_lines(),
            (lines{"/p/m.tc(7,1): Semantic Error - Operator  '~' not allowed for type float",
                   "/p/m.tc(7,1): Semantic Error - Operator  '!' not allowed for type float",
                   "/p/m.tc(7,1): Semantic Error - Operator  '-' not allowed for type string"}));
  EXPECT_EQ(cg.errors, 3);
  // A refused operator must not leave an instruction behind, or the stack would no longer match
  // the value.
  EXPECT_EQ(cg.code.length(), 0);
}

// A binary operator on the unary stack is treated like an unknown binary one: counted but not
// printed.
TEST_F(unary, unknown_operator_is_counted_without_a_line) {
  apply({MULT}, lit(VAL_LONG, 1));
  EXPECT_EQ(cg.errors, 1);
  EXPECT_EQ(h.out, "");
}

// With nothing pending the operand passes through unchanged, so callers need not test for an empty
// stack first.
TEST_F(unary, empty_stack_returns_the_operand) {
  stbin none;
  valdesc v = lit(VAL_LONG, 9);
  EXPECT_EQ(cg.unop_c(none, &v).val, 9);
}

// The stack holds 256 operators. The 257th is reported and dropped, so the count stays at 256 and
// nothing is written past the end.
TEST_F(unary, more_than_256_pending_operators_overflow) {
  stbin pending;
  for (int i = 0; i < 256; ++i) cg.push_unop(pending, make_token(MINUS, "-", 1, 1));
  EXPECT_EQ(cg.errors, 0);
  cg.push_unop(pending, make_token(MINUS, "-", 1, 1));
  EXPECT_EQ(pending.count, 256);
  EXPECT_EQ(cg.errors, 2);  // the report counts one, the overflow one more
  EXPECT_NE(h.out.find("Small Token Binary Overflow"), std::string::npos);
}

}  // namespace
