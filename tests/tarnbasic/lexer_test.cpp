// The TarnBasic lexer: the ordered tests of its dispatch, literals of every form, line
// ends, continuations, comments, columns after tabs, and the lexical errors that swallow
// the rest of the input into one token.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "TBAS_Lexer.hpp"
#include "TBAS_Parser.hpp"
#include "tbas_harness.hpp"

namespace {

using T = TBAS_LexerTokenTypes;

// "NAME[text]" per token, blank-separated, with the parser's token names (identifiers are
// "Symbolnamen") and the line end written as \n.
std::string describe(const tbas_test::Lexed& lexed) {
  static std::istringstream none;
  static TBAS_Lexer lexer(none);
  static TBAS_Parser parser(lexer);
  std::string result;
  for (const auto& t : lexed.tokens) {
    std::string text;
    for (char c : t->getText()) text += c == '\n' ? std::string("\\n") : std::string(1, c);
    if (!result.empty()) result += " ";
    const char* name = parser.getTokenName(t->getType());
    result += std::string(name ? name : "?") + "[" + text + "]";
  }
  return result;
}

struct lex_case {
  const char* input;
  const char* tokens;
};

// Cases without a lexical error: nothing on standard error.
const lex_case kCases[] = {
    // Operators: the longest form wins, in the dispatch's order.
    {"a<<=b", "Symbolnamen[a] BAS_SHLASGN[<<=] Symbolnamen[b] EOF[]"},
    {"a<<b", "Symbolnamen[a] BAS_SHL[<<] Symbolnamen[b] EOF[]"},
    {"a< <b", "Symbolnamen[a] BAS_LESS[<] BAS_LESS[<] Symbolnamen[b] EOF[]"},
    {"<>><", "BAS_NOT_EQUALS[<>] BAS_GREAT[>] BAS_LESS[<] EOF[]"},
    {">>= >> >= > <=",
     "BAS_SHRASGN[>>=] BAS_SHR[>>] BAS_GREATEQ[>=] BAS_GREAT[>] BAS_LESSEQ[<=] EOF[]"},
    {"*= /= += -= :: ++ -- ...",
     "BAS_MULTASGN[*=] BAS_DIVASGN[/=] BAS_PLUSASGN[+=] BAS_MINUSASGN[-=] BAS_SCOPE[::] "
     "BAS_INC[++] BAS_DEC[--] BAS_ELLIPSIS[...] EOF[]"},
    {"* / + - = : . # $",
     "BAS_MULT[*] BAS_DIV[/] BAS_PLUS[+] BAS_MINUS[-] BAS_EQUALS[=] :[:] .[.] "
     "BAS_HASH[#] BAS_DOLLAR[$] EOF[]"},
    {"()[]{};,?", "([(] )[)] [[[] ][]] {[{] }[}] ;[;] ,[,] ?[?] EOF[]"},
    {"!%^~@|",
     "BAS_UNWANTED[!] BAS_UNWANTED[%] BAS_UNWANTED[^] BAS_UNWANTED[~] BAS_UNWANTED[@] "
     "BAS_UNWANTED[|] EOF[]"},
    {"\\`", "BAS_OTHER[\\] BAS_OTHER[`] EOF[]"},
    {"a\xE4"
     "b",
     "Symbolnamen[a] BAS_OTHER[\xE4] Symbolnamen[b] EOF[]"},
    {"Sub x", "\"Sub\"[Sub] Symbolnamen[x] EOF[]"},
    {"_abc _=1", "Symbolnamen[_abc] Symbolnamen[_] BAS_EQUALS[=] BAS_DECIMALINT[1] EOF[]"},
    // Integer literals.
    {"0x1F 0X1f &H1F", "BAS_HEXAINT[0x1F] BAS_HEXAINT[0X1f] BAS_HEXAINT2[&H1F] EOF[]"},
    {"&h1F", "BAS_OTHER[&] Symbolnamen[h1F] EOF[]"},
    {"0x1FUL 0x1FLU", "BAS_HEXAINT[0x1FUL] BAS_HEXAINT[0x1FL] Symbolnamen[U] EOF[]"},
    {"0xG", "BAS_OTHER[0x] Symbolnamen[G] EOF[]"},
    {"0b2", "BAS_OTHER[0b] BAS_DECIMALINT[2] EOF[]"},
    {"&HG", "BAS_OTHER[&H] Symbolnamen[G] EOF[]"},
    {"&", "BAS_OTHER[&] EOF[]"},
    {"0b1010 0B1u 0b12",
     "BAS_BINAINT[0b1010] BAS_BINAINT[0B1u] BAS_BINAINT[0b1] BAS_DECIMALINT[2] EOF[]"},
    {"007 12uL 5L", "BAS_DECIMALINT[007] BAS_DECIMALINT[12uL] BAS_DECIMALINT[5L] EOF[]"},
    // Floats: digits followed by ".", "e", "E", "f" or "F".
    {"1.5 1. 1e5 1E+5 2.5e-3f 3F 3e",
     "BAS_FLOAT[1.5] BAS_FLOAT[1.] BAS_FLOAT[1e5] BAS_FLOAT[1E+5] BAS_FLOAT[2.5e-3f] BAS_FLOAT[3F] "
     "BAS_FLOAT[3e] EOF[]"},
    {"1.5L", "BAS_FLOAT[1.5] Symbolnamen[L] EOF[]"},
    {"1..2", "BAS_FLOAT[1.] .[.] BAS_DECIMALINT[2] EOF[]"},
    {".5", ".[.] BAS_DECIMALINT[5] EOF[]"},
    // Strings and characters.
    {"\"a\"\"b\"", "BAS_STRING_LITERAL[\"a\"\"b\"] EOF[]"},
    {"\"a\" \"b\"", "BAS_STRING_LITERAL[\"a\"] BAS_STRING_LITERAL[\"b\"] EOF[]"},
    {"\"\"", "BAS_STRING_LITERAL[\"\"] EOF[]"},
    {"\"a\\\"b\"", "BAS_STRING_LITERAL[\"a\\\"b\"] EOF[]"},
    {"\"Sub\"", "BAS_STRING_LITERAL[\"Sub\"] EOF[]"},
    {"\"open\nx", "BAS_STRING_LITERAL[\"open\\n] Symbolnamen[x] EOF[]"},
    {"&\"A\" &\"AB\"", "BAS_CHAR_LITERAL[&\"A\"] BAS_CHAR_LITERAL[&\"AB\"] EOF[]"},
    // Line ends, continuations, comments.
    {"x = _  \n1\n", "Symbolnamen[x] BAS_EQUALS[=] BAS_DECIMALINT[1] BAS_LES[\\n] EOF[]"},
    {"x = 1 ' note\n", "Symbolnamen[x] BAS_EQUALS[=] BAS_DECIMALINT[1] BAS_LES[\\n] EOF[]"},
    {"x\r\ny", "Symbolnamen[x] BAS_LES[\\n] Symbolnamen[y] EOF[]"},
    {"/* a /* b */ */", "BAS_MULT[*] BAS_DIV[/] EOF[]"},
    {"/**/x/***/y", "Symbolnamen[x] Symbolnamen[y] EOF[]"},
    {"/* *\n* */z", "Symbolnamen[z] EOF[]"},
};

TEST(TbasLexer, TokenTables) {
  for (const lex_case& c : kCases) {
    SCOPED_TRACE(c.input);
    const auto lexed = tbas_test::lex(c.input);
    EXPECT_EQ(describe(lexed), c.tokens);
    EXPECT_EQ(lexed.err, "");
  }
}

// Errors inside a token rule: reported on standard error, the rest of the input is
// swallowed into one token of the rule's type, and the next token is EOF.
const lex_case kSwallowing[] = {
    {"x..y\nz", "Symbolnamen[x] BAS_ELLIPSIS[..y\\nz] EOF[]"},
    {"x = _ 'c\ny", "Symbolnamen[x] BAS_EQUALS[=] BAS_UNDERLINE[_ 'c\\ny] EOF[]"},
    {"x _   ", "Symbolnamen[x] BAS_UNDERLINE[_   ] EOF[]"},
    {"_ = 1", "BAS_UNDERLINE[_ = 1] EOF[]"},
    {"a /* open", "Symbolnamen[a] MULTI_COMMENT[/* open] EOF[]"},
    {"/* \x01 */ b", "MULTI_COMMENT[/* \x01 */ b] EOF[]"},
    {"&\"\" + 1", "BAS_CONSTANT[&\"\" + 1] EOF[]"},
    {"&\"A\nB", "BAS_CONSTANT[&\"A\\nB] EOF[]"},
    {"&\"", "BAS_CONSTANT[&\"] EOF[]"},
    {"\"ab\x02"
     "cd",
     "BAS_CONSTANT[\"ab\x02"
     "cd] EOF[]"},
    {"\"ab", "BAS_CONSTANT[\"ab] EOF[]"},
    {"\"a\\\nb", "BAS_CONSTANT[\"a\\\\nb] EOF[]"},
};

TEST(TbasLexer, ErrorsInsideATokenSwallowTheRestOfTheInput) {
  for (const lex_case& c : kSwallowing) {
    SCOPED_TRACE(c.input);
    const auto lexed = tbas_test::lex(c.input);
    EXPECT_EQ(describe(lexed), c.tokens);
    EXPECT_NE(lexed.err, "");
  }
}

TEST(TbasLexer, AnUnexpectedByteIsReportedAndDropped) {
  const char* const inputs[] = {
      "a\x01"
      "b",
      "a\x7f"
      "b",
      "a\x81"
      "b",
      "a\x1b"
      "b"};
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    const auto lexed = tbas_test::lex(input);
    EXPECT_EQ(describe(lexed), "Symbolnamen[a] Symbolnamen[b] EOF[]");
    EXPECT_NE(lexed.err, "");
  }
}

TEST(TbasLexer, LinesAndColumns) {
  // Tab stops every 8 columns; a continuation and the line ends inside a string count.
  const auto lexed = tbas_test::lex("\tx\ty _\n z \"a\n\"b\" w\n/*\n*/ v 'c\n\n");
  const struct {
    const char* text;
    int line, column;
  } expected[] = {
      {"x", 1, 9},  {"y", 1, 17}, {"z", 2, 2},  {"\"a\n\"b\"", 2, 4}, {"w", 3, 5},
      {"\n", 3, 6}, {"v", 5, 4},  {"\n", 5, 8}, {"\n", 6, 1},         {"", 7, 1},
  };
  ASSERT_EQ(lexed.tokens.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lexed.tokens[i]->getText(), expected[i].text);
    EXPECT_EQ(lexed.tokens[i]->getLine(), expected[i].line);
    EXPECT_EQ(lexed.tokens[i]->getColumn(), expected[i].column);
  }
}

TEST(TbasLexer, EndOfInputRepeats) {
  std::istringstream in("x");
  TBAS_Lexer lexer(in);
  EXPECT_EQ(lexer.nextToken()->getType(), T::BAS_IDENT);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lexer.nextToken()->getType(), antlr::Token::EOF_TYPE);
  EXPECT_TRUE(lexer.getCaseSensitiveLiterals());
}

}  // namespace
