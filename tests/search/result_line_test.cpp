/*
 * Checks the text form of a search result, "path(line): text", in both directions, and the index
 * that turns offsets in a text into lines. The fixture puts real files on disk, since a path may
 * itself contain something like "(3): " and the existing file then settles where the path ends.
 */
#include "result_line.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarn::search {
namespace {

TEST(ResultLineTest, Format) {
  EXPECT_EQ(FormatResultLine("/p/main.tc", 12, u"  x = f(3);"), "/p/main.tc(12):   x = f(3);");
}

class ParseResultLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QDir root(dir_.path());
    ASSERT_TRUE(root.mkpath("copy(2)"));
    ASSERT_TRUE(root.mkpath("a(3): b"));
    for (const char* name : {"copy(2)/main.tc", "a(3): b/x.tc", "m.tc"}) {
      QFile f(dir_.filePath(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
  }
  QString path(const char* name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

TEST_F(ParseResultLineTest, ReadsBackWhatWasWritten) {
  for (const char* name : {"m.tc", "copy(2)/main.tc", "a(3): b/x.tc"}) {
    // For the third name the line ends in "a(3): b/x.tc(7): f(1): g(2)", with three places that
    // look like a location; 7 must win.
    const QString line = FormatResultLine(path(name), 7, u"f(1): g(2)");
    const std::optional<ResultLocation> loc = ParseResultLine(line);
    ASSERT_TRUE(loc) << name;
    EXPECT_EQ(loc->path, path(name)) << name;
    EXPECT_EQ(loc->line, 7) << name;
  }
}

TEST_F(ParseResultLineTest, MissingFileGivesTheFirstSplit) {
  const std::optional<ResultLocation> loc = ParseResultLine("/nowhere/x.tc(4): y(5): z");
  ASSERT_TRUE(loc);
  EXPECT_EQ(loc->path, "/nowhere/x.tc");
  EXPECT_EQ(loc->line, 4);
}

TEST_F(ParseResultLineTest, LinesWithoutALocation) {
  for (const char* line :
       {"", "(3): x", "a.tc(x): y", "a.tc(0): y", "a.tc(3) y", "a.tc(99999999999): y", "a.tc(3)"})
    EXPECT_FALSE(ParseResultLine(line)) << line;
}

TEST(LineIndexTest, AllLineEnds) {
  // Lines start at offsets 0, 3, 6, 10 and 11; CR LF counts as one end, and the last line has
  // none.
  const QString text = "a\r\nbb\rccc\n\nd";
  const LineIndex index(text);
  EXPECT_EQ(index.lineCount(), 5);
  const char* lines[] = {"a", "bb", "ccc", "", "d"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(index.lineText(i), QString(lines[i])) << i;
  EXPECT_EQ(index.lineOf(0), 0);
  EXPECT_EQ(index.lineOf(1), 0);  // the CR of CR LF
  EXPECT_EQ(index.lineOf(3), 1);
  EXPECT_EQ(index.lineOf(6), 2);
  EXPECT_EQ(index.lineOf(11), 4);
}

}  // namespace
}  // namespace tarn::search
