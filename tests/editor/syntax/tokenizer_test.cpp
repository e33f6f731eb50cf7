// The tokenizer against the languages' own edge cases: each case is a text and the tokens it
// must give, written "text:type" (with "/format" where the word rules matter).

#include "lexer_definition.hpp"
#include "tokenizer.hpp"
#include "word_lists.hpp"

#include <gtest/gtest.h>

#include <QStringList>

namespace tarn::syntax {
namespace {

// Joins the tokens with blanks into one line to compare. Characters that gave no token leave no
// trace in it, so a dropped character shows only by its absence: "&H1Fz" renders as "H1Fz:2". Line
// breaks inside a token are kept, which is why some expected strings contain them.
QString render(const Tokenizer& tokenizer, const QString& text, bool with_format) {
  QStringList parts;
  for (const Token& t : tokenizer.tokenize(text)) {
    QString part = text.mid(t.start, t.length) + u':' + QString::number(t.type);
    if (with_format) part += u'/' + QString::number(t.format);
    parts << part;
  }
  return parts.join(u' ');
}

// Text and tokens are read as UTF-8 and as plain bytes. The flag may be left out of a case, which
// then compares token types alone.
struct Case {
  const char* name;
  Language language;
  const char* text;
  const char* tokens;
  bool with_format = false;
};

const LexerDefinition& definitionOf(Language language) {
  return language == Language::TarnBasic ? tarnBasicDefinition() : tarnCDefinition();
}

class TokenizerCases : public ::testing::TestWithParam<Case> {};

// The case's name is put into the failure message because the suites below set no names of their
// own, and the test framework would show only an index.
TEST_P(TokenizerCases, GivesTheTokens) {
  const Case& c = GetParam();
  const Tokenizer tokenizer(definitionOf(c.language));
  EXPECT_EQ(render(tokenizer, QString::fromUtf8(c.text), c.with_format).toStdString(),
            std::string(c.tokens))
      << c.name;
}

constexpr Language B = Language::TarnBasic;
constexpr Language C = Language::TarnC;

// A backslash escapes nothing in a TarnBasic string: "a\" is complete, b is an identifier and the
// last quote opens a new string. It does carry a define on to the next line. Type 9 stands both
// for a define and for the &"A" form, so a type number alone does not tell the two apart. In the
// last case format 5 is a keyword, 11 a library name and 4 any other identifier.
INSTANTIATE_TEST_SUITE_P(
    Basic, TokenizerCases,
    ::testing::Values(
        Case{"hex forms", B, "&H1F &h1Fu 0x1F &H1Fz", "&H1F:7 &h1Fu:7 0x1F:7 H1Fz:2"},
        Case{"ampersand before a quote is a char", B, "x = &\"A\"", "x:2 =:3 &\"A\":9"},
        Case{"apostrophe comment to line end", B, "a ' note \"x\"\nb", "a:2 ' note \"x\":1 b:2"},
        Case{"block comment", B, "/* a\nb */c", "/* a\nb */:1 c:2"},
        Case{"unclosed block comment runs to the end", B, "x /* a\nb", "x:2 /* a\nb:1"},
        Case{"string ends at the next quote", B, R"(s = "a\"b")", "s:2 =:3 \"a\\\":4 b:2 \":4"},
        Case{"string ends at the line end", B, "\"abc\nd", "\"abc:4 d:2"},
        Case{"numbers", B, "1.5 1e5 1.5e-3 15u 15L 0b101",
             "1.5:6 1e5:6 1.5e-3:6 15u:5 15L:5 0b101:8"},
        Case{"define continues over a backslash", B, "#define A 1 \\\n  + 2\nB",
             "#define A 1 \\\n  + 2:9 B:2"},
        Case{"symbols run together", B, "a<=(b)", "a:2 <=(:3 b:2 ):3"},
        Case{"keywords with regard to case", B, "While while Sub LCD_Init ADC_Enable",
             "While:2/5 while:2/4 Sub:2/5 LCD_Init:2/11 ADC_Enable:2/4", true}));

// The rules part from TarnBasic in several places: a backslash does escape in a string, a
// directive ends at its line even behind a backslash, and brackets are single tokens while
// operators still run together. An escaped quote does not close a string, so "ab\" stays open and
// ends at the line break. Type 8 covers binary numbers as well as character literals.
INSTANTIATE_TEST_SUITE_P(
    TarnC, TokenizerCases,
    ::testing::Values(
        Case{"escaped quote stays inside the string", C, R"(s = "a\"b"; c)",
             "s:2 =:3 \"a\\\"b\":4 ;:3 c:2"},
        Case{"escaped backslash before the closing quote", C, R"("a\\" b)", "\"a\\\\\":4 b:2"},
        Case{"unclosed string ends at the line end", C, "\"ab\\\"\nx", "\"ab\\\":4 x:2"},
        Case{"numbers", C, "1.5 1e5 1.5e-3 1E+2 15u 15L 0x1fUL 0b11",
             "1.5:6 1e5:6 1.5e-3:6 1E+2:6 15u:5 15L:5 0x1fUL:7 0b11:8"},
        Case{"operator run and single brackets", C, "if((a<=b))",
             "if:2 (:3 (:3 a:2 <=:3 b:2 ):3 ):3"},
        Case{"preprocessor ends at its line", C, "#define A \\\nB", "#define A \\:9 B:2"},
        Case{"comments", C, "a // x\n/* y\nz */ b /* open",
             "a:2 // x:1 /* y\nz */:1 b:2 /* open:1"},
        Case{"char literal", C, "c = 'a';", "c:2 =:3 'a':8 ;:3"},
        Case{"destructor-like identifier", C, "~Name", "~Name:2"},
        Case{"keywords with regard to case", C, "while While sqrt ADC_Enable",
             "while:2/5 While:2/4 sqrt:2/11 ADC_Enable:2/11", true}));

// Only the last extension of the file name counts: the dot in "dir.tc/readme" belongs to a
// directory, and "x.tc.bak" ends in another extension. A null lexer in the table means that no
// definition may be found.
TEST(LexerChoice, ByExtensionWithoutRegardToCase) {
  struct {
    const char* file;
    const char* lexer;
  } cases[] = {{"main.tc", "TarnC"},       {"MAIN.TC", "TarnC"},   {"a.TBas", "Tarn Basic"},
               {"dir.tc/readme", nullptr}, {"notes.txt", nullptr}, {"Makefile", nullptr},
               {"x.tc.bak", nullptr}};
  for (const auto& c : cases) {
    const LexerDefinition* d = definitionForFile(QString::fromUtf8(c.file));
    if (c.lexer) {
      // Stops the test before the pointer is used, so the cases after a missing definition are not
      // run.
      ASSERT_NE(d, nullptr) << c.file;
      EXPECT_EQ(d->name.toStdString(), c.lexer) << c.file;
    } else {
      EXPECT_EQ(d, nullptr) << c.file;
    }
  }
}

// In Perl-style patterns \h means a horizontal blank and \Z also matches before a final line
// break, so both must be rewritten to keep the meaning wanted here. In the third pattern the first
// backslash escapes the second, and the h is a plain letter that must stay.
TEST(EnginePattern, HexDigitAndEndOfText) {
  EXPECT_EQ(enginePattern(QStringLiteral(R"(0x \h+)")), QStringLiteral("0x [0-9A-Fa-f]+"));
  EXPECT_EQ(enginePattern(QStringLiteral(R"(a(\*/|\Z))")), QStringLiteral(R"(a(\*/|\z))"));
  EXPECT_EQ(enginePattern(QStringLiteral(R"(\\h)")), QStringLiteral(R"(\\h)"));
}

TEST(WordLists, SizesAsStored) {
  // The counts are exact, so adding or removing a word in any of these lists means changing the
  // number here too.
  EXPECT_EQ(keywords(Language::TarnBasic).size(), 45);
  EXPECT_EQ(keywords(Language::TarnC).size(), 30);
  EXPECT_EQ(libraryNames(Language::TarnC).size(), 224);
  EXPECT_EQ(libraryNames(Language::TarnBasic).size(), 223);
  const int sizes[kWordListCount] = {30, 44, 186, 168, 159, 248};
  for (int i = 0; i < kWordListCount; ++i) EXPECT_EQ(wordList(i).size(), sizes[i]) << i;
  // An index behind the six lists sized above gives an empty list.
  EXPECT_TRUE(wordList(6).isEmpty());
  // Entries kept as stored: trailing blanks, opening parentheses, duplicates.
  EXPECT_TRUE(wordList(3).contains(QStringLiteral("PS_256  ")));
  EXPECT_TRUE(wordList(5).contains(QStringLiteral("SERIAL_BUF(")));
  EXPECT_EQ(wordList(5).count(QStringLiteral("CAN_RECV")), 2);
  EXPECT_FALSE(wordList(1).contains(QStringLiteral("Typedef")));
  EXPECT_TRUE(wordList(2).contains(QStringLiteral("srand")));
  EXPECT_FALSE(wordList(2).contains(QStringLiteral("ADC_Enable")));
  // The order inside a list is part of what is checked: "rand" must come directly after "pow".
  EXPECT_EQ(wordList(2).indexOf(QStringLiteral("rand")),
            wordList(2).indexOf(QStringLiteral("pow")) + 1);
  EXPECT_EQ(wordList(1).first(), QStringLiteral("And"));
  EXPECT_EQ(wordList(1).last(), QStringLiteral("Xor"));
}

// A literal, comment or directive of any length is one token, and the text behind it is still
// tokenised: the engine must not give up on a long token.
TEST(LongTokens, AnyLengthIsOneTokenAndTheRestFollows) {
  const QString run(200'000, u'a');
  const QString escapes = QStringLiteral("\\\"").repeated(50'000);  // \" fifty thousand times
  // Each of the 20,000 pieces has 12 characters and ends in a backslash and a line break, so the
  // whole is one directive of 240,001 characters. The final 1 has no backslash behind it, which
  // lets the directive end there.
  const QString continued = QStringLiteral("#define x \\\n").repeated(20'000) + u'1';
  const struct {
    const char* name;
    Language language;
    QString token;
    int type;
  } cases[] = {
      {"TarnC string", C, u'"' + run + u'"', 4},
      {"TarnC string of escaped quotes", C, u'"' + escapes + u'"', 4},
      {"TarnC string open to the line end", C, u'"' + run, 4},
      {"TarnC char", C, u'\'' + run + u'\'', 8},
      {"TarnC block comment", C, "/*" + run + QStringLiteral("\n") + run + "*/", 1},
      {"TarnC line comment", C, "//" + run, 1},
      {"TarnC preprocessor line", C, u'#' + run, 9},
      {"TarnC identifier", C, run, 2},
      {"TarnBasic string", B, u'"' + run + u'"', 4},
      {"TarnBasic char", B, "&\"" + run + u'"', 9},
      {"TarnBasic comment", B, u'\'' + run, 1},
      {"TarnBasic block comment", B, "/*" + run + "*/", 1},
      {"TarnBasic continued define", B, continued, 9},
  };
  for (const auto& c : cases) {
    const Tokenizer tokenizer(definitionOf(c.language));
    // The line break ends the tokens that are open to the line end, such as line comments and the
    // unclosed string, so the same tail serves every case.
    const QString text = c.token + QStringLiteral("\nnext");
    const std::vector<Token> tokens = tokenizer.tokenize(text);
    // Leaves only this case, so the others still run and the two tokens below are read only when
    // both exist.
    if (tokens.size() != 2u) {
      ADD_FAILURE() << c.name << ": " << tokens.size() << " tokens";
      continue;
    }
    EXPECT_EQ(tokens[0].start, 0) << c.name;
    EXPECT_EQ(tokens[0].length, c.token.size()) << c.name;
    EXPECT_EQ(tokens[0].type, c.type) << c.name;
    EXPECT_EQ(text.mid(tokens[1].start, tokens[1].length), QStringLiteral("next")) << c.name;
  }
}

}  // namespace
}  // namespace tarn::syntax
