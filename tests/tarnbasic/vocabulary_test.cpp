// The TarnBasic vocabulary: token numbers, the parser's token-name table and the keyword
// table (case-sensitive, whole texts only).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "TBAS_Lexer.hpp"
#include "TBAS_Parser.hpp"
#include "tbas_harness.hpp"

namespace {

using T = TBAS_LexerTokenTypes;

// One table row serves both directions: text is fed to the lexer and, put in double quotes, is
// also the name expected from the parser's table for type.
struct keyword {
  const char* text;
  int type;
};

// All 54 keywords with their numbers.
const keyword kKeywords[] = {
    {"And", 4},        {"Or", 5},         {"Xor", 6},
    {"Not", 7},        {"Mod", 8},        {"xline", 58},
    {"line", 59},      {"pragma", 62},    {"thread", 63},
    {"Structure", 64}, {"End", 65},       {"Union", 66},
    {"Typedef", 67},   {"Dim", 68},       {"Static", 69},
    {"Flash", 70},     {"As", 71},        {"Sub", 75},
    {"Opc", 76},       {"Asm", 77},       {"ByRef", 78},
    {"ByVal", 79},     {"Char", 80},      {"Byte", 81},
    {"Integer", 82},   {"UInteger", 83},  {"Long", 84},
    {"Word", 85},      {"ULong", 86},     {"Single", 87},
    {"Pointer", 88},   {"Exit", 89},      {"Return", 90},
    {"Goto", 91},      {"Lab", 92},       {"If", 93},
    {"Then", 94},      {"ElseIf", 95},    {"Else", 96},
    {"Do", 97},        {"While", 98},     {"Loop", 99},
    {"For", 100},      {"To", 101},       {"Step", 102},
    {"Next", 103},     {"Select", 104},   {"Case", 105},
    {"SizeOf", 106},   {"True", 109},     {"False", 110},
    {"__LINE__", 111}, {"__FILE__", 112}, {"__FUNCTION__", 113},
};

// Each keyword is lexed alone from its own source. The quotes tell keyword names from the names of
// other types: type 68 must be named "Dim" with the quotes, while type 73 is plain COMMA in the
// test below.
TEST(TbasVocabulary, EveryKeywordLexesAsItsTypeAndItsNameIsQuoted) {
  // The array size is deduced from its rows, so a row added or dropped without changing this
  // number stops the compile.
  static_assert(std::size(kKeywords) == 54);
  // The empty stream only lets the lexer and parser be constructed. No rule is run on them; the
  // parser is asked for names alone.
  std::istringstream none;
  TBAS_Lexer lexer(none);
  TBAS_Parser parser(lexer);
  for (const keyword& k : kKeywords) {
    SCOPED_TRACE(k.text);
    const auto lexed = tbas_test::lex(k.text);
    // Two tokens are the keyword and the one that closes the input. ASSERT is needed because the
    // next line reads tokens[0].
    ASSERT_EQ(lexed.tokens.size(), 2u);
    EXPECT_EQ(lexed.tokens[0]->getType(), k.type);
    EXPECT_STREQ(parser.getTokenName(k.type), ("\"" + std::string(k.text) + "\"").c_str());
  }
}

// Covers types that are not keywords: named classes, quoted punctuation shown without quotes, and
// the unassigned numbers 0 and 2, which still fill a slot as <0> and <2>.
TEST(TbasVocabulary, NamesOfTheOtherTypes) {
  std::istringstream none;
  TBAS_Lexer lexer(none);
  TBAS_Parser parser(lexer);
  // The count is the highest number, 116, plus one, since numbering starts at 0.
  EXPECT_EQ(parser.getNumTokens(), 117);
  const struct {
    int type;
    const char* name;
  } names[] = {
      {0, "<0>"},
      {1, "EOF"},
      {2, "<2>"},
      {3, "NULL_TREE_LOOKAHEAD"},
      {9, "BAS_HASH"},
      {32, "BAS_ELLIPSIS"},
      {33, "BAS_WHITESPACE"},
      {37, "MULTI_COMMENT"},
      {38, "BAS_OTHER"},
      {39, "BAS_UNWANTED"},
      {40, "("},
      {41, ")"},
      {42, "{"},
      {43, "}"},
      {44, "["},
      {45, "]"},
      {46, ";"},
      {47, ":"},
      {48, ","},
      {49, "."},
      {50, "?"},
      {51, "BAS_DIGIT"},
      {54, "LONGSUFFIX"},
      {56, "BAS_CONSTANT"},
      {57, "Symbolnamen"},
      {60, "BAS_DECIMALINT"},
      {61, "BAS_STRING_LITERAL"},
      {72, "ID"},
      {73, "COMMA"},
      {74, "SEMI"},
      {107, "BAS_CHAR_LITERAL"},
      {108, "BAS_FLOAT"},
      {114, "BAS_HEXAINT"},
      {115, "BAS_HEXAINT2"},
      {116, "BAS_BINAINT"},
  };
  for (const auto& n : names) {
    SCOPED_TRACE(n.type);
    ASSERT_NE(parser.getTokenName(n.type), nullptr);
    EXPECT_STREQ(parser.getTokenName(n.type), n.name);
  }
  // Beyond the table, and below it, there is no name.
  EXPECT_EQ(parser.getTokenName(117), nullptr);
  EXPECT_EQ(parser.getTokenName(200), nullptr);
  // A negative type needs its own lower bound check; comparing with the count alone would let -1
  // through.
  EXPECT_EQ(parser.getTokenName(-1), nullptr);
  // getTokenNames gives the bare table, so the loop itself must stay within 0 to 116.
  for (int type = 0; type < 117; ++type) EXPECT_NE(parser.getTokenNames()[type], nullptr) << type;
}

// Ties the lexer's constants to the bare numbers used in the two tables above. A constant and its
// display name may differ: BAS_IDENT is 57, which is named Symbolnamen, and BAS_QUESTION is 50,
// which is named by its character.
TEST(TbasVocabulary, NumbersOfTheTokenTypes) {
  EXPECT_EQ(T::BAS_HASH, 9);
  EXPECT_EQ(T::BAS_MULT, 10);
  EXPECT_EQ(T::BAS_MINUS, 13);
  EXPECT_EQ(T::BAS_GREATEQ, 21);
  EXPECT_EQ(T::BAS_DOLLAR, 22);
  EXPECT_EQ(T::BAS_SHRASGN, 28);
  EXPECT_EQ(T::BAS_ELLIPSIS, 32);
  EXPECT_EQ(T::BAS_UNDERLINE, 34);
  EXPECT_EQ(T::BAS_LES, 35);
  EXPECT_EQ(T::BAS_UNWANTED, 39);
  EXPECT_EQ(T::BAS_QUESTION, 50);
  EXPECT_EQ(T::BAS_EXPONENT, 55);
  EXPECT_EQ(T::BAS_IDENT, 57);
  EXPECT_EQ(T::ID, 72);
  EXPECT_EQ(T::SEMI, 74);
  EXPECT_EQ(T::BAS_CHAR_LITERAL, 107);
  EXPECT_EQ(T::BAS_BINAINT, 116);
}

// Keywords are whole, case-sensitive texts.
TEST(TbasVocabulary, OnlyTheExactTextIsAKeyword) {
  // Three ways to miss a keyword: other case (sub, ANd), extra characters around one (Integer1,
  // _Sub), and two joined without a space (EndSelect).
  const char* const identifiers[] = {"sub",    "SUB",  "if",      "DIM",      "dim",
                                     "Pragma", "Line", "Thread",  "Integer1", "EndSelect",
                                     "_Sub",   "ANd",  "__line__"};
  for (const char* text : identifiers) {
    SCOPED_TRACE(text);
    const auto lexed = tbas_test::lex(text);
    ASSERT_EQ(lexed.tokens.size(), 2u);
    EXPECT_EQ(lexed.tokens[0]->getType(), T::BAS_IDENT);
    // The text must come back as written, which shows that case is not folded on the way.
    EXPECT_EQ(lexed.tokens[0]->getText(), text);
  }
}

}  // namespace
