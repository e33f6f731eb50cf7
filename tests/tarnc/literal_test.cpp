// The literal rule of TC_Lexer: which characters belong to which literal, its type and its
// exact text.
#include "token_dump.hpp"

#include <gtest/gtest.h>

namespace {

using tarnc_test::countLines;
using tarnc_test::dumpTokens;
using tarnc_test::typesAndTexts;

// One source text and the tokens the lexer must make of it. The same struct serves all five tables
// below, so a field added here has to be filled in each of them.
struct LiteralCase {
  // Names the case in failure output through PrintTo; the test compares nothing with it.
  const char* name;
  std::string source;
  // Each token is written as type:text, with a blank between tokens. Texts are raw, so a blank or
  // line end may belong to a token: "62:''x y" is one token, "66:10L 63:U" is two.
  std::string expected;  // typesAndTexts before EOF
  // Number of lines expected on the error stream; a literal that is cut short but still accepted
  // has 0.
  int errorLines;
};

// GoogleTest finds this overload by argument lookup and prints the short name, where it would
// otherwise dump the bytes or fields of the parameter.
void PrintTo(const LiteralCase& c, std::ostream* os) {
  *os << c.name;
}

class LiteralTest : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(LiteralTest, GivesTheseTokens) {
  auto dump = dumpTokens(GetParam().source);
  EXPECT_EQ(typesAndTexts(dump), GetParam().expected);
  // The captured error text is added to the message, since a wrong count alone would not show what
  // the lexer complained about.
  EXPECT_EQ(countLines(dump.err), GetParam().errorLines) << dump.err;
  EXPECT_EQ(dump.out, "");
}

// A decimal number takes as many characters as fit, and the rest starts a new token without an
// error. The suffix order is fixed: in 10UL both letters belong to the number, in 10LU only the L
// does and U becomes a token of type 63. A leading zero changes nothing, so 09 stays type 66.
INSTANTIATE_TEST_SUITE_P(
    Decimal, LiteralTest,
    ::testing::Values(LiteralCase{"Plain", "10", "66:10", 0},
                      LiteralCase{"Unsigned", "10U", "66:10U", 0},
                      LiteralCase{"UnsignedLongLower", "10ul", "66:10ul", 0},
                      LiteralCase{"Long", "10L", "66:10L", 0},
                      LiteralCase{"UnsignedLong", "10UL", "66:10UL", 0},
                      LiteralCase{"LongBeforeUnsignedEndsTheNumber", "10LU", "66:10L 63:U", 0},
                      LiteralCase{"LeadingZero", "09", "66:09", 0},
                      LiteralCase{"OtherLetterEndsTheNumber", "12x3", "66:12 63:x3", 0}));

// Digits are taken only while they suit the prefix: 0b12 gives 0b1 and then the decimal 2, and
// 0x1.5 falls into three tokens because a hex number has no fraction. A prefix with no valid digit
// after it is a token of its own, type 44, and writes no error line.
INSTANTIATE_TEST_SUITE_P(
    HexAndBinary, LiteralTest,
    ::testing::Values(LiteralCase{"Hex", "0x1F", "109:0x1F", 0},
                      LiteralCase{"HexUpperPrefixUnsigned", "0X1fu", "109:0X1fu", 0},
                      LiteralCase{"HexLong", "0xffL", "109:0xffL", 0},
                      LiteralCase{"HexThenDot", "0x1.5", "109:0x1 54:. 66:5", 0},
                      LiteralCase{"HexThenLetter", "0x1G", "109:0x1 63:G", 0},
                      LiteralCase{"Binary", "0b101", "110:0b101", 0},
                      LiteralCase{"BinaryUpperUnsignedLong", "0B1UL", "110:0B1UL", 0},
                      LiteralCase{"BinaryThenDigit", "0b12", "110:0b1 66:2", 0},
                      LiteralCase{"BarePrefixBeforeNonBinaryDigit", "0b2", "44:0b 66:2", 0},
                      LiteralCase{"BareHexPrefixThenBlank", "0x ", "44:0x", 0},
                      LiteralCase{"BareHexPrefixAtEnd", "0x", "44:0x", 0},
                      LiteralCase{"BareHexPrefixThenLetter", "0xg", "44:0x 63:g", 0}));

INSTANTIATE_TEST_SUITE_P(
    Float, LiteralTest,
    ::testing::Values(LiteralCase{"Fraction", "1.5", "103:1.5", 0},
                      LiteralCase{"TrailingDot", "1.", "103:1.", 0},
                      LiteralCase{"Exponent", "1e5", "103:1e5", 0},
                      LiteralCase{"EverythingLower", "1.5e-3f", "103:1.5e-3f", 0},
                      LiteralCase{"SuffixOnly", "2f", "103:2f", 0},
                      LiteralCase{"SuffixOnlyUpper", "2F", "103:2F", 0},
                      LiteralCase{"ExponentWithoutDigits", "1e", "103:1e", 0},
                      LiteralCase{"ExponentSignWithoutDigits", "1E+", "103:1E+", 0},
                      LiteralCase{"ExponentSignBeforeOperator", "1e+ x", "103:1e+ 63:x", 0},
                      LiteralCase{"LongSuffixEndsAFloat", "1.5L", "103:1.5 63:L", 0},
                      LiteralCase{"SecondDotEndsTheNumber", "1.2.3", "103:1.2 54:. 66:3", 0},
                      LiteralCase{"ExponentThenSuffix", "3E2F", "103:3E2F", 0}));

// The escapes are those of C++ source: "'\\n'" is the four characters quote, backslash, n, quote,
// and the token keeps them unconverted. In the three error cases the type 62 token takes all
// remaining input, even past a line end, with one error line.
INSTANTIATE_TEST_SUITE_P(
    Character, LiteralTest,
    ::testing::Values(LiteralCase{"One", "'a'", "102:'a'", 0},
                      LiteralCase{"Two", "'ab'", "102:'ab'", 0},
                      LiteralCase{"EscapeIsKeptRaw", "'\\n'", "102:'\\n'", 0},
                      LiteralCase{"BackslashProtectsAnApostrophe", "'\\'' ", "102:'\\''", 0},
                      LiteralCase{"EmptyIsAnError", "''x y", "62:''x y", 1},
                      LiteralCase{"LineEndBeforeClose", "'a\nb", "62:'a\nb", 1},
                      LiteralCase{"EndOfInputBeforeClose", "'ab", "62:'ab", 1}));

// A line end closes an open part without an error and stays in the token's text. If the next
// character is a quote, the following part joins the same token; a blank between parts prevents
// that. Only the end of input, or a backslash right before a line end, makes the type 62 error
// token that takes the rest.
INSTANTIATE_TEST_SUITE_P(
    String, LiteralTest,
    ::testing::Values(LiteralCase{"Empty", "\"\"", "67:\"\"", 0},
                      LiteralCase{"EscapedQuoteStaysInside", "\"a\\\"b\" x", "67:\"a\\\"b\" 63:x",
                                  0},
                      LiteralCase{"TouchingPartsAreOneToken", "\"a\"\"b\"", "67:\"a\"\"b\"", 0},
                      LiteralCase{"BlankSeparatesTokens", "\"a\" \"b\"", "67:\"a\" 67:\"b\"", 0},
                      LiteralCase{"PartEndsAtLineEnd", "\"abc\nx", "67:\"abc\n 63:x", 0},
                      LiteralCase{"PartEndsAtCr", "\"ab\rx", "67:\"ab\r 63:x", 0},
                      LiteralCase{"NextLineJoins", "\"abc\n\"def\";", "67:\"abc\n\"def\" 51:;", 0},
                      LiteralCase{"KeywordTextInsideString", "\"int\"", "67:\"int\"", 0},
                      LiteralCase{"BackslashBeforeLineEnd", "\"a\\\nb", "62:\"a\\\nb", 1},
                      LiteralCase{"BackslashAtEnd", "\"a\\", "62:\"a\\", 1},
                      LiteralCase{"UnterminatedAtEnd", "x \"abc", "63:x 62:\"abc", 1}));

TEST(StringPosition, TokenSpanningLinesCarriesItsOpeningQuote) {
  auto dump = dumpTokens("x = \"ab\n\"cd\" y");
  // Five tokens: x, =, the string, y and EOF. It is an ASSERT because the lines below index into
  // the list.
  ASSERT_EQ(dump.tokens.size(), 5u);
  EXPECT_EQ(dump.tokens[2].type, 67);
  EXPECT_EQ(dump.tokens[2].line, 1);
  EXPECT_EQ(dump.tokens[2].column, 5);
  EXPECT_EQ(dump.tokens[3].text, "y");
  EXPECT_EQ(dump.tokens[3].line, 2);
  EXPECT_EQ(dump.tokens[3].column, 6);
}

}  // namespace
