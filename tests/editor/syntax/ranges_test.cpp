// Ranges for folding, the outline and shading, found over whole texts.

#include "syntax_ranges.hpp"

#include <gtest/gtest.h>

namespace tarn::syntax {
namespace {

// Runs the tokenizer and the range search together, so a wrong token shows up here as a wrong
// range.
std::vector<SyntaxRange> rangesOf(const LexerDefinition& d, const QString& text) {
  const Tokenizer tokenizer(d);
  return findRanges(tokenizer, text);
}

TEST(Ranges, BasicSubsAreFoldedOutlinedAndShaded) {
  const QString text = QStringLiteral(
      "Dim a As Integer\n"
      "Sub main()\n  a = 1\nEnd Sub\n"
      "Sub add(x As Integer)\n  Sub inner()\nEnd Sub\n");
  const auto ranges = rangesOf(tarnBasicDefinition(), text);
  ASSERT_EQ(ranges.size(), 2u);  // a Sub inside a Sub opens none
  EXPECT_EQ(ranges[0].kind, RangeKind::Sub);
  EXPECT_EQ(ranges[0].tree_text, QStringLiteral("main()"));
  EXPECT_EQ(ranges[0].folded_text, QStringLiteral("()"));
  EXPECT_EQ(ranges[0].start, text.indexOf(QStringLiteral("Sub main")));
  // The end is exclusive: "End Sub" starts at 36 and has 7 characters, so this range runs from 17
  // to 43.
  EXPECT_EQ(ranges[0].end, text.indexOf(QStringLiteral("End Sub")) + 7);
  // The parameter list is left out of a Sub's outline text, while the TarnC functions below keep
  // theirs.
  EXPECT_EQ(ranges[1].tree_text, QStringLiteral("add()"));
  // The last "Sub" in the text is the second word of the closing "End Sub", so close_start points
  // there and not at "End".
  EXPECT_EQ(ranges[1].close_start, text.lastIndexOf(QStringLiteral("Sub")));

  const int inside = text.indexOf(QStringLiteral("a = 1"));
  const SyntaxRange* shaded = shadingRangeAt(ranges, inside);
  ASSERT_NE(shaded, nullptr);
  EXPECT_EQ(shaded->tree_text, QStringLiteral("main()"));
  EXPECT_EQ(shadingRangeAt(ranges, 2), nullptr);
}

TEST(Ranges, TarnCFunctionsBlocksConditionalsAndComments) {
  const QString text = QStringLiteral(
      "#ifdef DEBUG\nint x;\n#endif\n"
      "/* first\n   second */\n"
      "void main(void) // entry\n{\n  if (x) {\n    x = 0;\n  }\n}\n"
      "int add(int a,\n        int b) { return a + b; }\n");
  const auto ranges = rangesOf(tarnCDefinition(), text);
  std::vector<RangeKind> kinds;
  for (const auto& r : ranges) kinds.push_back(r.kind);
  // Ranges come in the order they open, so the if block follows the function around it. The line
  // comment gives no range, and it does not part the function's head from its brace.
  const std::vector<RangeKind> expected = {RangeKind::PreprocessorIf, RangeKind::Comment,
                                           RangeKind::Function, RangeKind::Block,
                                           RangeKind::Function};
  ASSERT_EQ(kinds, expected);
  EXPECT_EQ(ranges[0].folded_text, QStringLiteral("#ifdef DEBUG"));
  EXPECT_EQ(ranges[0].end, text.indexOf(QStringLiteral("#endif")) + 6);
  EXPECT_EQ(ranges[1].folded_text, QStringLiteral("{ ... }"));
  EXPECT_EQ(ranges[2].tree_text, QStringLiteral("main(void)"));
  EXPECT_TRUE(ranges[2].inTree());
  // Only the function's own brace has a line break and "int" right behind it; the inner one is
  // followed by another brace.
  EXPECT_EQ(ranges[2].end, text.indexOf(QStringLiteral("}\nint")) + 1);
  // This inner block cannot be folded, yet it still counts for shading: the lookup below finds it
  // rather than the function around it.
  EXPECT_FALSE(ranges[3].foldable());
  EXPECT_EQ(ranges[3].depth, 1);
  EXPECT_EQ(ranges[4].tree_text, QStringLiteral("add(int a,\n        int b)"));

  const SyntaxRange* shaded = shadingRangeAt(ranges, text.indexOf(QStringLiteral("x = 0")));
  ASSERT_NE(shaded, nullptr);
  EXPECT_EQ(shaded->kind, RangeKind::Block);
}

TEST(Ranges, UnclosedRangeRunsToTheEnd) {
  const QString text = QStringLiteral("void f() {\n  int a;\n");
  const auto ranges = rangesOf(tarnCDefinition(), text);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].end, text.size());
  // No closing token was found, and -1 says so, while the end still holds a usable position.
  EXPECT_EQ(ranges[0].close_start, -1);
}

TEST(RangeTracker, StateCarriesAFunctionHeadOverALineBreak) {
  // The state after "void f()" on one line lets the "{" on the next open the function: the
  // editor restarts a line from the stored state alone.
  const Tokenizer tokenizer(tarnCDefinition());
  const QString first = QStringLiteral("void f()");
  RangeTracker tracker(Language::TarnC);
  // A token holds a position and a length but no text, so the tracker is given the matching slice
  // of the line with it.
  for (const Token& t : tokenizer.tokenize(first))
    tracker.feed(t, QStringView(first).mid(t.start, t.length));
  RangeTracker resumed(Language::TarnC, tracker.state());
  Token brace;
  brace.type = kTokSymbol;
  brace.length = 1;
  const RangeTracker::Step step = resumed.feed(brace, u"{");
  EXPECT_TRUE(step.opened);
  EXPECT_EQ(step.opened_kind, RangeKind::Function);
  EXPECT_EQ(resumed.foldDepth(), 1);
}

}  // namespace
}  // namespace tarn::syntax
