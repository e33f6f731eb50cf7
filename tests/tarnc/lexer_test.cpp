// TC_Lexer: dispatch and longest match, comments, the OTHER bytes, lines and columns, and
// lexical errors (standard error only, a token of the failing rule's type, then EOF).
#include "token_dump.hpp"

#include "TC_Lexer.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using tarnc_test::countLines;
using tarnc_test::dumpTokens;
using tarnc_test::typesAndTexts;

// Tokens in expected are written as type, colon, text and are parted by blanks. The first colon is
// the separator, so 52:: is type 52 with the text ":" and 28::: is type 28 with "::".
struct LexCase {
  const char* name;
  std::string source;
  std::string expected;  // typesAndTexts of the tokens before EOF
};

// GoogleTest finds this overload by the argument's type and uses it when it prints a parameter.
// Without it, a failure would show the raw bytes of the struct.
void PrintTo(const LexCase& c, std::ostream* os) {
  *os << c.name;
}

// The fixture holds no state; it exists so that several groups of cases can run through the same
// test body.
class CleanLexTest : public ::testing::TestWithParam<LexCase> {};

// Inputs that lex without any error: the tokens match and nothing is printed.
TEST_P(CleanLexTest, GivesTheseTokens) {
  auto dump = dumpTokens(GetParam().source);
  EXPECT_EQ(typesAndTexts(dump), GetParam().expected);
  EXPECT_EQ(dump.err, "");
  EXPECT_EQ(dump.out, "");
}

// The longest token wins at each point, from left to right: a+++b gives ++ and then +, and <<=
// stays one token of type 26. A blank breaks a token apart, so [] is type 56 but [ ] gives 49 and
// 50. A number takes in neither a leading dot nor a minus, and 1x splits into a number and a name.
INSTANTIATE_TEST_SUITE_P(
    LongestMatch, CleanLexTest,
    ::testing::Values(
        LexCase{"ShlAssign", "a<<=b", "63:a 26:<<= 63:b"},
        LexCase{"LessThenLessEq", "a< <=b", "63:a 17:< 18:<= 63:b"},
        LexCase{"ShrAssign", "a>>=b", "63:a 27:>>= 63:b"},
        LexCase{"ShiftsAndRelations", "<< >> <= >= < >", "13:<< 14:>> 18:<= 20:>= 17:< 19:>"},
        LexCase{"EmptyBrackets", "x[]", "63:x 56:[]"},
        LexCase{"BracketsApart", "x[ ]", "63:x 49:[ 50:]"}, LexCase{"Ellipsis", "...", "40:..."},
        LexCase{"DotBeforeNumber", ".5", "54:. 66:5"}, LexCase{"Scope", "a::b", "63:a 28::: 63:b"},
        LexCase{"Colon", "a:b", "63:a 52:: 63:b"},
        LexCase{"DivAssignBeforeComment", "x/=2", "63:x 23:/= 66:2"},
        LexCase{"TwoDivisions", "x/ /y", "63:x 10:/ 10:/ 63:y"},
        LexCase{"IncrementThenPlus", "a+++b", "63:a 37:++ 11:+ 63:b"},
        LexCase{"DecrementThenMinus", "a---b", "63:a 38:-- 12:- 63:b"},
        LexCase{"LogicalAndAssignForms",
                "&& & &= || | |= ^ ^= % %=", "30:&& 4:& 33:&= 31:|| 5:| 34:|= 6:^ 36:^= 8:% 35:%="},
        LexCase{"ArithmeticAssignForms", "* *= + += - -= = == ! !=",
                "9:* 22:*= 11:+ 24:+= 12:- 25:-= 29:= 15:== 32:! 16:!="},
        LexCase{"SingleCharacters", "~$#(){};,?",
                "7:~ 21:$ 39:# 45:( 46:) 47:{ 48:} 51:; 53:, 55:?"},
        LexCase{"DollarAfterName", "x$", "63:x 21:$"}, LexCase{"NumberThenName", "1x", "66:1 63:x"},
        LexCase{"MinusIsNoPartOfTheNumber", "x=-1", "63:x 29:= 12:- 66:1"},
        LexCase{"Identifiers", "_a1 Z_9 a", "63:_a1 63:Z_9 63:a"}));

INSTANTIATE_TEST_SUITE_P(
    Comments, CleanLexTest,
    ::testing::Values(LexCase{"LineComment", "a// c /* d\nb", "63:a 63:b"},
                      LexCase{"BlockCommentDoesNotNest", "/* a /* b */c", "63:c"},
                      LexCase{"EmptyBlockComment", "/**/x", "63:x"},
                      LexCase{"SingleStarComment", "/***/x", "63:x"},
                      LexCase{"CommentEndingInTwoStars", "/* a **/x", "63:x"},
                      LexCase{"StarsInsideComment", "/* * ** *a */x", "63:x"},
                      LexCase{"CloserOutsideComment", "*/", "9:* 10:/"},
                      LexCase{"CommentAcrossLines", "/* a\r\nb\n*/x", "63:x"},
                      LexCase{"DivAssignIsNoComment", "a/=b/c", "63:a 23:/= 63:b 10:/ 63:c"}));

// These bytes are no error for the lexer: each becomes a token of type 44 by itself, even in a
// row, and the parser gets to see it. Bytes outside this set are skipped with a message, as the
// error cases show for 0xE9.
INSTANTIATE_TEST_SUITE_P(
    OtherBytes, CleanLexTest,
    ::testing::Values(LexCase{"AtSign", "@", "44:@"}, LexCase{"GraveAccent", "`", "44:`"},
                      LexCase{"Backslash", "\\", "44:\\"}, LexCase{"Umlaut", "\xE4", "44:\xE4"},
                      LexCase{"AllHighBytes", "\x80\xA7\xB0\xB4\xB5\xC4\xD6\xDC\xDF\xE4\xF6\xFC",
                              "44:\x80 44:\xA7 44:\xB0 44:\xB4 44:\xB5 44:\xC4 44:\xD6 44:\xDC "
                              "44:\xDF 44:\xE4 44:\xF6 44:\xFC"},
                      LexCase{"OtherBetweenNames", "a@b", "63:a 44:@ 63:b"}));

// Lexical errors: one line on standard error per error, nothing on standard output, and
// the failing rule's token holds everything from its start to the end of input.
struct ErrorCase {
  const char* name;
  std::string source;
  std::string expected;
  int errorLines;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

// Kept apart from the fixture above because its test expects messages, while that one requires
// standard error to be empty.
class LexErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LexErrorTest, ReportsOnStandardErrorOnly) {
  auto dump = dumpTokens(GetParam().source);
  EXPECT_EQ(typesAndTexts(dump), GetParam().expected);
  EXPECT_EQ(countLines(dump.err), GetParam().errorLines) << dump.err;
  EXPECT_EQ(dump.out, "");
  // Even after an error the lexer has to reach the end token, so a caller that reads up to it will
  // stop.
  EXPECT_EQ(dump.tokens.back().type, antlr::Token::EOF_TYPE);
}

// Some literals are split because a hex escape takes in every hex digit that follows, and b is
// one. The zero byte is added as a separate string, since a string built from a plain literal
// would end there. Those four control bytes give four messages. In the unfinished cases there is
// one message and the rest of the input goes into the token, as in "..y z".
INSTANTIATE_TEST_SUITE_P(
    Lexical, LexErrorTest,
    ::testing::Values(ErrorCase{"ByteE9IsSkipped",
                                "a\xE9"
                                "b",
                                "63:a 63:b", 1},
                      ErrorCase{"ByteFFIsSkipped",
                                "a\xFF"
                                "b",
                                "63:a 63:b", 1},
                      ErrorCase{"ControlBytesAreSkipped",
                                std::string("a\x01\x1A\x7F", 4) + std::string(1, '\0') + "b",
                                "63:a 63:b", 4},
                      ErrorCase{"LineCommentAtEndOfInput", "a // last", "63:a 42:// last", 1},
                      ErrorCase{"LineCommentEndingInCr", "// x\ry\n", "42:// x\ry\n", 1},
                      ErrorCase{"UnclosedBlockComment", "a /* b\nc", "63:a 43:/* b\nc", 1},
                      ErrorCase{"BlockCommentStarAtEnd", "/* b *", "43:/* b *", 1},
                      ErrorCase{"TwoDotsThenOther", "x..y z", "63:x 40:..y z", 1},
                      ErrorCase{"TwoDotsAtEndOfInput", "x..", "63:x 40:..", 1}));

// The run time's recovery consumes "the offending character" also when that is the end of
// input; its text must then not grow by a 0xFF byte (the end marker -1 taken as a char).
TEST(LexerRecovery, ConsumingAtEndOfInputAppendsNothing) {
  // Each source stops in the middle of a token, in a comment, an ellipsis, a character or a
  // string; the last one ends right behind a backslash.
  for (const char* source : {"// x", "/* x", "..", "'a", "\"abc", "\"a\\"}) {
    auto dump = dumpTokens(source);
    // The two tokens are the unfinished one and the end of input.
    ASSERT_EQ(dump.tokens.size(), 2u) << source;
    EXPECT_EQ(dump.tokens[0].text, source);
    EXPECT_EQ(dump.tokens[0].text.find('\xFF'), std::string::npos) << source;
    EXPECT_EQ(countLines(dump.err), 1) << source;
  }
}

struct PositionCase {
  const char* name;
  std::string source;
  int line;  // of the last token before EOF
  int column;
};

// Shows only the case name, as for the other parameter types.
void PrintTo(const PositionCase& c, std::ostream* os) {
  *os << c.name;
}

class PositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PositionTest, LastTokenStartsHere) {
  auto dump = dumpTokens(GetParam().source);
  // The token before the last is read next, so there must be at least two.
  ASSERT_GE(dump.tokens.size(), 2u);
  const auto& last = dump.tokens[dump.tokens.size() - 2];
  EXPECT_EQ(last.line, GetParam().line);
  EXPECT_EQ(last.column, GetParam().column);
}

INSTANTIATE_TEST_SUITE_P(LinesAndColumns, PositionTest,
                         ::testing::Values(PositionCase{"FirstToken", "x", 1, 1},
                                           PositionCase{"TabAtColumn1", "\tx", 1, 9},
                                           PositionCase{"TabAtColumn9", "\t\tx", 1, 17},
                                           PositionCase{"TabAtColumn12", "abcdefghijk\tx", 1, 17},
                                           PositionCase{"TabAtColumn8", "abcdefg\tx", 1, 9},
                                           PositionCase{"CrIsOneColumnAndNoLine", "a\rb", 1, 3},
                                           PositionCase{"LineFeed", "a\n  b", 2, 3},
                                           PositionCase{"LineComment", "// c\n\nb", 3, 1},
                                           PositionCase{"BlockComment", "/*\n\n*/x", 3, 3},
                                           PositionCase{"AfterStringWithLineEnd", "\"ab\nx", 2, 1},
                                           PositionCase{"StringAcrossLinesKeepsItsStart",
                                                        "  x\n \"ab\n\"cd\"", 2, 2}));

// Reading past the end must be harmless, however often it is done: each further call gives the end
// token again, with empty text.
TEST(LexerEnd, EveryCallAfterTheEndGivesEofAgain) {
  std::istringstream input("a");
  TC_Lexer lexer(input);
  EXPECT_EQ(lexer.nextToken()->getType(), 63);
  for (int i = 0; i < 3; ++i) {
    antlr::RefToken token = lexer.nextToken();
    EXPECT_EQ(token->getType(), antlr::Token::EOF_TYPE);
    EXPECT_EQ(token->getText(), "");
  }
}

// No input is not an error, so the end token comes alone and without a message.
TEST(LexerEnd, EmptyInputIsOnlyEof) {
  auto dump = dumpTokens("");
  ASSERT_EQ(dump.tokens.size(), 1u);
  EXPECT_EQ(dump.tokens[0].type, antlr::Token::EOF_TYPE);
  EXPECT_EQ(dump.err, "");
}

TEST(LexerLine, SetLineCountsOnFromTheNewValue) {
  std::istringstream input("a\nb\nc");
  TC_Lexer lexer(input);
  EXPECT_EQ(lexer.nextToken()->getLine(), 1);
  lexer.setLine(41);
  EXPECT_EQ(lexer.nextToken()->getLine(), 42);
  EXPECT_EQ(lexer.nextToken()->getLine(), 43);
}

}  // namespace
