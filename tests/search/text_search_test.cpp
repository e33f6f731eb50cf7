/*
 * Runs TextSearch over texts held in memory by a StringTarget and checks which ranges it selects
 * and what its replacements leave behind. Two tables drive the parameterized tests for finding and
 * for replacing everything; the tests after them cover single replacements, scopes and repeated
 * searches. Text, caret and selection live in the target, so a findNext or replaceNext call starts
 * from what the call before it, or the test itself, left selected there. The order of calls on one
 * target is therefore part of what is being tested.
 */
#include "search_options.hpp"
#include "search_pattern.hpp"
#include "text_search.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tarn::search {
namespace {

// One search set up on a text with a caret (and a selection), run with findNext until nothing
// is left: the starts of the matches in the order found.
struct FindCase {
  const char* name;
  const char* text;
  qsizetype sel_start, sel_end;  // the caret is sel_end
  const char* find;
  unsigned options;
  // Positions count UTF-16 units of the decoded text, not bytes of the literal: in "äcnt cnt" the
  // umlaut takes two bytes but one unit, so the second cnt is expected at 5.
  std::vector<qsizetype> found;
};

class FindTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTest, FindsInOrder) {
  const FindCase& c = GetParam();
  StringTarget target(QString::fromUtf8(c.text));
  target.select(c.sel_start, c.sel_end);
  TextSearch search(SearchPattern(QString::fromUtf8(c.find), c.options), target);
  std::vector<qsizetype> found;
  // The cap of 20 ends the loop if a search keeps returning the same match instead of moving on;
  // the comparison below then fails instead of the test hanging.
  while (search.findNext() && found.size() < 20) {
    found.push_back(target.selectionStart());
    // An empty match would leave both ends equal. The row for "b*" relies on this: the pattern
    // matches with no length at each a, and only the b at 4 may be reported.
    ASSERT_GT(target.selectionEnd(), target.selectionStart());
  }
  EXPECT_EQ(found, c.found) << c.name;
}

// The expected starts can be counted off the text. In "cnt count cnt_x xcnt cnt" the cnt at 10 is
// followed by an underscore and the one at 17 preceded by x, which leaves 0 and 21. Going backward
// from caret 5 in "ab ab ab", the match from 3 to 5 ends exactly at the caret and still counts. A
// selected scope takes only matches that lie wholly inside it: in "abab" from 1 to 4 the match at
// 0 begins too early, so 2 is the only one.
const FindCase kFindCases[] = {
    {"two matches on one line", "ab ab\nab", 0, 0, "ab", 0, {0, 3, 6}},
    {"case ignored by default", "Ab aB AB", 0, 0, "ab", 0, {0, 3, 6}},
    {"case sensitive", "Ab aB ab", 0, 0, "ab", kCaseSensitive, {6}},
    {"whole words skip parts of words",
     "cnt count cnt_x xcnt cnt",
     0,
     0,
     "cnt",
     kWholeWords,
     {0, 21}},
    {"whole words: umlauts are word characters", "äcnt cnt", 0, 0, "cnt", kWholeWords, {5}},
    {"whole words around a non-word text", "a(b (b", 0, 0, "(b", kWholeWords, {4}},
    {"plain text is not a pattern", "a.b axb a.b", 0, 0, "a.b", 0, {0, 8}},
    {"regular expression", "a1 b22 c333", 0, 0, "[a-z][0-9]{2,}", kRegularExpression, {3, 7}},
    {"regex and whole words",
     "ab12 xab12 ab123",
     0,
     0,
     "ab[0-9]+",
     kRegularExpression | kWholeWords,
     {0, 11}},
    {"regex anchors at every line end style",
     "x1\r\nx2\rx3\nx4",
     0,
     0,
     "^x[0-9]$",
     kRegularExpression,
     {0, 4, 7, 10}},
    {"empty matches are skipped", "aaa b", 0, 0, "b*", kRegularExpression, {4}},
    {"from the caret", "ab ab ab", 2, 2, "ab", 0, {3, 6}},
    {"entire scope starts at the top", "ab ab ab", 2, 2, "ab", kEntireScope, {0, 3, 6}},
    {"backward from the caret", "ab ab ab", 5, 5, "ab", kBackward, {3, 0}},
    {"backward entire scope from the end",
     "ab ab ab",
     1,
     1,
     "ab",
     kBackward | kEntireScope,
     {6, 3, 0}},
    {"selection only", "ab ab ab ab", 2, 9, "ab", kSelectedOnly | kEntireScope, {3, 6}},
    // With a selected scope the caret stands at its end: the search starts at its start.
    {"selection from the caret", "ab ab ab ab", 0, 7, "ab", kSelectedOnly, {0, 3}},
    {"selection backward from the caret",
     "ab ab ab ab",
     0,
     7,
     "ab",
     kSelectedOnly | kBackward,
     {3, 0}},
    {"selection backward",
     "ab ab ab ab",
     2,
     9,
     "ab",
     kSelectedOnly | kBackward | kEntireScope,
     {6, 3}},
    {"selection bounds cut a word", "abab", 1, 4, "ab", kSelectedOnly | kEntireScope, {2}},
    {"no selection: the whole text", "ab ab", 0, 0, "ab", kSelectedOnly, {0, 3}},
    {"invalid regex finds nothing", "a(b", 0, 0, "a(", kRegularExpression, {}},
    {"empty search text finds nothing", "abc", 0, 0, "", 0, {}},
};

// The generated tests are numbered by their row, so the name of a case shows up only through the
// message streamed into the expectation.
INSTANTIATE_TEST_SUITE_P(Options, FindTest, ::testing::ValuesIn(kFindCases));

TEST(SearchPatternTest, InvalidRegexTellsWhy) {
  const SearchPattern p("ab(c", kRegularExpression);
  EXPECT_FALSE(p.isValid());
  EXPECT_FALSE(p.errorString().isEmpty());
  // The offset equals the length of "ab(c": that the parenthesis is never closed can be told only
  // at the end of the pattern.
  EXPECT_EQ(p.errorOffset(), 4);
  // Searching with an invalid pattern is allowed and gives an empty list, even though the text
  // holds the very same characters.
  EXPECT_TRUE(p.findAll(u"ab(c").isEmpty());
  // The same text as plain text is fine.
  EXPECT_EQ(SearchPattern("ab(c", 0).findAll(u"xab(c").size(), 1);
}

// A replacement run: the text afterwards and the number of replacements.
struct ReplaceCase {
  const char* name;
  const char* text;
  qsizetype caret;
  const char* find;
  const char* with;
  unsigned options;
  std::vector<ReplaceAnswer> answers;  // prompted: the answers in order
  const char* after;
  // Declined matches do not count: the answers yes, no, yes give 2.
  int count;
};

class ReplaceAllTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTest, Replaces) {
  const ReplaceCase& c = GetParam();
  StringTarget target(QString::fromUtf8(c.text), c.caret);
  TextSearch search(SearchPattern(QString::fromUtf8(c.find), c.options), target);
  size_t asked = 0;
  // The callback is passed in every case, prompted or not. Rows without kPromptOnReplace have no
  // answers, so a question asked there would be answered with Cancel, and the rows that expect
  // replacements would fail.
  const int count = search.replaceAll(QString::fromUtf8(c.with), [&](const TextMatch& m) {
    // By the time the question is asked the match must already be selected in the target, so that
    // the user sees what the question is about.
    EXPECT_EQ(target.selectionStart(), m.start);
    EXPECT_EQ(target.selectionEnd(), m.end());
    return asked < c.answers.size() ? c.answers[asked++] : ReplaceAnswer::Cancel;
  });
  EXPECT_EQ(target.text(), QString::fromUtf8(c.after)) << c.name;
  EXPECT_EQ(count, c.count) << c.name;
  // The counter moves only when an answer is taken from the table, so equality shows that the run
  // did not end before the scripted answers were used up.
  EXPECT_EQ(asked, c.answers.size()) << c.name;
}

using A = ReplaceAnswer;
const ReplaceCase kReplaceCases[] = {
    {"all from the top", "x ab ab", 0, "ab", "cd", kEntireScope, {}, "x cd cd", 2},
    {"all from the caret", "ab ab ab", 1, "ab", "c", 0, {}, "ab c c", 2},
    {"replacement holds the text", "a a", 0, "a", "aa", kEntireScope, {}, "aa aa", 2},
    {"backward", "ab ab ab", 5, "ab", "X", kBackward, {}, "X X ab", 2},
    {"regex groups",
     "f(1) f(22)",
     0,
     "f\\((\\d+)\\)",
     "g[\\1]\\t\\\\",
     kRegularExpression,
     {},
     "g[1]\t\\ g[22]\t\\",
     2},
    {"plain replacement keeps backslashes", "ab", 0, "ab", "\\1\\n", 0, {}, "\\1\\n", 1},
    {"prompt yes, no, yes",
     "a a a",
     0,
     "a",
     "b",
     kPromptOnReplace,
     {A::Yes, A::No, A::Yes},
     "b a b",
     2},
    {"prompt all stops asking",
     "a a a",
     0,
     "a",
     "b",
     kPromptOnReplace,
     {A::No, A::All},
     "a b b",
     2},
    {"prompt cancel", "a a a", 0, "a", "b", kPromptOnReplace, {A::Yes, A::Cancel}, "b a a", 1},
    {"prompt backward no",
     "a a a",
     5,
     "a",
     "b",
     kPromptOnReplace | kBackward,
     {A::No, A::Yes, A::No},
     "a b a",
     1},
    {"invalid regex replaces nothing", "a(", 0, "(", "x", kRegularExpression, {}, "a(", 0},
};

INSTANTIATE_TEST_SUITE_P(Options, ReplaceAllTest, ::testing::ValuesIn(kReplaceCases));

// The matches start at 0, 3, 6 and 9, and the selection from 3 to 8 covers the middle two. Both
// must be replaced although "long" is two characters longer than "ab" and pushes the rest of the
// text back; the match at 9 lies outside and stays.
TEST(ReplaceTest, SelectionScopeFollowsReplacements) {
  StringTarget target("ab ab ab ab");
  target.select(3, 8);  // "ab ab"
  TextSearch search(SearchPattern("ab", kSelectedOnly | kEntireScope), target);
  EXPECT_EQ(search.replaceAll("long"), 2);
  EXPECT_EQ(target.text(), "ab long long ab");
  // "From the caret" (the default) with a selected scope: the whole selection.
  StringTarget from_caret("ab ab ab ab");
  from_caret.select(3, 8);
  TextSearch in_selection(SearchPattern("ab", kSelectedOnly), from_caret);
  EXPECT_EQ(in_selection.replaceAll("long"), 2);
  EXPECT_EQ(from_caret.text(), "ab long long ab");
}

TEST(ReplaceTest, NextReplacesOneAndAsks) {
  StringTarget target("a a");
  TextSearch search(SearchPattern("a", kPromptOnReplace), target);
  // The result says whether something was replaced, so a declined match gives false just as a
  // search without a match does at the end of this test.
  EXPECT_FALSE(search.replaceNext("b", [](const TextMatch&) { return A::No; }));
  EXPECT_EQ(target.text(), "a a");
  // The declined match is still selected: the next Replace asks about it again.
  EXPECT_TRUE(search.replaceNext("b", [](const TextMatch&) { return A::Yes; }));
  EXPECT_EQ(target.text(), "b a");
  // Without a callback there is nobody to ask, and the match is replaced even though the options
  // contain kPromptOnReplace.
  EXPECT_TRUE(search.replaceNext("b"));
  EXPECT_EQ(target.text(), "b b");
  EXPECT_FALSE(search.replaceNext("b"));
}

// Replace and Replace All take the match the user selected, not the one after it; a selection
// that is no match (or only part of one) is passed over.
TEST(ReplaceTest, BothButtonsTakeTheSelectedMatch) {
  const struct {
    const char* text;
    // The second value is the caret, so a start greater than the end stands for a selection made
    // from right to left.
    qsizetype sel_start, sel_end;
    const char* find;
    unsigned options;
    // Both results start from the same selection: this one is the text after a single replaceNext,
    // the next one the text after replaceAll. In the backward row the selected match at 3 goes
    // first and replaceAll then continues to the one at 0, giving "X X ab".
    const char* after_next;
    const char* after_all;
  } cases[] = {
      {"ab ab ab", 3, 5, "ab", 0, "ab X ab", "ab X X"},
      {"ab ab ab", 5, 3, "ab", 0, "ab X ab", "ab X X"},   // selected from right to left
      {"ab ab ab", 3, 4, "ab", 0, "ab ab X", "ab ab X"},  // part of a match: the next one
      {"xab ab", 1, 3, "ab", kWholeWords, "xab X", "xab X"},
      {"ab ab ab", 3, 5, "ab", kBackward, "ab X ab", "X X ab"},
      {"f(1) f(2)", 5, 9, "f\\((\\d)\\)", kRegularExpression, "f(1) X", "f(1) X"},
      {"f(1) f(2) f(3)", 5, 9, "f\\((\\d)\\)", kRegularExpression | kBackward, "f(1) X f(3)",
       "X X f(3)"},
  };
  for (const auto& c : cases) {
    for (const bool all : {false, true}) {
      // Each mode needs a target of its own, because the replacement changes both the text and the
      // selection.
      StringTarget target(QString::fromUtf8(c.text));
      target.select(c.sel_start, c.sel_end);
      TextSearch search(SearchPattern(QString::fromUtf8(c.find), c.options), target);
      if (all)
        EXPECT_GT(search.replaceAll("X"), 0) << c.text << " " << c.sel_start;
      else
        EXPECT_TRUE(search.replaceNext("X")) << c.text << " " << c.sel_start;
      EXPECT_EQ(target.text(), QString::fromUtf8(all ? c.after_all : c.after_next))
          << c.text << " " << c.sel_start << (all ? " all" : " next");
    }
  }
}

// The matches replaced without asking go in as one replacement of the stretch they span: the
// text around them and between them is what it was, in every direction and scope.
TEST(ReplaceTest, TheRestGoesInAsOneReplacement) {
  class CountingTarget : public StringTarget {
   public:
    using StringTarget::StringTarget;
    void replaceRange(qsizetype start, qsizetype end, const QString& text) override {
      // The range is noted before the text changes, so it is in the coordinates of the text as it
      // stood at that call.
      ranges.append({start, end});
      StringTarget::replaceRange(start, end, text);
    }
    QList<std::pair<qsizetype, qsizetype>> ranges;
  };
  CountingTarget forward("a1 xx a22 yy a333 zz", 3);
  EXPECT_EQ(TextSearch(SearchPattern("a(\\d+)", kRegularExpression), forward).replaceAll("<\\1>"),
            2);
  EXPECT_EQ(forward.text(), "a1 xx <22> yy <333> zz");
  // The caret at 3 leaves a1 out. The remaining matches run from 6 to 9 and from 13 to 17, so a
  // single call covers 6 to 17, including the untouched " yy " between them. The new stretch "<22>
  // yy <333>" has 13 characters, which puts the caret at 19.
  EXPECT_EQ(forward.ranges, (QList<std::pair<qsizetype, qsizetype>>{{6, 17}}));
  EXPECT_EQ(forward.caret(), 19);  // behind the last replacement

  CountingTarget asked("a a a a", 0);
  const std::vector<ReplaceAnswer> answers = {A::Yes, A::No, A::All};
  size_t n = 0;
  TextSearch prompted(SearchPattern("a", kPromptOnReplace), asked);
  EXPECT_EQ(prompted.replaceAll("bb", [&](const TextMatch&) { return answers[n++]; }), 3);
  EXPECT_EQ(asked.text(), "bb a bb bb");
  // Yes replaces the first a on its own, from 0 to 1, and the text becomes "bb a a a". No passes
  // over the a at 3, and All at 5 takes the matches at 5 and 7 in one call, from 5 to 8 in the
  // changed text.
  EXPECT_EQ(asked.ranges, (QList<std::pair<qsizetype, qsizetype>>{{0, 1}, {5, 8}}));

  CountingTarget in_selection("a a a a", 0);
  in_selection.select(2, 5);
  TextSearch scoped(SearchPattern("a", kSelectedOnly), in_selection);
  EXPECT_EQ(scoped.replaceAll("bbb"), 2);
  EXPECT_EQ(in_selection.text(), "a bbb bbb a");
  // The scope grows with its content: the three characters from 2 to 5 became the seven of "bbb
  // bbb", so the end moves from 5 to 9.
  EXPECT_EQ(scoped.selectedScope(), (SearchScope{2, 9}));
}

TEST(SearchAgainTest, ContinuesFromTheCaret) {
  StringTarget target("ab ab ab");
  // kEntireScope applies to the first findNext only. If it applied again, the second call would
  // return to 0 instead of going on from the caret.
  TextSearch search(SearchPattern("ab", kEntireScope), target);
  ASSERT_TRUE(search.findNext());
  EXPECT_EQ(target.selectionStart(), 0);
  // With the caret at 4 the match at 3 has already begun, so the next one is at 6.
  target.select(4, 4);  // the user moves the caret
  ASSERT_TRUE(search.findNext());
  EXPECT_EQ(target.selectionStart(), 6);
}

// "Weitersuchen" after a search in a selected scope goes on from the caret inside that scope.
TEST(SearchAgainTest, GoesOnInsideTheScope) {
  StringTarget target("ab ab ab ab", 0);
  target.select(3, 8);
  TextSearch first(SearchPattern("ab", kSelectedOnly), target);
  ASSERT_TRUE(first.findNext());
  EXPECT_EQ(target.selectionStart(), 3);
  // findNext has replaced the user's selection with the match, so the target no longer knows the
  // range. It has to be taken from the search object and handed to the next one.
  const std::optional<SearchScope> scope = first.selectedScope();
  ASSERT_TRUE(scope);
  TextSearch again(SearchPattern("ab", 0), target, *scope);
  ASSERT_TRUE(again.findNext());
  EXPECT_EQ(target.selectionStart(), 6);
  TextSearch once_more(SearchPattern("ab", 0), target, *again.selectedScope());
  // The next ab starts at 9, behind the scope's end at 8. A failed search leaves the previous
  // match selected.
  EXPECT_FALSE(once_more.findNext());
  EXPECT_EQ(target.selectionStart(), 6);
}

}  // namespace
}  // namespace tarn::search
