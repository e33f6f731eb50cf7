// Indenting and unindenting a block of lines: each case is a block, a style, a direction and
// the block afterwards.
#include "block_indent.hpp"

#include <gtest/gtest.h>

namespace tarn::editor {
namespace {

struct ShiftCase {
  const char* name;
  const char* lines;
  // Its three values are the step in columns, the tab width and whether tabs may be written. {2,
  // 4, true} makes two blanks 2 + 2 = 4 columns, which is one tab.
  IndentStyle style;
  bool forward;
  const char* after;
};

class ShiftTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftTest, ShiftsEachLineByOneStep) {
  const ShiftCase& c = GetParam();
  // The rows run as numbered parameters, so the case name in the message tells which one failed.
  EXPECT_EQ(shiftedLines(c.lines, c.style, c.forward), QByteArray(c.after)) << c.name;
}

constexpr IndentStyle kTabs{4, 4, true};
constexpr IndentStyle kBlanks{2, 4, false};

// Indentation is measured in columns and written anew. In the mixed case the blank and the tab
// reach column 4 and the next blank 5; a step of 4 makes 9, so two tabs and one blank.
const ShiftCase kShiftCases[] = {
    {"tabs in", "a\n\tb\nc", kTabs, true, "\ta\n\t\tb\n\tc"},
    {"tabs out", "\ta\n\t\tb\nc", kTabs, false, "a\n\tb\nc"},
    {"blanks in", "a\n  b", kBlanks, true, "  a\n    b"},
    {"blanks out, none below none", "   a\n b\nc", kBlanks, false, " a\nb\nc"},
    {"a step that is no whole tab", "  a", IndentStyle{2, 4, true}, true, "\ta"},
    {"mixed white space rewritten by its width", " \t a", kTabs, true, "\t\t a"},
    {"line ends kept", "a\r\nb\rc\n", kTabs, true, "\ta\r\n\tb\r\tc\n\t"},
    {"empty lines take the step too", "a\n\nb", kTabs, true, "\ta\n\t\n\tb"},
    {"a line without indentation stays when unindented", "a\n \tb", kTabs, false, "a\nb"},
    {"non-ASCII text after the indentation", "\tgröße\n→", kTabs, false, "größe\n→"},
    {"an empty block is one empty line", "", kTabs, true, "\t"},
    {"no tab width: eight columns", "a", IndentStyle{0, 0, true}, true, "\ta"},
};

INSTANTIATE_TEST_SUITE_P(Styles, ShiftTest, ::testing::ValuesIn(kShiftCases));

}  // namespace
}  // namespace tarn::editor
