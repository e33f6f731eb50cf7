// The TarnBasic front end with the real code generator: token names, directive lines with
// their actions, the Language switch, and syntax errors as the compiler prints them. The
// grammar's own tests (every rule, with a recording code generator) are in tests/tarnbasic.

#include <limits>
#include <sstream>
#include <vector>

#include "TBAS_Lexer.hpp"
#include "TBAS_Parser.hpp"
#include "driver_fixture.hpp"

namespace {

class TarnBasicTest : public DriverTest {
 protected:
  // Parses text with the TarnBasic start rule, as the Language switch starts it.
  void parse(const std::string& text) {
    std::istringstream in(text);
    source = &in;
    TBAS_Lexer lexer(in);
    TBAS_Parser parser(lexer);
    parser.lexer = &lexer;
    parser.parse();
    source = nullptr;
  }
  std::istream* source = nullptr;  // the stream parse() reads

  static std::vector<antlr::RefToken> tokens(const std::string& text) {
    std::istringstream in(text);
    TBAS_Lexer lexer(in);
    std::vector<antlr::RefToken> result;
    for (;;) {
      result.push_back(lexer.nextToken());
      if (result.back()->getType() == antlr::Token::EOF_TYPE) return result;
    }
  }
};

TEST_F(TarnBasicTest, TokenNameTable) {
  std::istringstream none;
  TBAS_Lexer lexer(none);
  TBAS_Parser parser(lexer);
  EXPECT_EQ(parser.getNumTokens(), 117);
  const struct {
    int type;
    const char* name;
  } names[] = {{0, "<0>"},
               {1, "EOF"},
               {3, "NULL_TREE_LOOKAHEAD"},
               {4, "\"And\""},
               {9, "BAS_HASH"},
               {40, "("},
               {57, "Symbolnamen"},
               {59, "\"line\""},
               {75, "\"Sub\""},
               {113, "\"__FUNCTION__\""},
               {116, "BAS_BINAINT"}};
  for (const auto& n : names) {
    ASSERT_NE(parser.getTokenName(n.type), nullptr) << n.type;
    EXPECT_STREQ(parser.getTokenName(n.type), n.name);
  }
  EXPECT_EQ(parser.getTokenName(-1), nullptr);
  EXPECT_EQ(parser.getTokenName(117), nullptr);
  EXPECT_EQ(parser.getTokenName(200), nullptr);
}

TEST_F(TarnBasicTest, TokensOfDirectiveLines) {
  const auto t = tokens("#pragma Sub sub Pragma \"a\\\"b\" ' note\n12 0x1F &HFF 0b101 ,\t?");
  const struct {
    int type;
    const char* text;
    int line, column;
  } expected[] = {
      {TBAS_LexerTokenTypes::BAS_HASH, "#", 1, 1},
      {TBAS_LexerTokenTypes::BAS_KW_PRAGMA, "pragma", 1, 2},
      {TBAS_LexerTokenTypes::BAS_KW_SUB, "Sub", 1, 9},
      {TBAS_LexerTokenTypes::BAS_IDENT, "sub", 1, 13},
      {TBAS_LexerTokenTypes::BAS_IDENT, "Pragma", 1, 17},
      {TBAS_LexerTokenTypes::BAS_STRING_LITERAL, "\"a\\\"b\"", 1, 24},
      {TBAS_LexerTokenTypes::BAS_LES, "\n", 1, 37},
      {TBAS_LexerTokenTypes::BAS_DECIMALINT, "12", 2, 1},
      {TBAS_LexerTokenTypes::BAS_HEXAINT, "0x1F", 2, 4},
      {TBAS_LexerTokenTypes::BAS_HEXAINT2, "&HFF", 2, 9},
      {TBAS_LexerTokenTypes::BAS_BINAINT, "0b101", 2, 14},
      {TBAS_LexerTokenTypes::BAS_COMMA, ",", 2, 20},
      {TBAS_LexerTokenTypes::BAS_QUESTION, "?", 2, 25},
      {antlr::Token::EOF_TYPE, "", 2, 26},
  };
  ASSERT_EQ(t.size(), std::size(expected));
  for (size_t i = 0; i < t.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t[i]->getType(), expected[i].type);
    EXPECT_EQ(t[i]->getText(), expected[i].text);
    EXPECT_EQ(t[i]->getLine(), expected[i].line);
    EXPECT_EQ(t[i]->getColumn(), expected[i].column);
  }
}

TEST_F(TarnBasicTest, RecoveryAtTheEndOfInputAddsNoByteToTheText) {
  testing::internal::CaptureStderr();
  const auto t = tokens("&\"");  // a character literal that meets the end of input
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err, "");  // a lexical error, reported on standard error only
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->getText(), "&\"");
  EXPECT_EQ(g_codegen.errors, 0);
}

TEST_F(TarnBasicTest, DirectivesReachTheCodeGenerator) {
  parse(
      "\n' settings\n#pragma Options \"5\"\n#pragma Chip \"ORSKA\"\n\n"
      "#thread 1, 0x10, 0b11\n#thread 2,&H20,7\n#xline 0 \"/p/main.tbas\"\n");
  EXPECT_EQ(out, "");
  EXPECT_EQ(g_codegen.errors, 0);
  EXPECT_EQ(g_codegen.options, 5);
  EXPECT_EQ(g_codegen.chip, 4);
  EXPECT_EQ(g_codegen.thread_v1[1], 16);
  EXPECT_EQ(g_codegen.thread_v2[1], 3);
  EXPECT_EQ(g_codegen.thread_v1[2], 32);
  EXPECT_EQ(g_codegen.thread_v2[2], 7);
  EXPECT_EQ(g_codegen.srcname, "/p/main.tbas");
}

TEST_F(TarnBasicTest, TheLeadingStringOfTheLanguageLineIsDropped) {
  parse("\"null\"\n#pragma Options \"4\"\n");
  EXPECT_EQ(g_codegen.errors, 0);
  EXPECT_EQ(g_codegen.options, 4);
}

struct error_case {
  const char* what;
  const char* source;
  const char* lines;  // standard output
  int errors;
};

// Every error is at a line after "#xline 0" (internal line 0, printed as 1) or "#line 9".
const error_case error_cases[] = {
    {"statement outside a Sub", "#xline 0 \"m.tbas\"\nx = 1\n#pragma Options \"1\"\n",
     "m.tbas(1,1): Syntax Error - expected 'EOF'  , found 'x'\n", 1},
    {"Sub without parentheses", "#xline 0 \"m.tbas\"\nSub main\n#pragma Options \"1\"\n",
     "m.tbas(1,9): Syntax Error - expected '('  , found '<newline>'\n", 1},
    {"a second string after a pragma value", "#xline 0 \"m.tbas\"\n#pragma Options \"1\" \"x\"\n",
     "m.tbas(1,21): Syntax Error - expected 'EOF'  , found '\"x\"'\n", 1},
    {"a preprocessor line, then recovery goes on",
     "#xline 0 \"m.tbas\"\n#define X 1\n#pragma Optionz\n#pragma Options \"8\"\n",
     "m.tbas(1,2): Syntax Error - unexpected symbol: 'define'\n"
     "m.tbas(2,16): Syntax Error - expected 'BAS_STRING_LITERAL'  , found '<newline>'\n",
     2},
    {"a thread directive with semicolons", "#line 9 \"m.tbas\"\n#thread 1; 100; 2\n",
     "m.tbas(10,10): Syntax Error - expected ','  , found ';'\n", 1},
    {"a signed thread value", "#line 9 \"m.tbas\"\n#thread 1, -5, 2\n",
     "m.tbas(10,12): Syntax Error - unexpected symbol: '-'\n", 1},
    {"xline without its number", "#xline 0 \"m.tbas\"\n#xline \"n.tbas\"\n",
     "m.tbas(1,8): Syntax Error - expected 'BAS_DECIMALINT'  , found '\"n.tbas\"'\n", 1},
    {"end of input inside a directive", "#xline 0 \"m.tbas\"\n#pragma",
     "m.tbas(1,8): Syntax Error - expected 'symbol name'  , found ''\n", 1},
};

TEST_F(TarnBasicTest, SyntaxErrorsAtTheirPlace) {
  for (const error_case& c : error_cases) {
    SCOPED_TRACE(c.what);
    out.clear();
    g_codegen.errors = 0;
    g_codegen.options = 0;
    parse(c.source);
    EXPECT_EQ(out, c.lines);
    EXPECT_EQ(g_codegen.errors, c.errors);
  }
}

TEST_F(TarnBasicTest, LineMarkersSetTheLineOfTheNextLine) {
  // The marker line's own line end makes the next line the marker's number; a number
  // beyond what a line count can hold is taken as 1000000000.
  const struct {
    const char* marker;
    const char* printed;
  } cases[] = {
      {"#line 10 \"f.tbas\"\n", "f.tbas(11,1)"},
      {"#xline 0 \"f.tbas\"\n\n\n", "f.tbas(3,1)"},
      {"#line 99999999999999999999 \"f.tbas\"\n", "f.tbas(1000000001,1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marker);
    out.clear();
    parse(std::string(c.marker) + "x");
    EXPECT_EQ(out.substr(0, out.find(':')), c.printed);
  }
}

TEST_F(TarnBasicTest, LanguageLineHandsTheRestToTheOtherDialect) {
  std::vector<int> languages;
  // The stand-in for the TarnC start rule reads the rest of the input, as the real one does.
  g_dialects.tc_program = [&] {
    languages.push_back(g_codegen.language);
    source->ignore(std::numeric_limits<std::streamsize>::max());
  };
  parse("#pragma Language \"TarnC\" \"null\"\n");
  EXPECT_EQ(languages, std::vector<int>{LANG_TARNC});
  EXPECT_EQ(g_codegen.errors, 0);
}

}  // namespace

namespace {

TEST_F(TarnBasicTest, LanguageLinesNestOnlyUpToTheLimit) {
  // Every Language line starts the start rule once more, inside the rule that read it.
  std::istringstream in;
  TBAS_Lexer lexer(in);
  TBAS_Parser parser(lexer);
  parser.lexer = &lexer;
  g_dialects.tbas_parser = &parser;
  int deepest = 0;
  g_dialects.tbas_program = [&] {
    deepest = std::max(deepest, g_dialects.depth);
    parser.parse();
  };
  std::string text = "#xline 0 \"n.tbas\"\n";
  for (int i = 0; i <= MAX_LANGUAGE_NESTING; ++i) text += "#pragma Language \"TarnBasic\"\n";
  text += "#pragma Options \"4\"\n";
  in.str(text);
  parser.parse();
  EXPECT_EQ(deepest, MAX_LANGUAGE_NESTING);
  EXPECT_EQ(out, "n.tbas(" + std::to_string(MAX_LANGUAGE_NESTING + 1) +
                     ",9): Semantic Error - Language switches nested deeper than " +
                     std::to_string(MAX_LANGUAGE_NESTING) + "\n");
  EXPECT_EQ(g_codegen.errors, 1);
  EXPECT_EQ(g_codegen.options, 4);  // the input after the refused switch is still read
  EXPECT_EQ(g_dialects.depth, 0);
}

}  // namespace
