/*
 * Checks the two results of PrepareText: the lines it produces and the places where it reports a
 * fault. A table compares whole sources, under the C or Basic comment rules, with the joined
 * output, where open quotes become marked codes and faulty directives become #warning lines. The
 * second test reads the fault records, whose lines and columns count from 1 in the source.
 */
#include "prepared_text.hpp"

#include <gtest/gtest.h>

namespace tarn::build {
namespace {

struct PrepareCase {
  const char* what;
  CommentRules rules;
  const char* text;
  const char* prepared;  // the lines, "\x1c" and a code for what the build hides
};

// Line breaks inside comments survive, so later lines keep their numbers; lines are added only
// after the source's last one. The Basic statement "a = 1" with a three-line comment becomes "a =
// 1 _", "_" and "    + 2".
TEST(PreparedText, SaysWhatTheTextSaid) {
  constexpr CommentRules C = CommentRules::C;
  constexpr CommentRules B = CommentRules::Basic;
  const PrepareCase cases[] = {
      {"a #define goes on over a comment's lines", C, "#define X 1 /* a\n b\n */ + 2\nx;",
       "#define X 1  \\\n\\\n    + 2\nx;"},
      {"a #define that went on before the comment", C, "#define X 1 \\\n + 2 /* a\n */ + 3",
       "#define X 1 \\\n + 2  \\\n    + 3"},
      {"a TarnBasic statement goes on", B, "a = 1/* a\n\n */ + 2", "a = 1 _\n_\n    + 2"},
      {"a TarnC statement needs nothing", C, "a = 1 /* a\n */ + 2;", "a = 1\n    + 2;"},
      {"a TarnBasic #ifdef is no statement", B, "#ifdef X /* a\n */\n#endif", "#ifdef X\n\n#endif"},
      {"#line goes to the compiler as #xline", C, "#line 5 \"a.tc\"\n# line 6\n#\tline 7",
       "#xline 5 \"a.tc\"\n#xline 6\n#xline 7"},
      {"open quotes are stood in for", C, "a = 'x;\n#error it's \"fine\nb = \"ok\";",
       "a = \x1c\x02x;\n#error it\x1c\x02s \x1c\x03"
       "fine\nb = \"ok\";"},
      {"a TarnBasic apostrophe in a string is text", B, "s = \"it's\"\nt = \"open",
       "s = \"it's\"\nt = \x1c\x01open"},
      {"the quotes and slashes after an open quote are hidden too", C, "c = '\"/* x\nd = 1;",
       "c = \x1c\x02\x1c\x03\x1c\x05* x\nd = 1;"},
      {"the mark's own byte and 0x1A are marked", B, "a\x1c b\x1a", "a\x1c\x06 b\x1c\x07"},
      {"a stray #endif stands for its fault", C, "#if A\n#endif\n #endif",
       "#if A\n#endif\n#warning stray directive"},
      {"so does a #define that leaves a literal open", C, "#define Q \"a\\\" \\\n  b\nx;",
       "#warning literal left open\n\nx;"},
      {"open conditionals are closed at the end", C, "#if A\n#ifdef B\n#endif\n#ifndef C",
       "#if A\n#ifdef B\n#endif\n#ifndef C\n#endif\n#endif\n#warning open at the end"},
      {"a last line that goes on ends first", C, "#ifdef A\n#define B 1 \\",
       "#ifdef A\n#define B 1 \\\n\n#endif\n#warning open at the end"},
      {"a comment to the end closes nothing more", C, "#ifdef A\n/* x\n#endif",
       "#ifdef A\n\n\n#endif\n#warning open at the end"},
  };
  for (const PrepareCase& c : cases)
    EXPECT_EQ(PrepareText(QString::fromUtf8(c.text), c.rules).lines.join('\n').toStdString(),
              std::string(c.prepared))
        << c.what;
}

TEST(PreparedText, FaultsAreWhereTheyOpen) {
  const PreparedText comment = PrepareText(u"x;\n#if A\n\t/* open\n#endif", CommentRules::C);
  ASSERT_TRUE(comment.open_end);
  EXPECT_EQ(comment.open_end->fault, TextFault::OpenComment);
  EXPECT_EQ(std::pair(comment.open_end->line, comment.open_end->column), std::pair(3, 9));
  EXPECT_EQ(comment.open_end_line, 6);

  // The inner #if is closed, so the fault names the outer directive, without its #.
  const PreparedText conditional = PrepareText(u"  #ifndef G\n#if 1\n#endif", CommentRules::C);
  ASSERT_TRUE(conditional.open_end);
  EXPECT_EQ(conditional.open_end->fault, TextFault::OpenConditional);
  EXPECT_EQ(conditional.open_end->directive, QString("ifndef"));
  EXPECT_EQ(std::pair(conditional.open_end->line, conditional.open_end->column), std::pair(1, 3));

  const PreparedText literals = PrepareText(u"a = \"x\";\n\tb = 'c;\n", CommentRules::C);
  ASSERT_EQ(literals.open_literals.size(), 1);
  EXPECT_EQ(literals.open_literals[0].fault, TextFault::OpenChar);
  EXPECT_EQ(std::pair(literals.open_literals[0].line, literals.open_literals[0].column),
            std::pair(2, 13));
  EXPECT_FALSE(literals.open_end);

  const PreparedText tail = PrepareText(u"#undef X /* a\n  */ Y", CommentRules::C);
  ASSERT_EQ(tail.directive_tails.size(), 1);
  EXPECT_EQ(tail.directive_tails[0].directive, QString("undef"));
  EXPECT_EQ(std::pair(tail.directive_tails[0].line, tail.directive_tails[0].column),
            std::pair(2, 6));
}

}  // namespace
}  // namespace tarn::build
