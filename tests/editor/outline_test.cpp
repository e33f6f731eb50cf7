/*
 * Checks the outline built from a source text and its tokens: which Subs and functions it lists,
 * under which titles, and which stretch of text each covers. Each text is first split by
 * simpleTokens, and buildOutline then gets text, tokens and language together, so all three must
 * belong to the same source. The table compares titles only; the separate tests below it cover
 * start and end offsets and the choice of language by file name.
 */
#include "outline.hpp"

#include "test_tokens.hpp"

#include <gtest/gtest.h>

namespace tarn::editor {
namespace {

struct OutlineCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  SourceLanguage language;
  const char* text;
  // Expected titles in text order; an empty list means that no range may be found.
  std::vector<std::string> titles;
};

class OutlineTest : public testing::TestWithParam<OutlineCase> {};

TEST_P(OutlineTest, ListsTheRangesTheTreeShows) {
  const OutlineCase& c = GetParam();
  const QString text = QString::fromUtf8(c.text);
  const auto ranges =
      buildOutline(text, testing_support::simpleTokens(text, c.language), c.language);
  std::vector<std::string> titles;
  for (const auto& r : ranges) titles.push_back(r.title.toStdString());
  EXPECT_EQ(titles, c.titles);
}

// Titles differ by language: TarnBasic drops the parameters, so "Sub add(a As Integer)" gives
// "add()", while TarnC keeps them and leaves out the return type. A line break with its
// indentation inside a TarnC title shrinks to one blank, as in "g(int a, int b)". A Sub opened
// inside another adds no entry.
INSTANTIATE_TEST_SUITE_P(
    Sources, OutlineTest,
    testing::Values(
        OutlineCase{"basic_subs",
                    SourceLanguage::TarnBasic,
                    "Sub main()\n  x = 1\nEnd Sub\nSub add(a As Integer)\nEnd Sub\n",
                    {"main()", "add()"}},
        OutlineCase{"basic_subs_do_not_nest",
                    SourceLanguage::TarnBasic,
                    "Sub a()\nSub b()\nEnd Sub\nEnd Sub\n",
                    {"a()"}},
        OutlineCase{"basic_words_are_case_sensitive",
                    SourceLanguage::TarnBasic,
                    "sub a()\nend sub\nSUB b()\n",
                    {}},
        OutlineCase{"basic_comment_is_no_sub",
                    SourceLanguage::TarnBasic,
                    "' Sub a()\n/* Sub b() */\nSub c()\nEnd Sub\n",
                    {"c()"}},
        OutlineCase{"basic_needs_a_parenthesis", SourceLanguage::TarnBasic, "Sub a\nEnd Sub\n", {}},
        OutlineCase{"c_functions",
                    SourceLanguage::TarnC,
                    "void main(void)\n{\n  if (x) { y(); }\n}\nint f(int a, int b) /* c */ {\n}\n",
                    {"main(void)", "f(int a, int b)"}},
        OutlineCase{"c_title_spans_lines",
                    SourceLanguage::TarnC,
                    "int g(int a,\n      int b)\n{\n}\n",
                    {"g(int a, int b)"}},
        OutlineCase{"c_prototypes_and_structs_are_no_functions",
                    SourceLanguage::TarnC,
                    "int g(int);\nstruct s { int a; };\nint h() {}\n",
                    {"h()"}},
        OutlineCase{"c_nested_parentheses",
                    SourceLanguage::TarnC,
                    "int k(int a[(2)]) { while (a) { } }\n",
                    {"k(int a[(2)])"}},
        OutlineCase{
            "plain_text_has_no_outline", SourceLanguage::PlainText, "Sub a()\nEnd Sub\n", {}}),
    [](const testing::TestParamInfo<OutlineCase>& info) { return std::string(info.param.name); });

// Offsets count from 0 and the end is exclusive. The TarnBasic range starts at the word "Sub", not
// at the name: here it is 6 to 24, just past "End Sub". The TarnC range starts at the name, 4, and
// ends at 17, past the outer brace; the inner pair "{ }" must not close it.
TEST(Outline, RangesRunFromTheNameToTheClosingWordOrBrace) {
  const QString basic = "x = 1\nSub main()\nEnd Sub\n";
  auto ranges = buildOutline(basic, testing_support::simpleTokens(basic, SourceLanguage::TarnBasic),
                             SourceLanguage::TarnBasic);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].start, basic.indexOf("Sub"));
  EXPECT_EQ(ranges[0].end, basic.lastIndexOf("Sub") + 3);

  const QString c = "int f() {\n  { }\n}\nint x;";
  ranges = buildOutline(c, testing_support::simpleTokens(c, SourceLanguage::TarnC),
                        SourceLanguage::TarnC);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].start, c.indexOf("f"));
  EXPECT_EQ(ranges[0].end, c.lastIndexOf("}") + 1);
}

// With no closing brace the end falls back to the text's length, here 17, so a function still
// being typed stays in the outline.
TEST(Outline, AnUnclosedRangeRunsToTheEndOfTheText) {
  const QString c = "int f() {\n  x();\n";
  const auto ranges = buildOutline(c, testing_support::simpleTokens(c, SourceLanguage::TarnC),
                                   SourceLanguage::TarnC);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].end, c.size());
}

TEST(Outline, LanguageFollowsTheExtensionInAnyCase) {
  EXPECT_EQ(languageForFile("/p/a.TC"), SourceLanguage::TarnC);
  EXPECT_EQ(languageForFile("b.TBas"), SourceLanguage::TarnBasic);
  // An unknown extension and a missing one both give PlainText, for which the table above expects
  // an empty outline.
  EXPECT_EQ(languageForFile("c.asm"), SourceLanguage::PlainText);
  EXPECT_EQ(languageForFile("Unnamed1"), SourceLanguage::PlainText);
}

}  // namespace
}  // namespace tarn::editor
