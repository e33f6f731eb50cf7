// The TarnC vocabulary: token numbers and names, the keyword table, and the parser's
// token-name lookups (including the correction for negative types).
#include "token_dump.hpp"

#include "TC_Lexer.hpp"
#include "TC_Parser.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using tarnc_test::dumpTokens;

// The complete name table, index = token type. These names appear in syntax-error messages.
const char* const kExpectedNames[111] = {
    "<0>",
    "EOF",
    "<2>",
    "NULL_TREE_LOOKAHEAD",
    "AND",
    "OR",
    "XOR",
    "INV",
    "MOD",
    "MULT",
    "DIV",
    "PLUS",
    "MINUS",
    "SHL",
    "SHR",
    "EQUALS",
    "NOT_EQUALS",
    "LESS",
    "LESSEQ",
    "GREAT",
    "GREATEQ",
    "DOLLAR",
    "MULTASGN",
    "DIVASGN",
    "PLUSASGN",
    "MINUSASGN",
    "SHLASGN",
    "SHRASGN",
    "SCOPE",
    "ASSIGN",
    "ANDL",
    "ORL",
    "NOT",
    "ANDASGN",
    "ORASGN",
    "MODASGN",
    "XORASGN",
    "INC",
    "DEC",
    "HASH",
    "ELLIPSIS",
    "WHITESPACE",
    "SINGLE_COMMENT",
    "MULTI_COMMENT",
    "OTHER",
    "(",
    ")",
    "{",
    "}",
    "[",
    "]",
    ";",
    ":",
    ",",
    ".",
    "?",
    "[]",
    "DIGIT",
    "SIGN",
    "UNSIGNEDSUFFIX",
    "LONGSUFFIX",
    "EXPONENT",
    "CONSTANT",
    "Symbolnamen",
    "\"xline\"",
    "\"line\"",
    "DECIMALINT",
    "STRING_LITERAL",
    "\"pragma\"",
    "\"thread\"",
    "\"typedef\"",
    "\"struct\"",
    "\"union\"",
    "\"extern\"",
    "\"void\"",
    "\"opc\"",
    "\"asm\"",
    "\"signed\"",
    "\"unsigned\"",
    "\"int\"",
    "\"char\"",
    "\"long\"",
    "\"static\"",
    "\"flash\"",
    "\"byte\"",
    "\"word\"",
    "\"dword\"",
    "\"float\"",
    "\"ptr\"",
    "\"break\"",
    "\"continue\"",
    "\"return\"",
    "\"goto\"",
    "\"if\"",
    "\"else\"",
    "\"while\"",
    "\"do\"",
    "\"for\"",
    "\"switch\"",
    "\"case\"",
    "\"default\"",
    "\"sizeof\"",
    "CHAR_LITERAL",
    "FLOAT",
    "\"true\"",
    "\"false\"",
    "\"__LINE__\"",
    "\"__FILE__\"",
    "\"__FUNCTION__\"",
    "HEXAINT",
    "BINAINT",
};

// The members refer to one another and are constructed in this order: the lexer reads from input
// and the parser from the lexer. The input is empty because the tests of this fixture only query
// the token names.
struct ParserFixture : ::testing::Test {
  std::istringstream input{""};
  TC_Lexer lexer{input};
  TC_Parser parser{lexer};
};

TEST_F(ParserFixture, NameTableHoldsEveryTypeInOrderAndEndsWithNull) {
  // Stops the test if the count differs, since the loop below indexes the parser's table with the
  // expected 111 types.
  ASSERT_EQ(parser.getNumTokens(), 111);
  const char* const* names = parser.getTokenNames();
  for (int type = 0; type < 111; ++type) {
    // A null before index 111 would mean that the table ends early, so the test stops there
    // instead of reading on.
    ASSERT_NE(names[type], nullptr) << "type " << type;
    EXPECT_STREQ(names[type], kExpectedNames[type]) << "type " << type;
    // Checks the lookup method as well as the raw table, as both have to give the same name for a
    // type.
    EXPECT_STREQ(parser.getTokenName(type), kExpectedNames[type]) << "type " << type;
  }
  // Index 111 is one past the last type, so the table holds 112 pointers, the last of them the
  // terminator.
  EXPECT_EQ(names[111], nullptr);
}

// Tries the first number behind the table, then one just before it and one far before it. The
// three valid lookups at the end make sure that the range check does not turn away real types.
TEST_F(ParserFixture, TokenNameOutsideTheTableIsNull) {
  EXPECT_EQ(parser.getTokenName(111), nullptr);
  // Negative types would index before the table without the post-generation correction.
  EXPECT_EQ(parser.getTokenName(-1), nullptr);
  EXPECT_EQ(parser.getTokenName(-1000000), nullptr);
  EXPECT_STREQ(parser.getTokenName(1), "EOF");
  EXPECT_STREQ(parser.getTokenName(63), "Symbolnamen");
  EXPECT_STREQ(parser.getTokenName(64), "\"xline\"");
}

// Ties the enumerators to fixed numbers, which the other tests write as plain literals, such as 63
// for a name. The name table cannot show this for each of them: type 56 is listed as "[]" and type
// 63 as "Symbolnamen", not by their enumerators.
TEST(Vocabulary, EnumeratorsOfTheUpperCaseRowsCarryTheirNumbers) {
  EXPECT_EQ(TC_LexerTokenTypes::AND, 4);
  EXPECT_EQ(TC_LexerTokenTypes::SHLASGN, 26);
  EXPECT_EQ(TC_LexerTokenTypes::ELLIPSIS, 40);
  EXPECT_EQ(TC_LexerTokenTypes::OTHER, 44);
  EXPECT_EQ(TC_LexerTokenTypes::EMPTY_BRACKETS, 56);
  EXPECT_EQ(TC_LexerTokenTypes::CONSTANT, 62);
  EXPECT_EQ(TC_LexerTokenTypes::ID, 63);
  EXPECT_EQ(TC_LexerTokenTypes::DECIMALINT, 66);
  EXPECT_EQ(TC_LexerTokenTypes::STRING_LITERAL, 67);
  EXPECT_EQ(TC_LexerTokenTypes::CHAR_LITERAL, 102);
  EXPECT_EQ(TC_LexerTokenTypes::FLOAT, 103);
  EXPECT_EQ(TC_LexerTokenTypes::HEXAINT, 109);
  EXPECT_EQ(TC_LexerTokenTypes::BINAINT, 110);
  EXPECT_EQ(TC_LexerTokenTypes::NULL_TREE_LOOKAHEAD, 3);
}

// Every keyword lexes to its type, and the name table names it with its quotes.
TEST(Vocabulary, EveryKeywordLexesToItsType) {
  int keywords = 0;
  for (int type = 0; type < 111; ++type) {
    std::string name = kExpectedNames[type];
    // Only keywords are stored with quotes around them. Entries such as "(" or "EOF" do not begin
    // with a quote and are skipped.
    if (name.size() < 3 || name.front() != '"') continue;
    ++keywords;
    // Drops the two quotes: the entry for int has 5 characters, and the 3 from index 1 are the
    // word itself.
    std::string word = name.substr(1, name.size() - 2);
    auto dump = dumpTokens(word);
    // One token for the word and one for EOF. More would mean that the word was split, and the
    // assertion also guards the access to tokens[0].
    ASSERT_EQ(dump.tokens.size(), 2u) << word;
    EXPECT_EQ(dump.tokens[0].type, type) << word;
    EXPECT_EQ(dump.tokens[0].text, word);
  }
  // Guards the filter above: if it skipped entries by mistake, the loop would check fewer words
  // and still pass. The 41 are types 64 and 65, the 34 from 68 to 101 and the 5 from 104 to 108.
  EXPECT_EQ(keywords, 41);
}

// A word that is no keyword is expected as type 63, the ordinary name.
struct WordCase {
  const char* text;
  int type;
};

class KeywordTest : public ::testing::TestWithParam<WordCase> {};

// The text must come back unchanged too, so a word that differs from a keyword only in case keeps
// its spelling.
TEST_P(KeywordTest, ComparesExactlyAndCaseSensitively) {
  auto dump = dumpTokens(GetParam().text);
  ASSERT_EQ(dump.tokens.size(), 2u);
  EXPECT_EQ(dump.tokens[0].type, GetParam().type) << GetParam().text;
  EXPECT_EQ(dump.tokens[0].text, GetParam().text);
}

// The names with type 63 are mostly near misses: "Int" and "INT" differ from a keyword in case,
// "int_" and "xline2" are longer than one, and "__LINE" is the beginning of one. A match on a
// prefix or without regard to case would fail here.
INSTANTIATE_TEST_SUITE_P(
    Words, KeywordTest,
    ::testing::Values(WordCase{"line", 65}, WordCase{"ptr", 88}, WordCase{"byte", 84},
                      WordCase{"true", 104}, WordCase{"__FUNCTION__", 108}, WordCase{"signed", 77},
                      WordCase{"unsigned", 78}, WordCase{"int", 79}, WordCase{"Int", 63},
                      WordCase{"INT", 63}, WordCase{"int_", 63}, WordCase{"Line", 63},
                      WordCase{"TRUE", 63}, WordCase{"Sizeof", 63}, WordCase{"main", 63},
                      WordCase{"__LINE", 63}, WordCase{"_", 63}, WordCase{"xline2", 63}));

}  // namespace
