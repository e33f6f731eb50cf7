/*
 * Checks BlankComments on a table of short texts and their exact results under C and Basic rules,
 * and CommentRulesFor, which picks those rules from a file extension. A comment turns into blanks
 * and its line ends stay, so the text after it keeps its line and column. Blanks left at the end
 * of a line that held a comment are cut.
 */
#include "comment_blanker.hpp"

#include <gtest/gtest.h>

namespace tarn::build {
namespace {

struct BlankCase {
  const char* what;
  CommentRules rules;
  const char* text;
  const char* blanked;
};

TEST(CommentBlanker, CommentsBecomeBlanksInTheirPlace) {
  constexpr CommentRules C = CommentRules::C;
  constexpr CommentRules B = CommentRules::Basic;
  const BlankCase cases[] = {
      {"comment inside a line", C, "a = /* x */ b;", "a =         b;"},
      {"tabs in a comment stay", C, "a\t/*\tx */b", "a\t  \t    b"},
      {"comment spanning lines on a directive line", C, "#ifdef L /* a\n two */\nx;",
       "#ifdef L\n\nx;"},
      {"line comment", C, "x; // note\ny;", "x;\ny;"},
      {"comment marks in strings are text", C, R"(s = "/* a */ // b"; c = '/'; d = '*';)",
       R"(s = "/* a */ // b"; c = '/'; d = '*';)"},
      {"a quoted quote does not end a string", C, R"(s = "\" /* x */"; /* y */ t;)",
       R"(s = "\" /* x */";         t;)"},
      {"a string ends at the line end", C, "s = \"open\n/* x */ t;", "s = \"open\n        t;"},
      {"a quoted line end goes on", C, "s = \"a\\\n/* x */\";", "s = \"a\\\n/* x */\";"},
      {"comment without end runs to the end", C, "x; /* open\nstill\n", "x;\n\n"},
      {"only lines with a comment are cut", C, "a  \n/* x */ \nb  ", "a  \n\nb  "},
      {"apostrophe starts a Basic comment", B, "Dim a ' it's a comment\nPrint a", "Dim a\nPrint a"},
      {"apostrophe in a Basic string is text", B, R"(Print "it's" ' said)", R"(Print "it's")"},
      {"Basic knows C comments too", B, "#ifdef L /* a\n b */\nx = 1 // c", "#ifdef L\n\nx = 1"},
      {"apostrophe in a C comment", C, "x; /* it's */ y;", "x;            y;"},
  };
  for (const BlankCase& c : cases) {
    EXPECT_EQ(BlankComments(QString::fromUtf8(c.text), c.rules), QString::fromUtf8(c.blanked))
        << c.what;
  }
}

// The extension is passed with its dot; a header gets the C rules.
TEST(CommentBlanker, RulesByExtension) {
  EXPECT_EQ(CommentRulesFor(".tbas"), CommentRules::Basic);
  EXPECT_EQ(CommentRulesFor(".tc"), CommentRules::C);
  EXPECT_EQ(CommentRulesFor(".h"), CommentRules::C);
}

}  // namespace
}  // namespace tarn::build
