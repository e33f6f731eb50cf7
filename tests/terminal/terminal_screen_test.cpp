// The terminal screen fed with what a module's program prints: progress lines, cleared
// screens, backspaces, long lines, colours and more lines than screen and scroll-back hold.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "terminal_screen.hpp"

using tarn::terminal::TerminalPos;
using tarn::terminal::TerminalScreen;

namespace {

constexpr int kRows = 45;
constexpr int kScrollBack = 500;

struct Screen : TerminalScreen {
  Screen(int rows = kRows, int columns = kDefaultColumns)
      : TerminalScreen(rows, columns, kScrollBack) {}
  Screen& operator<<(const char* bytes) {
    feed(QByteArrayView(bytes));
    return *this;
  }
};

}  // namespace

TEST(TerminalScreen, WhatAModulePrintsEndsUpAsATerminalWould) {
  struct Case {
    const char* name;
    std::vector<const char*> blocks;  // fed one after the other, as the port delivers them
    QString text;
  };
  const Case cases[] = {
      {"progress rewritten in place",
       {"Loading\r\n", "\r 10%", "\r 20%", "\r 50%", "\r", "100%", "\r\n", "done"},
       "Loading\n100%\ndone"},
      {"carriage return alone overwrites from the start", {"abcdef\rXY"}, "XYcdef"},
      {"line feed alone starts a fresh line", {"ab\ncd\n\nef"}, "ab\ncd\n\nef"},
      {"backspace moves back, the next character replaces", {"abc\b\bX"}, "aXc"},
      {"backspace, blank, backspace erases", {"12", "\b \b", "\b \b", "3"}, "3"},
      {"cleared screen", {"old line\r\nmore\r\n", "\x1b[2J\x1b[H", "new"}, "new"},
      {"cleared screen, cursor stays", {"abc\r\n\x1b[2J", "x"}, "\nx"},
      {"erase the line's rest", {"progress 99%\r\x1b[K", "ok"}, "ok"},
      {"erase the whole line", {"abcdef\x1b[2K", "\rX"}, "X"},
      {"cursor position, row and column from 1", {"\x1b[3;5HX"}, "\n\n    X"},
      {"cursor up and right", {"one\r\ntwo\x1b[A\x1b[2C!"}, "one  !\ntwo"},
      {"an ESC sequence split over two blocks", {"a\x1b[", "31mb\x1b", "[0mc"}, "abc"},
      {"tabs go to the next stop", {"a\tb"}, "a       b"},
      {"Latin-1 letters",
       {"Gr\xfc\xdf"
        "e \xb0"
        "C"},
       QStringLiteral("Grüße °C")},
      {"C1 bytes show nothing",
       {"a",
        "\x85"
        "c"},
       "ac"},
  };
  for (const Case& c : cases) {
    Screen s;
    for (const char* block : c.blocks) s << block;
    EXPECT_EQ(s.text(), c.text) << c.name;
  }
}

TEST(TerminalScreen, NulInsideABlockIsSkipped) {
  Screen s;
  s.feed(QByteArrayView("a\0b", 3));
  EXPECT_EQ(s.text(), "ab");
}

TEST(TerminalScreen, ALineLongerThanTheWidthWraps) {
  Screen s(kRows, 80);
  const QByteArray line(85, 'x');
  s.feed(line + "|\r\nnext");
  EXPECT_EQ(s.lineText(0), QString(80, 'x'));
  EXPECT_EQ(s.lineText(1), QStringLiteral("xxxxx|"));
  EXPECT_EQ(s.lineText(2), QStringLiteral("next"));
  // Exactly the width: the cursor waits at the end, the line feed does not add an empty line.
  Screen exact(kRows, 10);
  exact.feed("0123456789\r\nab");
  EXPECT_EQ(exact.text(), "0123456789\nab");
}

TEST(TerminalScreen, LinesScrollOffIntoABoundedScrollBack) {
  Screen s;
  QSignalSpy changed(&s, &TerminalScreen::changed);
  QByteArray output;
  for (int i = 0; i < 600; ++i) output += "line " + QByteArray::number(i) + "\n";
  s.feed(output);
  EXPECT_EQ(changed.count(), 1);
  // 600 lines and the empty line the cursor stands on: 556 left the 45-row screen, the
  // scroll-back keeps the newest 500 of them.
  EXPECT_EQ(s.scrollBackLines(), kScrollBack);
  EXPECT_EQ(s.lineCount(), kRows + kScrollBack);
  EXPECT_EQ(s.linesScrolledOff(), 556u);
  EXPECT_EQ(s.lineText(0), "line 56");
  EXPECT_EQ(s.lineText(kScrollBack - 1), "line 555");
  EXPECT_EQ(s.lineText(kScrollBack), "line 556");  // the screen's top row
  EXPECT_EQ(s.lineText(s.lineCount() - 2), "line 599");
  EXPECT_EQ(s.cursor(), (TerminalPos{s.lineCount() - 1, 0}));
  const QStringList lines = s.text().split('\n');
  ASSERT_EQ(lines.size(), 544);
  EXPECT_EQ(lines.front(), "line 56");
  EXPECT_EQ(lines.back(), "line 599");
  // A cleared screen of a full terminal leaves the scroll-back as it was.
  s.feed("\x1b[2J\x1b[H");
  EXPECT_EQ(s.scrollBackLines(), kScrollBack);
  EXPECT_EQ(s.lineText(kScrollBack), "");
}

TEST(TerminalScreen, ColoursAndAttributes) {
  Screen s;
  s.feed(
      "\x1b[31mR\x1b[0m \x1b[1;44mB\x1b[0m\x1b[7mV\x1b[0m\x1b[4mU\x1b[0m\x1b[38;2;1;2;3mT\x1b[0mn");
  const auto row = s.row(0);
  EXPECT_FALSE(row[0].default_fg);
  EXPECT_GT(row[0].fg >> 16, 0x80u);  // red
  EXPECT_EQ(row[0].fg & 0xFFFF, 0u);
  EXPECT_TRUE(row[1].default_fg && row[1].default_bg);
  EXPECT_TRUE(row[2].bold);
  EXPECT_FALSE(row[2].default_bg);
  EXPECT_GT(row[2].bg & 0xFF, 0x80u);  // blue
  EXPECT_TRUE(row[3].reverse);
  EXPECT_TRUE(row[4].underline);
  EXPECT_EQ(row[5].fg, 0x010203u);
  EXPECT_TRUE(row[6].default_fg);
  EXPECT_FALSE(row[6].bold || row[6].reverse || row[6].underline);
}

TEST(TerminalScreen, ClearEmptiesScreenAndScrollBackAndResetsThePen) {
  Screen s;
  for (int i = 0; i < 100; ++i) s.feed("x\r\n");
  s.feed("\x1b[31m\x1b[5;5H");
  ASSERT_GT(s.scrollBackLines(), 0);
  QSignalSpy changed(&s, &TerminalScreen::changed);
  s.clear();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(s.scrollBackLines(), 0);
  EXPECT_EQ(s.text(), "");
  EXPECT_EQ(s.cursor(), (TerminalPos{0, 0}));
  s.feed("plain\nnext");  // still in new-line mode, no colour left over
  EXPECT_EQ(s.text(), "plain\nnext");
  EXPECT_TRUE(s.row(0)[0].default_fg);
}

TEST(TerminalScreen, ResizeKeepsTheText) {
  Screen s;
  for (int i = 0; i < 20; ++i) s.feed("row " + QByteArray::number(i) + "\r\n");
  s.feed("last");
  const QString before = s.text();
  s.resize(5, 80);  // the output panel made smaller
  EXPECT_EQ(s.rows(), 5);
  EXPECT_EQ(s.text(), before);
  EXPECT_EQ(s.cursor().line, s.lineCount() - 1);
  s.resize(30, 80);  // and larger again: the rows come back from the scroll-back
  EXPECT_EQ(s.text(), before);
  s.feed("!");
  EXPECT_TRUE(s.text().endsWith("last!"));
  s.resize(0, 0);  // a panel too small for a row still has one
  EXPECT_EQ(s.rows(), 1);
  EXPECT_EQ(s.columns(), 1);
}

TEST(TerminalScreen, TextBetweenTwoPlaces) {
  Screen s;
  s.feed("first line\r\nsecond line\r\nthird");
  EXPECT_EQ(s.text({0, 6}, {1, 5}), "line\nsecond");
  EXPECT_EQ(s.text({1, 5}, {0, 6}), "line\nsecond");  // either order
  EXPECT_EQ(s.text({2, 0}, {2, 79}), "third");
  EXPECT_EQ(s.text({0, 20}, {0, 30}), "");  // beyond the text
  EXPECT_EQ(s.text({1, 0}, {3, 3}), "second line\nthird\n");
}
