/*
 * Runs SearchFiles over small files written to a temporary folder and compares the lines it
 * reports. A search takes a pattern, a list of paths and the open documents; the text of an open
 * document is used in place of the file on disk. The first file that cannot be read ends the
 * search, and the result then names it along with the matches found before. The pipe and device
 * case runs in a child process, because a mistake there could hang the test program.
 */
#include "project_search.hpp"
#include "search_options.hpp"

#include "guarded_child.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>

namespace tarn::search {
namespace {

// Holds editor texts by path. nullopt means that the file is not open, which differs from an open
// file with empty text. A path is found only when spelled exactly as in the search list.
class FakeOpenDocuments : public OpenDocuments {
 public:
  std::optional<QString> openText(const QString& path) const override {
    const auto it = texts.find(path);
    if (it == texts.end()) return std::nullopt;
    return it->second;
  }
  std::map<QString, QString> texts;
};

class ProjectSearchTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a folder.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // Writes the bytes unchanged, so line ends and encodings reach the search as given. The full
  // path is returned because the reported lines begin with it.
  QString write(const char* name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QTemporaryDir dir_;
  FakeOpenDocuments open_;
};

TEST_F(ProjectSearchTest, EveryMatchOneLineInFileOrder) {
  const QString a = write("a.tc", "int cnt;\r\ncnt = cnt + 1;\r\n");
  const QString b = write("b.tbas", "Dim x\nx = 1 ' no match\n");
  const QString c = write("c.tc", "// cnt\n");
  const ProjectSearchResult r = SearchFiles(SearchPattern("cnt", 0), {a, b, c}, open_);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.files_searched, 3);
  // A line with two matches is listed twice. Line numbers start at 1, and the carriage return is
  // not part of the reported text.
  EXPECT_EQ(r.lines, QStringList({a + "(1): int cnt;", a + "(2): cnt = cnt + 1;",
                                  a + "(2): cnt = cnt + 1;", c + "(1): // cnt"}));
}

TEST_F(ProjectSearchTest, AnOpenFileIsSearchedWithItsUnsavedText) {
  const QString a = write("a.tc", "old text\n");
  open_.texts[a] = "first\nnew text\n";
  const ProjectSearchResult r = SearchFiles(SearchPattern("text", 0), {a}, open_);
  EXPECT_EQ(r.lines, QStringList({a + "(2): new text"}));
}

TEST_F(ProjectSearchTest, RegexAndWholeWordsAreIndependent) {
  const QString a = write("a.tc", "ab1 xab2\n");
  // Both ab1 and the ab2 inside xab2 match. With whole words the second drops out because of the x
  // before it, and without the regular expression option the brackets are literal and match
  // nothing.
  EXPECT_EQ(SearchFiles(SearchPattern("ab[0-9]", kRegularExpression), {a}, open_).lines.size(), 2);
  EXPECT_EQ(SearchFiles(SearchPattern("ab[0-9]", kRegularExpression | kWholeWords), {a}, open_)
                .lines.size(),
            1);
  EXPECT_TRUE(SearchFiles(SearchPattern("ab[0-9]", kWholeWords), {a}, open_).lines.isEmpty());
}

TEST_F(ProjectSearchTest, AnUnreadableFileStopsTheSearchKeepingWhatWasFound) {
  const QString a = write("a.tc", "hit\n");
  const QString missing = dir_.filePath("gone.tc");
  const QString c = write("c.tc", "hit\n");
  std::vector<QString> streamed;
  // The callback receives each line as it is found, so it has seen the hit in a.tc although the
  // search fails afterwards. c.tc is never reached, hence one line and one file searched.
  const ProjectSearchResult r = SearchFiles(SearchPattern("hit", 0), {a, missing, c}, open_,
                                            [&](const QString& l) { streamed.push_back(l); });
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.failed_path, missing);
  EXPECT_FALSE(r.failed_reason.isEmpty());
  EXPECT_EQ(r.lines, QStringList({a + "(1): hit"}));
  EXPECT_EQ(streamed.size(), 1u);
  EXPECT_EQ(r.files_searched, 1);
}

TEST_F(ProjectSearchTest, AnInvalidPatternSearchesNothing) {
  // The file contains the same bracket, so falling back to a literal search would produce a hit
  // and fail the test.
  const QString a = write("a.tc", "a(\n");
  const ProjectSearchResult r = SearchFiles(SearchPattern("(", kRegularExpression), {a}, open_);
  EXPECT_TRUE(r.lines.isEmpty());
  EXPECT_EQ(r.files_searched, 0);
}

TEST_F(ProjectSearchTest, EncodingsOnDisk) {
  const QString u = write("u.tc",
                          "\xEF\xBB\xBF"
                          "gr\xC3\xBC\xC3\x9F\n");  // UTF-8 with a mark
  // These bytes are not valid UTF-8, so the file must be read in the code page to give the same
  // word as the first one.
  const QString p = write("p.tc", "gr\xFC\xDF\n");  // the code page
  const ProjectSearchResult r =
      SearchFiles(SearchPattern(QString::fromUtf8("grüß"), 0), {u, p}, open_);
  EXPECT_EQ(r.lines.size(), 2);
}

// A project file that is a named pipe or a link to /dev/zero ends the search at once, naming
// it; faulty code blocks or grows without end (so it runs in a guarded child).
TEST_F(ProjectSearchTest, APipeOrADeviceInTheProjectEndsTheSearchAtOnceNamingIt) {
  const QString a = write("a.tc", "int cnt;\n");
  const QString pipe = dir_.filePath("pipe.tc");
  // Nobody writes to this pipe, so simply opening it for reading would wait forever; the link to
  // /dev/zero opens at once but never reaches an end.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString zero = dir_.filePath("zero.tc");
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  for (const QString& odd : {pipe, zero}) {
    SCOPED_TRACE(odd.toStdString());
    const tarn::testing::GuardedRun run = tarn::testing::RunGuarded([&] {
      const ProjectSearchResult r = SearchFiles(SearchPattern("cnt", 0), {a, odd}, open_);
      // The child reports back as text, so path and reason are joined with a bar and taken apart
      // again below.
      return (r.failed_path + QLatin1Char('|') + r.failed_reason).toStdString();
    });
    // Checked before the exit state, so that a blocked search is told apart from a child that was
    // ended by a signal.
    ASSERT_FALSE(run.timed_out) << "the search blocked";
    ASSERT_TRUE(run.finished) << "the child ended by signal " << run.signal;
    EXPECT_EQ(run.text.substr(0, run.text.find('|')), odd.toStdString());
    EXPECT_NE(run.text.find("not a regular file"), std::string::npos) << run.text;
  }
}

}  // namespace
}  // namespace tarn::search
