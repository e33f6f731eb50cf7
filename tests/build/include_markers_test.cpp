#include "include_markers.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarn::build {
namespace {

// A project folder with a compile input holding two sources (markers at input lines 9 and 30),
// a header in a sub-folder that includes a second one beside it, and a header in the project
// folder itself.
class IncludeMarkersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath("prj/sub"));
    for (const char* name : {"prj/main.tc", "prj/prog.tbas", "prj/sub/inc.h", "prj/sub/deep.h",
                             "prj/top.h", "prj/p.inc"}) {
      QFile file(path(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
  }
  QString path(const QString& name) const { return QDir::cleanPath(dir_.filePath(name)); }
  IncludeMarkers markers() const {
    return IncludeMarkers(path("prj/p.inc"), path("prj"),
                          {{30, path("prj/prog.tbas")}, {9, path("prj/main.tc")}});
  }
  QByteArray marker(int line, const QString& name) const {
    return "#line " + QByteArray::number(line) + " \"" + path(name).toUtf8() + "\"";
  }

  QTemporaryDir dir_;
};

TEST_F(IncludeMarkersTest, MarkersNameTheSourcesAndTheirLines) {
  const QByteArray inc = path("prj/p.inc").toUtf8();
  const QByteArray preprocessed = "#line 1 \"" + inc +
                                  "\"\n"
                                  "#pragma Chip \"KALDO\"\n"
                                  "int g;\n"
                                  "#line 1 \"sub/inc.h\"\n"
                                  "int h;\n"
                                  "#line 1 \"deep.h\"\n"
                                  "int deep;\n"
                                  "#line 4 \"sub/inc.h\"\n"
                                  "\n"
                                  "#line 12 \"" +
                                  inc +
                                  "\"\n"
                                  "void main()\n"
                                  "#line 1 \"top.h\"\n"
                                  "#line 33 \"" +
                                  inc + "\"\r\n" + "x\n";
  IncludeMarkers m = markers();
  const QByteArray expected = marker(0, "prj/p.inc") +
                              "\n"
                              "#pragma Chip \"KALDO\"\n"
                              "int g;\n" +
                              marker(0, "prj/sub/inc.h") +
                              "\n"
                              "int h;\n" +
                              marker(0, "prj/sub/deep.h") +
                              "\n"
                              "int deep;\n" +
                              marker(2, "prj/sub/inc.h") +
                              "\n"
                              "\n" +
                              marker(1, "prj/main.tc") +
                              "\n"
                              "void main()\n" +
                              marker(0, "prj/top.h") + "\n" + marker(1, "prj/prog.tbas") +
                              "\r\nx\n";
  EXPECT_EQ(m.rewrite(preprocessed), expected);
}

TEST_F(IncludeMarkersTest, OtherLinesStayByteForByte) {
  const QByteArray text = "#line x \"a\"\n#line 3\n#line 3 \"\"\n  #line 2 \"top.h\"\n\xe4\r\nlast";
  IncludeMarkers m = markers();
  EXPECT_EQ(m.rewrite(text), text);
}

TEST_F(IncludeMarkersTest, ErrorLinesNameTheSource) {
  IncludeMarkers m = markers();
  m.rewrite("#line 1 \"sub/inc.h\"\n#line 1 \"deep.h\"\n");
  const QString inc = path("prj/p.inc");
  const struct {
    QString line;
    QString expected;
  } cases[] = {
      // The preprocessor names the line after the faulty directive.
      {inc + ":12: error: Requested include file not found",
       path("prj/main.tc") + "(2) : error: Requested include file not found"},
      {inc + ":32: error: x", path("prj/prog.tbas") + "(1) : error: x"},
      {"deep.h:4: error: Missing argument",
       path("prj/sub/deep.h") + "(3) : error: Missing argument"},
      {"top.h:3: error: y", path("prj/top.h") + "(2) : error: y"},
      {"top.h:1: error: y", path("prj/top.h") + "(1) : error: y"},
      // in the header: the input names no source there
      {inc + ":4: error: z", inc + ":4: error: z"},
      {"no location here", "no location here"},
  };
  for (const auto& c : cases) EXPECT_EQ(m.rewriteError(c.line), c.expected) << c.line.toStdString();
}

}  // namespace
}  // namespace tarn::build
