/*
 * Checks how ToolLineAssembler turns raw pieces of tool output into text lines. Each feed returns
 * the lines its piece completed, and text without a line end waits for flush or clear. A CR at the
 * end of a piece has to be remembered, since an LF at the start of the next one belongs to it.
 */
#include "tool_lines.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tarn::build {
namespace {

struct LineCase {
  const char* name;
  // Fed in this order, so the places where the output is split are part of the case.
  std::vector<QByteArray> pieces;
  QStringList lines;  // completed while feeding
  QString pending;    // flushed when the tool ends; empty for none
};

class ToolLinesTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(ToolLinesTable, CutsPiecesIntoLines) {
  const LineCase& c = GetParam();
  ToolLineAssembler assembler;
  QStringList lines;
  for (const QByteArray& piece : c.pieces) lines += assembler.feed(piece);
  EXPECT_EQ(lines, c.lines) << c.name;
  const std::optional<QString> last = assembler.flush();
  if (c.pending.isEmpty()) {
    EXPECT_FALSE(last.has_value()) << c.name;
  } else {
    ASSERT_TRUE(last.has_value()) << c.name;
    EXPECT_EQ(*last, c.pending) << c.name;
  }
  // Anything left here would run into the first line of the next tool.
  EXPECT_FALSE(assembler.hasPending());
}

// A CR, an LF or a CR LF pair ends a line. Valid UTF-8 sequences are decoded as such and other
// bytes one by one, so \xc3\xbc gives one ü and a lone \xfc gives ü as well. Tests are named by
// index because gtest allows no blanks in these names.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolLinesTable,
    ::testing::Values(
        LineCase{"lf", {"a\nb\n"}, {"a", "b"}, {}},
        LineCase{"cr lf", {"a\r\nb\r\n"}, {"a", "b"}, {}},
        LineCase{"lone cr", {"a\rb\r"}, {"a", "b"}, {}},
        LineCase{"two crs give an empty line", {"x\r\r"}, {"x", ""}, {}},
        LineCase{"two lfs give an empty line", {"x\n\n"}, {"x", ""}, {}},
        LineCase{"lf cr is two ends", {"x\n\ry"}, {"x", ""}, "y"},
        LineCase{"cr lf split between pieces", {"a\r", "\nb\r", "\n"}, {"a", "b"}, {}},
        LineCase{"line split between pieces", {"ab", "c", "d\r\n"}, {"abcd"}, {}},
        LineCase{"no final end stays pending", {"a\r\nrest"}, {"a"}, "rest"},
        LineCase{"nothing", {}, {}, {}},
        LineCase{"utf-8 line",
                 {"Fehler: \xc3\xa4nderung\n"},
                 {QString::fromUtf8("Fehler: änderung")},
                 {}},
        LineCase{"8-bit line", {"Gr\xfc\xdf\x65\x80\n"}, {QString::fromUtf8("Grüße€")}, {}},
        LineCase{"a utf-8 name beside 8-bit text",
                 {"/p/Pr\xc3\xbc"
                  "fung.asm(3) : Gr\xfc\xdf"
                  "e \xe4\n"},
                 {QString::fromUtf8("/p/Prüfung.asm(3) : Grüße ä")},
                 {}},
        LineCase{"broken utf-8 sequences read as 8-bit",
                 {"\xc3\x28 \xe2\x82 \xed\xa0\x80 \xc0\xaf\n"},
                 {QString::fromUtf8("Ã( â‚ í\u00a0€ À¯")},
                 {}},
        LineCase{"utf-8 split between pieces", {"\xc3", "\xa4\n"}, {QString::fromUtf8("ä")}, {}},
        LineCase{"each line decoded alone",
                 {"\xe4\n\xc3\xa4\n"},
                 {QString::fromUtf8("ä"), QString::fromUtf8("ä")},
                 {}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(ToolLines, FlushEndsTheToolSoAnLfAfterACrOfTheLastToolCountsAgain) {
  ToolLineAssembler assembler;
  EXPECT_EQ(assembler.feed("end\r"), QStringList{"end"});
  // The line is already complete, so flush returns nothing, but it must forget the CR or the empty
  // line below would be lost.
  EXPECT_FALSE(assembler.flush().has_value());
  // The next tool begins with an empty line of its own.
  EXPECT_EQ(assembler.feed("\nnext\n"), (QStringList{"", "next"}));
}

TEST(ToolLines, ClearDropsPendingOutput) {
  ToolLineAssembler assembler;
  EXPECT_TRUE(assembler.feed("old build").isEmpty());
  EXPECT_TRUE(assembler.hasPending());
  // Unlike flush, this discards the text; otherwise the next line would read "old buildnew".
  assembler.clear();
  EXPECT_FALSE(assembler.hasPending());
  EXPECT_EQ(assembler.feed("new\n"), QStringList{"new"});
}

TEST(ToolLines, LongLineIsKeptWhole) {
  ToolLineAssembler assembler;
  const QByteArray chunk(1023, 'x');
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(assembler.feed(chunk).isEmpty());
  const QStringList lines = assembler.feed("\r\n");
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0].size(), 10 * 1023);
}

}  // namespace
}  // namespace tarn::build
