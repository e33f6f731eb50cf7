// The marker rewrite on preprocessed texts as gpp 2.27 writes them with the build's include
// markers: each text below is what a real run made of the files its case describes.
#include "include_markers.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarn::build {
namespace {

// A project folder whose compile input holds a header of two lines, main.tc from input line 4
// (its marker on line 3) and prog.tbas from input line 21; headers beside them and in sub/.
class IncludeMarkersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath("prj/sub"));
    for (const char* name :
         {"prj/main.tc", "prj/prog.tbas", "prj/sub/inc.h", "prj/sub/deep.h", "prj/top.h", "prj/n.h",
          "prj/h5.h", "prj/h7.h", "prj/a.h", "prj/b.h", "prj/p.inc"}) {
      QFile file(path(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
  }
  QString path(const QString& name) const { return QDir::cleanPath(dir_.filePath(name)); }
  IncludeMarkers markers() const {
    return IncludeMarkers(path("prj/p.inc"), path("prj"),
                          {{20, path("prj/prog.tbas")}, {3, path("prj/main.tc")}});
  }
  // In the texts, "@" stands for the compile input's absolute path and "@name" for that of
  // prj/name; every text starts with the input's marker and its two header lines.
  QByteArray expand(const char* text) const {
    QByteArray out = QByteArray(text).replace("\"@\"", "\"" + path("prj/p.inc").toUtf8() + "\"");
    return out.replace("\"@", "\"" + path("prj").toUtf8() + "/");
  }

  QTemporaryDir dir_;
};

constexpr const char* kStart = "#line 1 \"@\" \n#pragma Chip \"KALDO\"\n\n#xline 0 \"@main.tc\"\n";
constexpr const char* kRewrittenStart =
    "#line 0 \"@p.inc\"\n#pragma Chip \"KALDO\"\n\n#xline 0 \"@main.tc\"\n";

TEST_F(IncludeMarkersTest, MarkersNameTheTrueLines) {
  struct Case {
    const char* what;
    const char* preprocessed;  // after kStart
    const char* expected;      // after kRewrittenStart
  };
  const Case cases[] = {
      {// main.tc: "int a;", includes of top.h on its lines 2, 5 and 8 (input 5, 8 and 11):
       // gpp names the lines after them 6, 8 and 10 of the input.
       "three includes in one file",
       "int a;\n#line 1 \"top.h\" 1\nint t;\n#line 6 \"@\" 2\n\nint b;\nint c;\n"
       "#line 1 \"top.h\" 1\nint t;\n#line 8 \"@\" 2\n\nint d;\nint e;\n"
       "#line 1 \"top.h\" 1\nint t;\n#line 10 \"@\" 2\n\nint f;\n",
       "int a;\n#line 0 \"@top.h\"\nint t;\n#line 1 \"@main.tc\"\n\nint b;\nint c;\n"
       "#line 0 \"@top.h\"\nint t;\n#line 4 \"@main.tc\"\n\nint d;\nint e;\n"
       "#line 0 \"@top.h\"\nint t;\n#line 7 \"@main.tc\"\n\nint f;\n"},
      {// main.tc includes sub/inc.h on line 1; inc.h includes deep.h (found beside it) on its
       // lines 2 and 4, and its includes are indented by blanks and a tab.
       "two includes in a header",
       "#line 1 \"sub/inc.h\" 1\nint i;\n  #line 1 \"deep.h\" 1\nint d;\n#line 3 \"sub/inc.h\" "
       "2\n\n"
       "int j;\n\t#line 1 \"deep.h\" 1\nint d;\n#line 4 \"sub/inc.h\" 2\n\nint k;\n"
       "#line 5 \"@\" 2\n\nint m;\n",
       "#line 0 \"@sub/inc.h\"\nint i;\n#line 0 \"@sub/deep.h\"\nint d;\n#line 1 \"@sub/inc.h\"\n\n"
       "int j;\n#line 0 \"@sub/deep.h\"\nint d;\n#line 3 \"@sub/inc.h\"\n\nint k;\n"
       "#line 0 \"@main.tc\"\n\nint m;\n"},
      {// top.h's last line has no line end: gpp puts the return behind it. A comment stands
       // before the second #include.
       "return behind a last line without line end",
       "#line 1 \"top.h\" 1\nint t;#line 5 \"@\" 2\n\n/* c */ #line 1 \"top.h\" 1\nint t;#line 5 "
       "\"@\" 2\n\n"
       "int u;\n",
       "#line 0 \"@top.h\"\nint t;\n#line 0 \"@main.tc\"\n\n/* c */ \n#line 0 \"@top.h\"\nint t;\n"
       "#line 1 \"@main.tc\"\n\nint u;\n"},
      {// main.tc includes h5.h on line 1, which includes h7.h on its line 1: on a later
       // visit of h5.h gpp writes that return with the number 1.
       "a return numbered 1",
       "#line 1 \"h5.h\" 1\n#line 1 \"h7.h\" 1\nq7;\n#line 1 \"h5.h\" 2\n\nq5;\n#line 5 \"@\" "
       "2\n\nint m;\n",
       "#line 0 \"@h5.h\"\n#line 0 \"@h7.h\"\nq7;\n#line 0 \"@h5.h\"\n\nq5;\n"
       "#line 0 \"@main.tc\"\n\nint m;\n"},
      {// main.tc includes a.h on line 1; a.h includes b.h on its line 3, and b.h includes a.h
       // on its line 3, which its guard leaves empty (five blank lines). The start of a.h
       // inside b.h names b.h's includer, but it is a start, not a return.
       "guarded headers that include each other",
       "#line 1 \"a.h\" 1\n\n\n#line 1 \"b.h\" 1\n\n\n#line 1 \"a.h\" 1\n\n\n\n\n\n"
       "#line 4 \"b.h\" 2\n\nint b;\n\n#line 4 \"a.h\" 2\n\nint a;\n\n#line 3 \"@\" 2\n\nint m;\n",
       "#line 0 \"@a.h\"\n\n\n#line 0 \"@b.h\"\n\n\n#line 0 \"@a.h\"\n\n\n\n\n\n"
       "#line 2 \"@b.h\"\n\nint b;\n\n#line 2 \"@a.h\"\n\nint a;\n\n#line 0 \"@main.tc\"\n\nint "
       "m;\n"},
      {// A return into prog.tbas, the input's second source, on its line 3 (input 23); a
       // header that is empty. Input lines 5 to 19 are blank.
       "return into the second source",
       "int a;\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n#xline 0 \"@prog.tbas\"\n' b\n#line 1 \"n.h\" 1\n"
       "#line 23 \"@\" 2\n\nx\n",
       "int a;\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n#xline 0 \"@prog.tbas\"\n' b\n#line 0 \"@n.h\"\n"
       "#line 1 \"@prog.tbas\"\n\nx\n"},
  };
  for (const Case& c : cases) {
    IncludeMarkers m = markers();
    EXPECT_EQ(m.rewrite(expand(kStart) + expand(c.preprocessed)),
              expand(kRewrittenStart) + expand(c.expected))
        << c.what;
  }
}

TEST_F(IncludeMarkersTest, OtherLinesStayByteForByte) {
  const QByteArray text =
      "#line x \"a\" 1\n#line 3\n#line 3 \"\" 1\n#line 3 \"a\"\n#line 3 \"a\" 3\n\xe4\r\nlast";
  IncludeMarkers m = markers();
  EXPECT_EQ(m.rewrite(text), text);
  // Line ends stay as they were, also around a rewritten marker.
  EXPECT_EQ(m.rewrite(expand("#line 1 \"@\" \r\nx\r\n")), expand("#line 0 \"@p.inc\"\r\nx\r\n"));
}

TEST_F(IncludeMarkersTest, PreparedCopiesNameTheirHeaders) {
  // main.tc includes top.h on its line 1 and a file found nowhere on its line 3; the
  // preprocessor read top.h through a copy, whose include of n.h named n.h's copy.
  IncludeMap includes;
  includes.originals.insert("/scratch/0/top.h", path("prj/top.h"));
  includes.originals.insert("/scratch/1/n.h", path("prj/sub/deep.h"));
  includes.missing.insert({path("prj/main.tc"), 3}, "gone.h");
  IncludeMarkers m(path("prj/p.inc"), path("prj"), {{3, path("prj/main.tc")}}, includes);
  EXPECT_EQ(m.rewrite(expand(kStart) +
                      "#line 1 \"/scratch/0/top.h\" 1\n#line 1 \"/scratch/1/n.h\" 1\nq;\n"
                      "#line 1 \"/scratch/0/top.h\" 2\n\n" +
                      expand("#line 5 \"@\" 2\n\nint m;\n")),
            expand(kRewrittenStart) +
                expand("#line 0 \"@top.h\"\n#line 0 \"@sub/deep.h\"\nq;\n#line 0 \"@top.h\"\n\n"
                       "#line 0 \"@main.tc\"\n\nint m;\n"));
  EXPECT_EQ(m.rewriteError(path("prj/p.inc") + ":6: error: Requested include file not found"),
            path("prj/main.tc") + "(3) : error: Requested include file not found: gone.h");
  // Another message on that line is left as it is.
  EXPECT_EQ(m.rewriteError(path("prj/p.inc") + ":6: warning: w"),
            path("prj/main.tc") + "(3) : warning: w");
}

TEST_F(IncludeMarkersTest, ErrorLinesNameTheSourceAndTheTrueLine) {
  const QString inc = path("prj/p.inc");
  struct Case {
    const char* what;
    const char* preprocessed;  // after kStart: what gpp wrote up to its error
    QString error;
    QString expected;
  };
  const Case cases[] = {
      {"in the source, before any include", "int a;\n", inc + ":6: error: x",
       path("prj/main.tc") + "(2) : error: x"},
      // main.tc includes top.h on its lines 2, 5 and 8, then names a missing file on line 10
      // (input 13): gpp says 11 (one line more, three less).
      {"a missing include after three includes",
       "int a;\n#line 1 \"top.h\" 1\nint t;\n#line 6 \"@\" 2\n\nint b;\nint c;\n"
       "#line 1 \"top.h\" 1\nint t;\n#line 8 \"@\" 2\n\nint d;\nint e;\n"
       "#line 1 \"top.h\" 1\nint t;\n#line 10 \"@\" 2\n\nint f;\n",
       inc + ":11: error: Requested include file not found",
       path("prj/main.tc") + "(10) : error: Requested include file not found"},
      // The same file, and a warning gpp gave on main.tc's line 4 before it went on.
      {"a warning between includes",
       "int a;\n#line 1 \"top.h\" 1\nint t;\n#line 6 \"@\" 2\n\nint b;\nint c;\n"
       "#line 1 \"top.h\" 1\nint t;\n#line 8 \"@\" 2\n\nint d;\nint e;\n",
       inc + ":7: warning: w", path("prj/main.tc") + "(4) : warning: w"},
      // sub/inc.h includes deep.h on lines 2 and 4, then has an error on line 5.
      {"in a header after two includes",
       "#line 1 \"sub/inc.h\" 1\nint i;\n#line 1 \"deep.h\" 1\nint d;\n#line 3 \"sub/inc.h\" 2\n\n"
       "int j;\n#line 1 \"deep.h\" 1\nint d;\n#line 4 \"sub/inc.h\" 2\n\n",
       "sub/inc.h:4: error: #else without #if",
       path("prj/sub/inc.h") + "(5) : error: #else without #if"},
      {"in a header that is still open", "#line 1 \"sub/inc.h\" 1\n#line 1 \"deep.h\" 1\nint d;\n",
       "deep.h:3: error: y", path("prj/sub/deep.h") + "(2) : error: y"},
      {"in a header never seen", "int a;\n", "top.h:1: error: y",
       path("prj/top.h") + "(1) : error: y"},
      {"in the compile input's header", "", inc + ":2: error: z", inc + ":2: error: z"},
      {"no location", "", "no location here", "no location here"},
  };
  for (const Case& c : cases) {
    IncludeMarkers m = markers();
    m.rewrite(expand(kStart) + expand(c.preprocessed));
    EXPECT_EQ(m.rewriteError(c.error), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace tarn::build
