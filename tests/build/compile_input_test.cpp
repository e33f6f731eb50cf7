/*
 * Checks the text that BuildCompileInput joins from a project: header lines from chip, options,
 * language and interpreter, then the libraries, then the sources, each behind a marker with its
 * path. The header cases need no files; the fixture's tests first get a program folder and a
 * project in a temporary folder. The start time passed in is fixed, so the date and time lines can
 * be compared exactly. LibraryPath is checked last, on paths alone.
 */
#include "compile_input.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarn::build {
namespace {

// Day, month, hour, minute and second have one digit each, so the expected "07.03.2026" and
// "09:05:04" also prove the padding with zeros.
const QDateTime kStart(QDate(2026, 3, 7), QTime(9, 5, 4));

// The last line gets its CR LF too, so results can be appended to one another. Text goes out as
// UTF-8; a line with a code page byte has to be appended raw instead.
QByteArray crlf(const QStringList& lines) {
  QByteArray out;
  for (const QString& line : lines) out += line.toUtf8() + "\r\n";
  return out;
}

struct HeaderCase {
  int chip;
  int options;
  int language;
  // The length for IPLen, then an optional number for IPCS, written as lower-case hex without
  // leading zeros: 0x0a gives "a". With {} there is no IPCS line.
  InterpreterSize interpreter;
  QStringList lines;
};

TEST(CompileInputHeader, LinesPerChipOptionsAndLanguage) {
  // The options act as bits: 1 adds DEBUG, 4 adds MAPFILE, 5 adds both. Chips 2 and 3 get
  // VIRNA_ARCH, chips 3 and 4 CANBUS_SUPP. Languages 0 and 3 give no CompLang line.
  const HeaderCase cases[] = {
      {1,
       0,
       0,
       {4096, {}},
       {R"(#pragma Chip "KALDO")", "#define KALDO 1", R"(#pragma IPLen "4096")",
        R"(#pragma Options "0")"}},
      {2,
       1,
       2,
       {100, {}},
       {R"(#pragma Chip "VIRNA")", "#define VIRNA 1", R"(#pragma IPLen "100")",
        "#define VIRNA_ARCH 1", "#define DEBUG 1", R"(#pragma Options "1")",
        R"(#pragma CompLang "LANG_ENG")"}},
      {3,
       4,
       1,
       {7, {}},
       {R"(#pragma Chip "VIRNANET")", "#define VIRNANET 1", R"(#pragma IPLen "7")",
        "#define VIRNA_ARCH 1", "#define CANBUS_SUPP 1", "#define MAPFILE 1",
        R"(#pragma Options "4")", R"(#pragma CompLang "LANG_GER")"}},
      {4,
       5,
       3,
       {1536, 0xa234},
       {R"(#pragma Chip "ORSKA")", "#define ORSKA 1", R"(#pragma IPLen "1536")",
        R"(#pragma IPCS "a234")", "#define CANBUS_SUPP 1", "#define DEBUG 1", "#define MAPFILE 1",
        R"(#pragma Options "5")"}},
      {4,
       0,
       0,
       {0, 0x0a},
       {R"(#pragma Chip "ORSKA")", "#define ORSKA 1", R"(#pragma IPLen "0")", R"(#pragma IPCS "a")",
        "#define CANBUS_SUPP 1", R"(#pragma Options "0")"}},
  };
  for (const HeaderCase& c : cases) {
    // Chip, options and language read as digits: 453 is chip 4, options 5, language 3.
    SCOPED_TRACE(c.chip * 100 + c.options * 10 + c.language);
    CompileInputSpec spec;
    spec.chip = c.chip;
    spec.options = c.options;
    spec.language = c.language;
    QStringList lines = c.lines;
    // the date and time of the start go before the language line
    const int at = c.language == 1 || c.language == 2 ? lines.size() - 1 : lines.size();
    // Both go in at the same index, so the time is inserted first and the date then pushes it
    // down: the date line comes out ahead.
    lines.insert(at, R"(#define __TIME__ "09:05:04")");
    lines.insert(at, R"(#define __DATE__ "07.03.2026")");
    const CompileInput input = BuildCompileInput(spec, c.interpreter, kStart);
    EXPECT_TRUE(input.refused.isEmpty());
    EXPECT_EQ(input.bytes, crlf(lines));
  }
}

// A program folder with a bare-named library and a project with sources of each kind.
class CompileInputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QDir root(dir_.path());
    // All folders must exist before the first write, since QFile creates a file but not its
    // folder.
    ASSERT_TRUE(root.mkpath("prog/Libraries") && root.mkpath("prj") && root.mkpath("own lib"));
    write("prog/Libraries/base.tc", "int base;\n");
    write("own lib/util.tbas", "' util\r\nDim u\r\n");
    write("prog/Libraries/notes.txt", "no source\n");
    // UTF-8 with a mark, read and written in the 8-bit code page
    write("prj/main.tc", "\xef\xbb\xbf#include \"x.h\"\nchar* s = \"\xc3\xa4\";\n");
    // 8-bit text without a final line end, a lone CR between its lines
    write("prj/Prog.TBAS", "Print \"\xe4\"\rEnd");
    write("prj/boot.asm", "nop\n");
    write("prj/empty.tc", "");
  }
  void write(const QString& name, const QByteArray& bytes) {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QString path(const QString& name) const { return dir_.filePath(name); }

  QTemporaryDir dir_;
};

TEST_F(CompileInputFiles, LibrariesThenSourcesWithLanguageLinesAndMarkers) {
  CompileInputSpec spec;
  spec.chip = 1;
  spec.program_folder = path("prog");
  // A bare name is looked up in prog/Libraries, a full path is taken as it is. The .txt file and
  // the missing one leave nothing in the output and refuse nothing; boot.asm and missing.tc among
  // the sources do the same.
  spec.libraries = {"base.tc", path("own lib/util.tbas"), "notes.txt", "gone.tc"};
  spec.sources = {path("prj/main.tc"), path("prj/boot.asm"), path("prj/missing.tc"),
                  path("prj/Prog.TBAS"), path("prj/empty.tc")};
  const CompileInput input = BuildCompileInput(spec, {10, {}}, kStart);
  ASSERT_TRUE(input.refused.isEmpty());

  const QString meta = R"(#mode meta "\w#\w" "\n" " " " " "\n" "" "")";
  const QStringList c_lines = {"#mode standard cpp", meta, R"(#pragma Language "TarnC" "null")",
                               "#define TARNC 1"};
  const QStringList basic_lines = {"#mode standard cpp", R"(#mode nostring "'")", meta,
                                   R"(#pragma Language "TarnBasic" "null")", "#define BASIC 1"};
  const auto marker = [&](const QString& name) { return "#xline 0 \"" + path(name) + "\""; };
  QByteArray expected = crlf({R"(#pragma Chip "KALDO")", "#define KALDO 1", R"(#pragma IPLen "10")",
                              R"(#pragma Options "0")", R"(#define __DATE__ "07.03.2026")",
                              R"(#define __TIME__ "09:05:04")"});
  // Each file taken has its language lines ahead of its marker. An #undef follows the sources but
  // not the libraries.
  expected += crlf(c_lines + QStringList{marker("prog/Libraries/base.tc"), "int base;"});
  expected += crlf(basic_lines + QStringList{marker("own lib/util.tbas"), "' util", "Dim u"});
  expected += crlf(c_lines + QStringList{marker("prj/main.tc"), "#include \"x.h\""});
  // Appended raw because crlf() would write two bytes: the UTF-8 pair c3 a4 of main.tc becomes the
  // single code page byte e4, and the mark at the file's start is gone.
  expected += "char* s = \"\xe4\";\r\n";
  expected += crlf({"#undef TARNC"});
  expected += crlf(basic_lines + QStringList{marker("prj/Prog.TBAS")});
  // The lone CR has become CR LF and the last line has gained one; the byte e4, no valid UTF-8
  // here, passes unchanged. The upper-case .TBAS still counts as Basic.
  expected += "Print \"\xe4\"\r\nEnd\r\n";
  expected += crlf({"#undef BASIC"});
  expected += crlf(c_lines + QStringList{marker("prj/empty.tc"), "#undef TARNC"});
  EXPECT_EQ(input.bytes, expected);
}

TEST_F(CompileInputFiles, OnlyAssemblerFilesGiveTheHeaderOnly) {
  CompileInputSpec spec;
  spec.chip = 2;
  spec.sources = {path("prj/boot.asm")};
  const CompileInput input = BuildCompileInput(spec, {1, {}}, kStart);
  // Chip, its define, IPLen, VIRNA_ARCH, Options, date and time make seven lines: no language
  // lines and no marker.
  EXPECT_EQ(input.bytes.count("\r\n"), 7);
  EXPECT_FALSE(input.bytes.contains("boot"));
}

// Unlike the text of a source, a path in a marker is not turned into the code page: its letter
// stays c3 a4.
TEST_F(CompileInputFiles, MarkerCarriesThePathsOwnBytes) {
  write(QString::fromUtf8("prj/\xc3\xa4.tc"), "x;\n");
  CompileInputSpec spec;
  spec.chip = 1;
  spec.sources = {path(QString::fromUtf8("prj/\xc3\xa4.tc"))};
  const CompileInput input = BuildCompileInput(spec, {1, {}}, kStart);
  EXPECT_TRUE(input.bytes.contains("#xline 0 \"" + path("prj/").toUtf8() + "\xc3\xa4.tc\"\r\n"));
}

// A quote or a line break would end the marker's string or line early. None of these files exists,
// yet they are refused rather than skipped like missing.tc, and one bad name leaves no output even
// for the good main.tc.
TEST_F(CompileInputFiles, PathThatCannotBeNamedIsRefused) {
  for (const QString& bad : {path("prj/a\"b.tc"), path("prj/a\nb.tc"), path("prj/a\rb.tbas")}) {
    for (const bool as_library : {false, true}) {
      CompileInputSpec spec;
      spec.chip = 1;
      spec.sources = {path("prj/main.tc")};
      (as_library ? spec.libraries : spec.sources).append(bad);
      const CompileInput input = BuildCompileInput(spec, {1, {}}, kStart);
      EXPECT_EQ(input.refused, bad);
      EXPECT_TRUE(input.bytes.isEmpty());
    }
  }
}

TEST(LibraryPath, BareNameLiesInTheLibrariesFolder) {
  EXPECT_EQ(LibraryPath("io.tc", "/opt/tarnis"), "/opt/tarnis/Libraries/io.tc");
  EXPECT_EQ(LibraryPath("/home/u/libs/io.tc", "/opt/tarnis"), "/home/u/libs/io.tc");
}

}  // namespace
}  // namespace tarn::build
