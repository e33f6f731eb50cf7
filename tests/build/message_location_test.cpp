#include "message_location.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarn::build {
namespace {

// A project folder with sources, one in a folder whose name holds parentheses without a number
// and some in folders named like a location.
class MessageLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QDir root(dir_.path());
    ASSERT_TRUE(root.mkpath("x(a)y"));
    ASSERT_TRUE(root.mkpath("v(2)"));
    ASSERT_TRUE(root.mkpath("sub"));
    ASSERT_TRUE(root.mkpath("Projekt (2)/inc(3,4)"));
    for (const char* name : {"main.tc", "x(a)y/lib.tc", "v(2)/inner.tc", "prog.asm", "ä ö.tbas",
                             "Projekt (2)/main.tc", "Projekt (2)/inc(3,4)/h(1).h"})
      touch(QString::fromUtf8(name));
  }

  void touch(const QString& name) {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
  }
  QString path(const QString& name) const { return dir_.filePath(name); }

  QTemporaryDir dir_;
};

struct LocatedCase {
  const char* line_after_path;  // the message line after the file's path
  const char* file;
  int line;
  int column;
  std::optional<QString> text;
};

TEST_F(MessageLocationTest, LocatedLines) {
  const LocatedCase cases[] = {
      // the compiler's syntax error
      {"(12,5): Error - syntax error", "main.tc", 12, 5, ": Error - syntax error"},
      // the assembler's line: only a line number
      {"(7) : Error   : Unknown instruction", "prog.asm", 7, 0, " : Error   : Unknown instruction"},
      // the preprocessor's line as the build rewrites it
      {"(3) : unterminated #if", "main.tc", 3, 0, " : unterminated #if"},
      // blanks inside the parentheses, as "%d" reads them
      {"( 4, 9): Warning - w", "main.tc", 4, 9, ": Warning - w"},
      // a column that is no number leaves it 0
      {"(4,x): w", "main.tc", 4, 0, ": w"},
      // without ")" there is no text
      {"(8,2", "main.tc", 8, 2, std::nullopt},
      {"(8,2)", "main.tc", 8, 2, QString()},
      // a "(" without a number belongs to the path
      {"(30,1): Error - e", "x(a)y/lib.tc", 30, 1, ": Error - e"},
      {"(2,3): e", "ä ö.tbas", 2, 3, ": e"},
      // folders and files named like a location: the location ends the file name
      {"(5,1): Error - e", "v(2)/inner.tc", 5, 1, ": Error - e"},
      {"(12,5): Error - e (7)", "Projekt (2)/main.tc", 12, 5, ": Error - e (7)"},
      {"(9) : Error   : e", "Projekt (2)/main.tc", 9, 0, " : Error   : e"},
      {"(6,2): e", "Projekt (2)/inc(3,4)/h(1).h", 6, 2, ": e"},
  };
  for (const LocatedCase& c : cases) {
    const QString file = QString::fromUtf8(c.file);
    for (const QString& written : {path(file), file}) {
      const QString message = written + QString::fromUtf8(c.line_after_path);
      SCOPED_TRACE(message.toStdString());
      const std::optional<MessageLocation> loc = ParseMessageLocation(message, dir_.path());
      ASSERT_TRUE(loc.has_value());
      EXPECT_EQ(loc->path, path(file));
      EXPECT_EQ(loc->line, c.line);
      EXPECT_EQ(loc->column, c.column);
      EXPECT_EQ(loc->text, c.text);
    }
  }
}

TEST_F(MessageLocationTest, LinesWithoutLocation) {
  const QString not_located[] = {
      // a file in a folder named like a location that does not exist there
      path("v(2)/gone.tc") + "(5,1): Error - e",
      // the file does not exist
      path("gone.tc") + "(5,1): Error - e",
      // a folder is no source file
      path("sub") + "(5,1): e",
      // no location at all
      path("main.tc") + ": error: e",
      "Compiling Project demo",
      "",
      "(5,1): no path",
      // a number too large for a line
      path("main.tc") + "(99999999999,1): e",
      // the compiler's banner, even when it names an existing file
      QString::fromUtf16(kCompilerBanner) + " " + path("main.tc") + "(1,1)",
  };
  for (const QString& message : not_located) {
    SCOPED_TRACE(message.toStdString());
    EXPECT_FALSE(ParseMessageLocation(message, dir_.path()).has_value());
  }
}

TEST_F(MessageLocationTest, FileNamedLikeTheFolderBeforeItsParenthesesIsNotTaken) {
  // "v" exists beside the folder "v(2)": the message still names the file inside the folder.
  touch("v");
  const std::optional<MessageLocation> loc =
      ParseMessageLocation(path("v(2)/inner.tc") + "(5,1): e", dir_.path());
  ASSERT_TRUE(loc.has_value());
  EXPECT_EQ(loc->path, path("v(2)/inner.tc"));
  EXPECT_EQ(loc->line, 5);
  EXPECT_EQ(loc->column, 1);
  EXPECT_EQ(loc->text, QString(": e"));
}

TEST_F(MessageLocationTest, RelativePathWithoutBaseFolderIsTakenAsWritten) {
  EXPECT_FALSE(ParseMessageLocation("main.tc(1,1): e").has_value());
}

// Columns as tarncomp counts them (a tab moves to the next of the columns 1, 9, 17, ...), each
// measured on its output for the line given.
TEST(ColumnIndex, NamesTheCharacterTheCompilerMeant) {
  const struct {
    QString line;
    int column;
    int index;
  } cases[] = {
      {"  a = = 1;", 7, 6},       // no tab: column - 1
      {"\ta = = 1;", 13, 5},      // the second "=" after one tab
      {"  \t  a = = 2;", 15, 9},  // blanks before and after a tab
      {"\t\tx = ;", 21, 6},       // two tabs: x at 17, ";" at 21
      {"ab\tc", 9, 3},            // a tab after text reaches column 9
      {"\tx", 5, 0},              // a column inside a tab's width names the tab
      {"\tx", 0, 0},              // no column
      {"\tx", 40, 2},             // past the end
      {QString(), 3, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ColumnIndex(c.line, c.column), c.index) << c.line.toStdString() << " " << c.column;
}

}  // namespace
}  // namespace tarn::build
