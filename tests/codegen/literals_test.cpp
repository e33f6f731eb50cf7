// Literal constants: kinds, values, suffixes, escapes and the predefined names.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codegen_fixture.hpp"
#include "decl_support.hpp"
#include "token_factory.hpp"

namespace {

// Passes literal texts to getval with a kind and compares the type, value and flags of the valdesc
// that comes back. A fresh RefToken() stands in where no position matters; tests of messages pass
// a made token, whose line is printed one higher. Errors add up in cg.errors for the whole test,
// so the counts at the end cover all rows, while the printed text is cleared before each row. The
// last tests cover the helpers around getval: escape and suffix handling, token positions,
// predefined names and type names.
class literals : public codegen_fixture {};

// One row of the table below. flags leaves out MOD_DECIMAL, which the loop adds for decimal rows,
// and a value of 0 in an overflow row means that the value is not compared.
struct literal_case {
  int kind;
  const char* text;
  uint16_t type;
  uint32_t value;
  uint32_t flags;
};

// The type of a decimal number changes back and forth with its range: up to 127 long, 128 to 255
// dword, 256 to 32767 long, 32768 to 65535 dword, then long again up to 2147483647 and dword up to
// 4294967295. The rows sit on both sides of these borders. Hexadecimal and binary numbers are
// dword even when small. A U suffix sets MOD_UNSIGNED and forces dword; an L suffix sets MOD_CONST
// and leaves the type alone, so 5L is long but 0x7fL is dword.
TEST_F(literals, numeric_literals_by_kind_and_suffix) {
  const literal_case cases[] = {
      {VAL_DEC, "0", VAL_LONG, 0, 0},
      {VAL_DEC, "100", VAL_LONG, 100, 0},
      {VAL_DEC, "127", VAL_LONG, 127, 0},
      {VAL_DEC, "128", VAL_DWORD, 128, 0},
      {VAL_DEC, "200", VAL_DWORD, 200, 0},
      {VAL_DEC, "255", VAL_DWORD, 255, 0},
      {VAL_DEC, "256", VAL_LONG, 256, 0},
      {VAL_DEC, "32767", VAL_LONG, 32767, 0},
      {VAL_DEC, "32768", VAL_DWORD, 32768, 0},
      {VAL_DEC, "40000", VAL_DWORD, 40000, 0},
      {VAL_DEC, "65535", VAL_DWORD, 65535, 0},
      {VAL_DEC, "70000", VAL_LONG, 70000, 0},
      {VAL_DEC, "2147483647", VAL_LONG, 2147483647u, 0},
      // All 32 bits needed: unsigned; more than 32 bits: fits no type.
      {VAL_DEC, "2147483648", VAL_DWORD, 2147483648u, 0},
      {VAL_DEC, "4294967295", VAL_DWORD, 4294967295u, 0},
      {VAL_DEC, "4294967296", VAL_OVERFLOW, 0, 0},
      {VAL_DEC, "99999999999999999999999", VAL_OVERFLOW, 0xFFFFFFFFu, 0},
      {VAL_DEC, "5U", VAL_DWORD, 5, MOD_UNSIGNED},
      {VAL_DEC, "5u", VAL_DWORD, 5, MOD_UNSIGNED},
      {VAL_DEC, "5L", VAL_LONG, 5, MOD_CONST},
      {VAL_DEC, "5UL", VAL_DWORD, 5, MOD_UNSIGNED | MOD_CONST},
      {VAL_DEC, "5lu", VAL_DWORD, 5, MOD_UNSIGNED | MOD_CONST},
      {VAL_DEC, "4294967296U", VAL_OVERFLOW, 0, MOD_UNSIGNED},
      {VAL_HEX, "0x10", VAL_DWORD, 16, 0},
      {VAL_HEX, "0xFFFFFFFF", VAL_DWORD, 0xFFFFFFFFu, 0},
      {VAL_HEX, "0x7fL", VAL_DWORD, 0x7F, MOD_CONST},
      {VAL_HEX2, "&HFF", VAL_DWORD, 255, 0},
      {VAL_BIN, "0b101", VAL_DWORD, 5, 0},
      {VAL_BIN, "0b1u", VAL_DWORD, 1, MOD_UNSIGNED},
      // Hexadecimal and binary numbers beyond 32 bits fit no type either.
      {VAL_HEX, "0x100000000", VAL_OVERFLOW, 0, 0},
      {VAL_HEX, "0x10000000000", VAL_OVERFLOW, 0, 0},
      {VAL_HEX2, "&H1FFFFFFFF", VAL_OVERFLOW, 0xFFFFFFFFu, 0},
      {VAL_BIN, "0b11111111111111111111111111111111", VAL_DWORD, 0xFFFFFFFFu, 0},
      {VAL_BIN, "0b100000000000000000000000000000000", VAL_OVERFLOW, 0, 0},
  };
  for (const literal_case& c : cases) {
    const valdesc v = cg.getval(c.kind, c.text, antlr::RefToken());
    EXPECT_EQ(v.type, c.type) << c.text;
    // An overflowing number has a checked value only where the row gives one:
    // "99999999999999999999999" must stop at 0xFFFFFFFF, while for "4294967296" the type alone
    // counts.
    if (c.type != VAL_OVERFLOW || c.value) {
      EXPECT_EQ(v.uval(), c.value) << c.text;
    }
    // A decimal number is marked as one: C gives 40000 the type long, 0x9C40 unsigned int.
    EXPECT_EQ(v.flags, c.flags | (c.kind == VAL_DEC ? MOD_DECIMAL : 0)) << c.text;
  }
  // Overflow is passed on as a type and not counted here; the error comes when an operator uses
  // the value.
  EXPECT_EQ(cg.errors, 0);
}

TEST_F(literals, float_literals_keep_their_bits) {
  const valdesc v = cg.getval(VAL_FLOAT, "2.5", antlr::RefToken());
  EXPECT_EQ(v.type, VAL_FLOAT);
  EXPECT_FLOAT_EQ(v.fval(), 2.5f);
  EXPECT_EQ(v.flags, 0u);
  EXPECT_EQ(cg.errors, 0);
}

TEST_F(literals, unreadable_numbers_are_internal_errors) {
  for (auto [kind, text] :
       {std::pair{VAL_FLOAT, "x"}, std::pair{VAL_HEX, "0x"}, std::pair{VAL_HEX2, "&Hzz"}}) {
    // Compared with the count before the call, so each text must add exactly one error.
    const int before = cg.errors;
    cg.getval(kind, text, antlr::RefToken());
    EXPECT_EQ(cg.errors, before + 1) << text;
  }
}

TEST_F(literals, unknown_kind_is_an_internal_error_and_kept) {
  const valdesc v = cg.getval(3, "1", antlr::RefToken());
  EXPECT_EQ(v.type, 3);
  EXPECT_EQ(cg.errors, 1);
}

// Characters are signed bytes: 0xE9 is 233 and gives 233 - 256 = -23, and \377 gives -1. An escape
// letter without a meaning stands for itself, as in \q. Hexadecimal escapes may have more than two
// digits as long as the value fits a byte, so \x0041 is 65. Double quotes and a leading & are
// accepted around the character too.
TEST_F(literals, character_literals) {
  struct row {
    const char* text;
    int32_t value;
  };
  const row rows[] = {{"'a'", 97},      {"'\\n'", 10},   {"'\\q'", 'q'},    {"'\\''", '\''},
                      {"'\\\\'", '\\'}, {"\"a\"", 97},   {"&'a'", 97},      {"'\xE9'", -23},
                      {"'\\0'", 0},     {"'\\101'", 65}, {"'\\x41'", 65},   {"'\\377'", -1},
                      {"'\\x7f'", 127}, {"'\\xFF'", -1}, {"'\\x0041'", 65}, {"'\\?'", '?'}};
  for (const row& r : rows) {
    const valdesc v = cg.getval(VAL_CHAR, r.text, antlr::RefToken());
    EXPECT_EQ(v.type, VAL_LONG) << r.text;
    EXPECT_EQ(v.val, r.value) << r.text;
  }
  EXPECT_EQ(cg.errors, 0);
}

TEST_F(literals, character_literal_of_other_length_is_reported_at_the_token) {
  cg.set_source_name("\"/p/m.tc\"");
  for (const char* text : {"''", "'ab'", "'\\'"}) {
    h.clear_output();
    const valdesc v = cg.getval(VAL_CHAR, text, make_token(1, text, 4, 7));
    // A refused literal keeps the kind VAL_CHAR, where a good one comes back as VAL_LONG.
    EXPECT_EQ(v.type, VAL_CHAR) << text;
    EXPECT_EQ(v.val, 0) << text;
    EXPECT_EQ(h.output_lines(),
              (lines{"/p/m.tc(5,7): Semantic Error - string must have minimum length of 1"}))
        << text;
  }
  EXPECT_EQ(cg.errors, 3);
}

TEST_F(literals, string_literals_decode_escapes_and_keep_quotes) {
  struct row {
    const char* text;
    std::string value;
  };
  const row rows[] = {
      {"\"a\\tb\"", "\"a\tb\""},
      {"\"\\\"\"", "\"\"\""},
      {"\"x\"", "\"x\""},
      {"\"ends\\", "\"ends\\"},  // a backslash at the very end stands for itself
  };
  for (const row& r : rows) {
    const valdesc v = cg.getval(VAL_STR, r.text, antlr::RefToken());
    EXPECT_EQ(v.type, VAL_STR);
    // Must be an ASSERT: building a std::string from a null pointer on the next line is undefined.
    ASSERT_NE(v.str, nullptr) << r.text;
    EXPECT_EQ(std::string(v.str), r.value);
  }
  EXPECT_EQ(cg.getval(VAL_STR, "", antlr::RefToken()).str, nullptr);
}

// A zero byte, octal and hexadecimal escapes give one byte each, and the string keeps the
// bytes after a zero: "a\0b" is a, 0, b. An octal escape ends after three digits.
TEST_F(literals, string_literals_keep_zero_bytes_and_numeric_escapes) {
  struct row {
    const char* text;
    std::string content;
  };
  // \101 is octal for 65, so "\1014" gives A and then the character 4. In "\08" the 8 is no octal
  // digit, so the escape ends after the 0. Expected texts with a zero byte carry an explicit
  // length, since a plain C string would end there.
  const row rows[] = {
      {"\"a\\0b\"", std::string("a\0b", 3)},
      {"\"\\101\\x42\"", "AB"},
      {"\"\\1014\"", "A4"},
      {"\"\\08\"", std::string("\0"
                               "8",
                               2)},
      {"\"\\x41g\"", "Ag"},
      {"\"\\0\"", std::string(1, '\0')},
  };
  for (const row& r : rows) {
    const valdesc v = cg.getval(VAL_STR, r.text, antlr::RefToken());
    EXPECT_EQ(v.type, VAL_STR) << r.text;
    // string_content is used because reading v.str as a C string would stop at the first zero
    // byte; it also leaves off the quotes.
    EXPECT_EQ(decl::string_content(v), r.content) << r.text;
  }
  EXPECT_EQ(cg.errors, 0);
}

// An escape that gives no byte is reported by its text, never read as a digit or a letter.
TEST_F(literals, escapes_without_a_byte_are_reported) {
  cg.set_source_name("\"/p/m.tc\"");
  struct row {
    int kind;
    const char* text;
    const char* escape;
  };
  // The digits 8 and 9 are not octal, and \x needs at least one hexadecimal digit. \400 and \x100
  // are both 256, one more than a byte holds. The last row has two bad escapes, and only the
  // first, \777, is reported.
  const row rows[] = {{VAL_CHAR, "'\\8'", "\\8"},        {VAL_CHAR, "'\\9'", "\\9"},
                      {VAL_CHAR, "'\\x'", "\\x"},        {VAL_CHAR, "'\\400'", "\\400"},
                      {VAL_STR, "\"a\\xg\"", "\\x"},     {VAL_STR, "\"\\x100\"", "\\x100"},
                      {VAL_STR, "\"\\777\\8\"", "\\777"}};
  for (const row& r : rows) {
    h.clear_output();
    const valdesc v = cg.getval(r.kind, r.text, make_token(1, r.text, 2, 3));
    if (r.kind == VAL_CHAR) {
      EXPECT_EQ(v.type, VAL_CHAR) << r.text;
    }
    EXPECT_EQ(h.output_lines(),
              (lines{std::string("/p/m.tc(3,3): Semantic Error - escape sequence ") + r.escape +
                     " gives no character: allowed are \\0 to \\377 (octal) and \\x0 to \\xff "
                     "(hexadecimal)"}))
        << r.text;
  }
  // One error for each of the seven rows, even for the row with two bad escapes.
  EXPECT_EQ(cg.errors, 7);
}

TEST_F(literals, long_literals_are_not_cut) {
  const std::string text = "\"" + std::string(5000, 'x') + "\"";
  const valdesc v = cg.getval(VAL_STR, text.c_str(), antlr::RefToken());
  ASSERT_NE(v.str, nullptr);
  // The length is 5002: 5000 letters and the two quotes.
  EXPECT_EQ(std::strlen(v.str), text.size());
}

// Texts no lexer delivers must still be read without running past their end.
TEST_F(literals, odd_texts_are_read_safely) {
  const char* texts[] = {"", "&", "'", "\"", "\\", "0x", "0b", "&H", "U", "L", "uL", "'\\", "\"\\"};
  for (int kind : {VAL_CHAR, VAL_FLOAT, VAL_STR, VAL_HEX, VAL_HEX2, VAL_BIN, VAL_DEC})
    for (const char* text : texts) {
      const valdesc v = cg.getval(kind, text, antlr::RefToken());
      // The type check is deliberately loose. What matters is that every kind can read every text,
      // including lone quotes, prefixes and backslashes, without leaving the buffer.
      EXPECT_NE(v.type, 0) << kind << " " << text;
    }
  // A null text reads as the number 0.
  const valdesc none = cg.getval(VAL_DEC, nullptr, antlr::RefToken());
  EXPECT_EQ(none.type, VAL_LONG);
  EXPECT_EQ(none.val, 0);
}

// Only single-letter escapes are mapped here. '0' and 'x' come back unchanged, so octal and
// hexadecimal escapes have to be decoded by the caller.
TEST_F(literals, escape_chars) {
  const std::pair<char, char> pairs[] = {{'a', 7},   {'b', 8},   {'f', 12}, {'n', 10},
                                         {'r', 13},  {'t', 9},   {'v', 11}, {'"', '"'},
                                         {'?', '?'}, {'0', '0'}, {'x', 'x'}};
  for (auto [in, out] : pairs) EXPECT_EQ(codegen::escape_char(in), out) << in;
}

// Changes the text in place and adds the flags of all suffixes, in either case and order.
TEST_F(literals, strip_suffixes_cuts_at_the_first_suffix) {
  std::string text = "12uL";
  uint32_t flags = 0;
  codegen::strip_suffixes(text, flags);
  EXPECT_EQ(text, "12");
  EXPECT_EQ(flags, MOD_UNSIGNED | MOD_CONST);
}

TEST_F(literals, getval_token_takes_position_and_line) {
  const valdesc v = cg.getval_token(VAL_DEC, make_token(20, "42", 6, 3));
  EXPECT_EQ(v.type, VAL_LONG);
  EXPECT_EQ(v.val, 42);
  EXPECT_EQ(v.line, 6);
  EXPECT_EQ(v.column, 3);
  // The token's line also becomes the generator's current line, a side effect of getval_token that
  // plain getval is not asked for here.
  EXPECT_EQ(cg.line, 6);
}

// The first argument picks the name: 1 the line, 2 the file, 3 the function. __LINE__ is a string
// and not a number, and it uses the token's line as it is, without the one that messages add.
// __FILE__ drops the extension from the base name.
TEST_F(literals, predefined_values_are_quoted_strings) {
  cg.set_base_name("/p/prog.tmp");
  valdesc line = cg.predefined_value(1, make_token(50, "__LINE__", 8, 1));
  ASSERT_NE(line.str, nullptr);
  EXPECT_STREQ(line.str, "\"8\"");
  EXPECT_EQ(line.line, 8);
  EXPECT_EQ(line.type, VAL_STR);

  valdesc file = cg.predefined_value(2, make_token(51, "__FILE__", 8, 1));
  EXPECT_STREQ(file.str, "\"/p/prog\"");

  valdesc outside = cg.predefined_value(3, make_token(52, "__FUNCTION__", 8, 1));
  EXPECT_STREQ(outside.str, "\"\"");  // quoted like every other string

  symentry* fn = cg.fsym->add("main", TYP_INT, 0);
  // __FUNCTION__ reads the function being worked on from this pointer, so it is set before the
  // call and cleared afterwards.
  cg.act_funworksym = fn;
  valdesc inside = cg.predefined_value(3, make_token(52, "__FUNCTION__", 9, 1));
  EXPECT_STREQ(inside.str, "\"main\"");
  cg.act_funworksym = nullptr;
}

// type_name gets no generator, so the dialect it follows is shared state that set_dialect changes.
// Numbers without a name, negative ones included, give an empty text and not a null pointer.
TEST_F(literals, type_names_follow_the_dialect) {
  EXPECT_STREQ(type_name(VAL_LONG), "long");
  EXPECT_STREQ(type_name(TYP_WORD), "word");
  h.set_dialect(LANG_TARNBASIC);
  EXPECT_STREQ(type_name(VAL_LONG), "Long");
  EXPECT_STREQ(type_name(VAL_FLOAT), "Single");
  EXPECT_STREQ(type_name(TYP_WORD), "UInteger");
  EXPECT_STREQ(type_name(TYP_FUNCPTR), "Func Pointer");
  EXPECT_STREQ(type_name(20), "");
  EXPECT_STREQ(type_name(64), "");
  EXPECT_STREQ(type_name(-1), "");
}

}  // namespace
