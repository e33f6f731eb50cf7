/*
 * Checks the lookups that tie a file name to a tokenizer, a text offset to a token, and a whole
 * text to its outline entries. The file name decides the tokenizer, and the tokens and ranges come
 * from running it over the text. A name without a known language yields a null pointer, so callers
 * must test for it before use.
 */
#include "source_syntax.hpp"

#include <gtest/gtest.h>

namespace tarn::editor {
namespace {

TEST(SourceSyntax, TheLanguageFollowsTheExtensionInAnyCase) {
  ASSERT_NE(tokenizerForFile("/p/a.TC"), nullptr);
  EXPECT_EQ(tokenizerForFile("/p/a.TC")->definition().language, syntax::Language::TarnC);
  ASSERT_NE(tokenizerForFile("b.TBas"), nullptr);
  EXPECT_EQ(tokenizerForFile("b.TBas")->definition().language, syntax::Language::TarnBasic);
  EXPECT_EQ(tokenizerForFile("c.asm"), nullptr);
  EXPECT_EQ(tokenizerForFile("Unnamed1"), nullptr);
}

TEST(SourceSyntax, TheTokenAtAPlaceIsTheOneCoveringIt) {
  // "int" covers 0 to 2, the blanks 3 and 4, "x" 5, and the comment 8 to 14. Offset 15, the text's
  // length, is already outside.
  const QString c = "int  x; // note";
  const TokenList tokens = tokenizerForFile("a.tc")->tokenize(c);
  ASSERT_NE(tokenAt(tokens, 0), nullptr);
  EXPECT_EQ(tokenAt(tokens, 2)->start, 0);
  EXPECT_EQ(tokenAt(tokens, 3), nullptr);  // between tokens
  EXPECT_EQ(tokenAt(tokens, 5)->type, syntax::kTokIdentifier);
  EXPECT_EQ(tokenAt(tokens, 12)->type, syntax::kTokComment);
  EXPECT_EQ(tokenAt(tokens, int(c.size())), nullptr);
  EXPECT_EQ(tokenAt(TokenList{}, 0), nullptr);
}

TEST(SourceSyntax, TheOutlineListsSubsAndFunctionsOnly) {
  // The conditional, the inner block and the two-line comment must add no entry beside the
  // function.
  const QString c = "#if A\n#endif\nint f(int a)\n{\n  if (a) { a = 1; }\n}\n/* a\n b */\n";
  std::vector<std::string> titles;
  for (const auto& r : outlineRanges(*tokenizerForFile("a.tc"), c))
    titles.push_back(r.tree_text.toStdString());
  EXPECT_EQ(titles, std::vector<std::string>{"f(int a)"});

  const QString basic = "Sub main()\nEnd Sub\nSub add(a As Integer)\nEnd Sub\n";
  titles.clear();
  for (const auto& r : outlineRanges(*tokenizerForFile("a.tbas"), basic))
    titles.push_back(r.tree_text.toStdString());
  EXPECT_EQ(titles, (std::vector<std::string>{"main()", "add()"}));
}

}  // namespace
}  // namespace tarn::editor
