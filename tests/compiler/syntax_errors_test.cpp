// Syntax-error reports: the text for each kind of recognition exception, in both message
// languages, and the message line with its position and the error count.

#include <antlr/MismatchedTokenException.hpp>
#include <antlr/NoViableAltException.hpp>
#include <antlr/SemanticException.hpp>

#include <sstream>

#include "TBAS_Lexer.hpp"
#include "TBAS_Parser.hpp"
#include "driver_fixture.hpp"
#include "syntax_errors.hpp"

namespace {

using MTE = antlr::MismatchedTokenException;

// The TarnBasic parser's own name table: the one its reports print.
struct tbas_names {
  // The order of these members matters. They are built in the order of declaration, and the lexer
  // needs the stream just as the parser needs the lexer.
  std::istringstream empty;
  TBAS_Lexer lexer{empty};
  TBAS_Parser parser{lexer};
  const char* const* names() const { return parser.getTokenNames(); }
  int count() const { return parser.getNumTokens(); }
};

// Keeps a real parser beside the driver fixture, so the expected texts contain the token names of
// the actual grammar. A change in the numbering of its tokens changes the names that the type
// numbers in these tests stand for.
class SyntaxErrorTest : public DriverTest {
 protected:
  std::string text_of(const antlr::RecognitionException& ex) {
    return syntax_error_text(ex, tables.names(), tables.count());
  }
  tbas_names tables;
};

// The set starts with room for types 0 to 127. It keeps membership only, so the order in which
// types are listed makes no difference.
antlr::BitSet set_of(std::initializer_list<unsigned> types) {
  antlr::BitSet set(128);
  for (unsigned t : types) set.add(t);
  return set;
}

// One row per mismatch kind. Only the single-token and range texts differ between the languages;
// the other four kinds read the same in both, so both columns repeat the English wording.
struct mismatch_case {
  const char* what;
  int kind;
  const char* english;
  const char* german;
};

// Expected type 9 ("BAS_HASH"), range 10 to 11, set {9, 48, 61}; found token "Sub".
const mismatch_case mismatch_cases[] = {
    {"one token", MTE::TOKEN, "expected 'BAS_HASH'  , found 'Sub'",
     "erwartete 'BAS_HASH'  , gefunden 'Sub'"},
    {"anything but one", MTE::NOT_TOKEN, "expecting anything but BAS_HASH; got it anyway",
     "expecting anything but BAS_HASH; got it anyway"},
    {"range", MTE::RANGE, "expected symbol in range: BAS_MULT..BAS_DIV, found 'Sub'",
     "erwartete Symbol im Bereich: BAS_MULT..BAS_DIV, gefunden 'Sub'"},
    {"outside a range", MTE::NOT_RANGE,
     "expecting token NOT in range: BAS_MULT..BAS_DIV, found 'Sub'",
     "expecting token NOT in range: BAS_MULT..BAS_DIV, found 'Sub'"},
    {"set", MTE::SET, "expecting one of ( BAS_HASH , BAS_STRING_LITERAL), found 'Sub'",
     "expecting one of ( BAS_HASH , BAS_STRING_LITERAL), found 'Sub'"},
    {"outside a set", MTE::NOT_SET,
     "expecting NOT one of ( BAS_HASH , BAS_STRING_LITERAL), found 'Sub'",
     "expecting NOT one of ( BAS_HASH , BAS_STRING_LITERAL), found 'Sub'"},
};

// Builds an exception of the wanted kind. The kind cannot be passed in directly: the run time
// derives it from the constructor used (one type, two bounds or a set) and from the negated flag,
// so this function maps the kind back to that pair. Kinds other than the four named in the switch
// take the set form.
MTE make_mismatch(const tbas_names& t, int kind, const antlr::RefToken& found) {
  const bool negated = kind == MTE::NOT_TOKEN || kind == MTE::NOT_RANGE || kind == MTE::NOT_SET;
  switch (kind) {
    case MTE::TOKEN:
    case MTE::NOT_TOKEN: return MTE(t.names(), t.count(), found, 9, negated, "");
    case MTE::RANGE:
    case MTE::NOT_RANGE: return MTE(t.names(), t.count(), found, 10, 11, negated, "");
    default: return MTE(t.names(), t.count(), found, set_of({61, 9, 48}), negated, "");
  }
}

TEST_F(SyntaxErrorTest, EachMismatchKindInBothLanguages) {
  for (const mismatch_case& c : mismatch_cases) {
    SCOPED_TRACE(c.what);
    const MTE ex = make_mismatch(tables, c.kind, token(75, "Sub", 4, 3));
    // Confirms that the helper produced the intended kind; otherwise a wrong text below could be
    // blamed on the wrong code.
    ASSERT_EQ(ex.mismatchType, c.kind);
    set_language(LANG_ENGLISH);
    EXPECT_EQ(text_of(ex), c.english);
    set_language(LANG_GERMAN);
    // The same exception object gives both texts, so the language is looked up when the text is
    // made and not when the exception is created.
    EXPECT_EQ(text_of(ex), c.german);
  }
}

TEST_F(SyntaxErrorTest, NoViableAlternativeByFoundToken) {
  EXPECT_EQ(text_of(antlr::NoViableAltException(token(antlr::Token::EOF_TYPE, ""), "")),
            "unexpected end of file");
  // The token's type decides here, not its text: type 3 is reported as the end of the tree and its
  // "x" does not appear. Types without a special meaning, such as 75, are shown by their text.
  EXPECT_EQ(text_of(antlr::NoViableAltException(token(3, "x"), "")), "unexpected end of tree");
  EXPECT_EQ(text_of(antlr::NoViableAltException(token(75, "Sub"), "")), "unexpected symbol: 'Sub'");
  set_language(LANG_GERMAN);
  EXPECT_EQ(text_of(antlr::NoViableAltException(token(antlr::Token::EOF_TYPE, ""), "")),
            "unerwartetes Ende der Datei");
  EXPECT_EQ(text_of(antlr::NoViableAltException(token(75, "Sub"), "")),
            "unerwartetes Symbol: 'Sub'");
}

TEST_F(SyntaxErrorTest, OtherExceptionsHaveNoText) {
  // Without a token, a failed predicate, a class derived from the run time's own, and an
  // unknown mismatch kind.
  EXPECT_EQ(text_of(antlr::NoViableAltException(antlr::RefAST())), "");
  EXPECT_EQ(text_of(antlr::SemanticException("x == 1")), "");
  // The object carries the same data for which a plain mismatch gets a text. The empty result
  // shows that the exact class counts, so a test that also accepts derived classes would break
  // this.
  struct derived : MTE {
    using MTE::MTE;
  };
  EXPECT_EQ(text_of(derived(tables.names(), tables.count(), token(75, "Sub"), 9, false, "")), "");
  MTE odd = make_mismatch(tables, MTE::TOKEN, token(75, "Sub"));
  // The constructors set one of the known kinds, so an unknown one can only be made by overwriting
  // the field afterwards.
  odd.mismatchType = 0;
  EXPECT_EQ(text_of(odd), "");
}

TEST_F(SyntaxErrorTest, TypesOutsideTheNameTableAreNamedByNumber) {
  // Type 200 lies beyond the end of the name table, so its number is printed in angle brackets
  // instead of reading past the table.
  const MTE ex(tables.names(), tables.count(), token(75, "Sub"), 200, false, "");
  EXPECT_EQ(text_of(ex), "expected '<200>'  , found 'Sub'");
}

// A message is one line: control characters of the found text are named, a line end and
// a tab in the active language; the identifier's name is a word of that language too.
TEST_F(SyntaxErrorTest, FoundTextAndIdentifierNameInWordsOfTheLanguage) {
  struct shown_case {
    const char* found;
    const char* english;
    const char* german;
  };
  // A carriage return with its line feed counts as one line end, and so does a carriage return
  // alone. Other control characters appear as two hex digits, so byte 1 becomes <0x01>. Bytes from
  // 0x80 upwards pass unchanged, which keeps UTF-8 letters whole.
  const shown_case cases[] = {
      {"\n", "<newline>", "<Zeilenende>"},
      {"\"ab\r\n", "\"ab<newline>", "\"ab<Zeilenende>"},
      {"a\rb", "a<newline>b", "a<Zeilenende>b"},
      {"x\ty", "x<tab>y", "x<Tabulator>y"},
      {"\x1a\x7f\x01", "<0x1A><0x7F><0x01>", "<0x1A><0x7F><0x01>"},
      {"Gr\xc3\xb6\xc3\x9f", "Gr\xc3\xb6\xc3\x9f", "Gr\xc3\xb6\xc3\x9f"},
  };
  for (const auto& c : cases) {
    for (int lang : {LANG_ENGLISH, LANG_GERMAN}) {
      set_language(lang);
      const char* shown = lang == LANG_ENGLISH ? c.english : c.german;
      const std::string ident = lang == LANG_ENGLISH ? "symbol name" : "Symbolnamen";
      const std::string unexpected =
          lang == LANG_ENGLISH ? "unexpected symbol: '" : "unerwartetes Symbol: '";
      const std::string expected = lang == LANG_ENGLISH ? "expected '" : "erwartete '";
      const std::string found = lang == LANG_ENGLISH ? "'  , found '" : "'  , gefunden '";
      SCOPED_TRACE(c.found);
      EXPECT_EQ(text_of(antlr::NoViableAltException(token(75, c.found), "")),
                unexpected + shown + "'");
      // Type 57 is the identifier. Its name is taken from the active language instead of the
      // parser's name table, unlike the BAS_ names in the tests above.
      EXPECT_EQ(text_of(MTE(tables.names(), tables.count(), token(75, c.found), 57, false, "")),
                expected + ident + found + shown + "'");
    }
  }
}

TEST_F(SyntaxErrorTest, ReportPrintsOneLineAtTheTokenAndCountsIt) {
  g_codegen.srcname = "/p/main.tbas";
  const MTE ex = make_mismatch(tables, MTE::TOKEN, token(75, "Sub", 4, 3));
  report_syntax_error(ex, tables.names(), tables.count());
  EXPECT_EQ(out, "/p/main.tbas(5,3): Syntax Error - expected 'BAS_HASH'  , found 'Sub'\n");
  EXPECT_EQ(g_codegen.errors, 1);
  EXPECT_EQ(g_codegen.warnings, 0);

  // Captured output accumulates, so it is emptied before the second report. The error count is not
  // reset, which is why it reaches 2 below.
  out.clear();
  set_language(LANG_GERMAN);
  report_syntax_error(ex, tables.names(), tables.count());
  EXPECT_EQ(out, "/p/main.tbas(5,3): Syntax Fehler - erwartete 'BAS_HASH'  , gefunden 'Sub'\n");
  EXPECT_EQ(g_codegen.errors, 2);
}

TEST_F(SyntaxErrorTest, ReportWithoutTextStillCounts) {
  // A failed predicate has no text of its own, but the report must still be printed and counted,
  // or a faulty source would pass as correct. The check searches for the end of the line only,
  // leaving the position in front of it open.
  report_syntax_error(antlr::SemanticException("p"), tables.names(), tables.count());
  EXPECT_EQ(g_codegen.errors, 1);
  EXPECT_NE(out.find("Syntax Error - \n"), std::string::npos);
}

}  // namespace
