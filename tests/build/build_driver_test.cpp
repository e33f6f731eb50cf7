// The build with the real preprocessor, compiler and assembler on small projects.
#include "build_driver.hpp"

#include "build_texts.hpp"
#include "file_size_limit.hpp"
#include "real_tools.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace tarn::build {
namespace {

constexpr int kEnglish = 2;
constexpr qint64 kInterpreterBytes = 4097;

class BuildDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tools_ = RealTools();
    if (!HaveRealTools(tools_)) GTEST_SKIP() << "gpp or avra missing";
    ASSERT_TRUE(dir_.isValid());
    QDir root(dir_.path());
    ASSERT_TRUE(root.mkpath("prog/Interpreter") && root.mkpath("prog/Libraries") &&
                root.mkpath("prj/sub"));
    // A made-up interpreter image of the KALDO module: only its length counts here.
    write("prog/Interpreter/interp_kaldo.bin", QByteArray(kInterpreterBytes, '\x5a'));
    write("prj/sub/inc.h", "// a header\n#include \"deep.h\"\nint h;\n");
    write("prj/sub/deep.h", "int deep;\n");
    write("prj/main.tc",
          "#include \"sub/inc.h\"\n"
          "int level;\n"
          "void blink $asm(\"USE_BLINK\") (void);\n"
          "void main(void) {\n"
          "  blink();\n"
          "  level = h + deep;\n"
          "  blink();\n"
          "}\n");
    write("prj/util.tbas",
          "' it's a comment\n"
          "Sub helper(v As Integer) As Integer\n"
          "    Return v * 2\n"
          "End Sub\n");
    write("prj/first.asm", "; first file\n.ifdef USE_BLINK\n");
    write("prj/second.asm", "blink:\n  ldi r16, level\n  ret\n.endif\n");
    project_.chip = 1;
    project_.language = kEnglish;
    project_.folder = dir_.filePath("prj");
    project_.name = "demo";
    project_.program_folder = dir_.filePath("prog");
    project_.files = {file("main.tc"), file("util.tbas"), file("first.asm"), file("second.asm")};
  }
  void write(const QString& name, const QByteArray& bytes) {
    QFile f(dir_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // A stand-in program: a shell script in the program folder.
  QString fakeTool(const QString& name, const QByteArray& body) {
    write("prog/" + name, "#!/bin/sh\n" + body);
    const QString path = dir_.filePath("prog/" + name);
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return path;
  }
  QString file(const QString& name) const { return dir_.filePath("prj/" + name); }
  bool exists(const QString& name) const { return QFileInfo::exists(file(name)); }
  QByteArray read(const QString& name) const {
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  BuildResult build() {
    BuildDriver driver(log_, tools_);
    driver.setToolFolders(folders_);
    return driver.run(project_);
  }
  QString dump() const { return log_.lines().join("\n"); }
  // The located lines as "<file name>:<line>".
  QStringList locations() const {
    QStringList out;
    for (int i = 0; i < log_.size(); ++i)
      if (const std::optional<MessageLocation> loc = log_.location(i))
        out << QString("%1:%2").arg(QFileInfo(loc->path).fileName()).arg(loc->line);
    return out;
  }
  QString text(const char* key, const QStringList& args = {}) const {
    return BuildText(key, kEnglish, args);
  }

  QTemporaryDir dir_;
  BuildTools tools_;
  ToolFolders folders_;
  BuildProject project_;
  MessageLog log_;
};

// A file of the build that the file system cuts short (the compile input, or the prepared
// copy of an included header) is no input: the build stops there, says which file and why, and
// leaves no part of it for a tool to read.
TEST_F(BuildDriverTest, AFileCutShortStopsTheBuildAndSaysWhy) {
  const QByteArray big(13 * 1024, '\n');
  struct Case {
    const char* name;
    QByteArray main;
    QString cut;  // the end of the file name told
  };
  const Case cases[] = {
      {"compile input", big + "void main(void) {\n}\n", file("demo.inc")},
      {"header copy", "#include \"big.h\"\nvoid main(void) {\n}\n", "/big.h"},
  };
  write("prj/big.h", big + "int x;\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("prj/main.tc", c.main);
    const auto run =
        tarn::testing::RunUnderFileSizeLimit(4096, [&] { return build().box.toStdString(); });
    ASSERT_TRUE(run.exited);
    const QString told = QString::fromStdString(run.text);
    EXPECT_TRUE(told.startsWith(text("BUILD_WRITE_FAILED", {"", ""}).section(':', 0, 0)))
        << run.text;
    EXPECT_TRUE(told.endsWith(c.cut + ": " + qt_error_string(EFBIG))) << run.text;
    EXPECT_EQ(QDir(file("")).entryList(QDir::Files | QDir::Hidden).filter("demo.inc"),
              QStringList{});
  }
}

TEST_F(BuildDriverTest, ProjectWithAssemblerFilesBuildsAndLinks) {
  const BuildResult r = build();
  EXPECT_TRUE(r.box.isEmpty()) << r.box.toStdString();
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.first_location, -1) << dump().toStdString();
  EXPECT_EQ(log_.line(0), text("IDS_90", {"demo"}));
  EXPECT_TRUE(log_.lines().contains(text("IDS_70")));
  EXPECT_EQ(log_.lines().last(), text("IDS_86")) << dump().toStdString();
  EXPECT_EQ(r.symbol_file, file("demo.tcsym"));

  for (const char* gone : {"demo.inc", "demo.tmp", "demo.bca", "$demo.asm", "$demo.hex",
                           "$demo.map", "$demo.obj", "$demo.eep.hex"})
    EXPECT_FALSE(exists(gone)) << gone;
  for (const char* kept : {"demo.bc", "demo.tcsym", "demo.def", "asm.lst"})
    EXPECT_TRUE(exists(kept)) << kept;

  // The byte code, a pad byte (interpreter and byte code end on an odd address), the assembled
  // routine (ldi r16, level; ret), and every call operand filled with its word address.
  const QByteArray bc = read("demo.bc");
  ASSERT_GE(bc.size(), 6);
  EXPECT_EQ(bc.right(2), QByteArray("\x08\x95", 2));
  // The code sits at the word address the assembler gave it (its .org): a pad byte went in
  // exactly when interpreter and byte code ended on an odd address.
  const qint64 code_start = kInterpreterBytes + bc.size() - 4;
  EXPECT_EQ(code_start % 2, 0);
  const quint16 word = quint16(code_start / 2);
  QByteArray operand;
  operand.append(char(word & 0xff)).append(char(word >> 8));
  EXPECT_EQ(bc.count(operand), 2) << bc.toHex().toStdString();
}

TEST_F(BuildDriverTest, PadByteKeepsTheCodeAtItsOrg) {
  // A stand-in compiler writes a byte code of 1001 bytes with one call operand at offset 3.
  tools_.tarncomp = fakeTool("compiler",
                             "head -c 1001 /dev/zero > demo.bc\nprintf 'blink  3\\n' > demo.bca\n"
                             "printf '.equ level = 2\\n.define USE_BLINK 1\\n' > demo.def\n");
  // interpreter length, whether a pad byte goes in; the code starts at byte 21002 (word 10501)
  for (const auto& [interpreter, pad] : {std::pair{20000, true}, std::pair{20001, false}}) {
    write("prog/Interpreter/interp_kaldo.bin", QByteArray(interpreter, 'x'));
    const BuildResult r = build();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(log_.lines().last(), text("IDS_86")) << dump().toStdString();
    const QByteArray bc = read("demo.bc");
    ASSERT_EQ(bc.size(), 1001 + (pad ? 1 : 0) + 4) << interpreter;
    EXPECT_EQ(interpreter + bc.size() - 4, 21002);
    EXPECT_EQ(bc.mid(3, 2), QByteArray("\x05\x29", 2));
    EXPECT_EQ(bc.right(2), QByteArray("\x08\x95", 2));
  }
}

TEST_F(BuildDriverTest, ErrorsNameTheirOwnFileAndLine) {
  write("prj/sub/deep.h", "int deep;\nint bad = ;\n");
  write("prj/main.tc",
        "#include \"sub/inc.h\"\n"
        "int level;\n"
        "void main(void) {\n"
        "  level = h + deep;\n"
        "  level = = 1;\n"
        "}\n");
  write("prj/util.tbas",
        "' it's a comment\n"
        "Sub helper(v As Integer) As Integer\n"
        "    v = = v\n"
        "    Return v * 2\n"
        "End Sub\n");
  const BuildResult r = build();
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(locations(), (QStringList{"deep.h:2", "main.tc:5", "util.tbas:3"}))
      << dump().toStdString();
  EXPECT_EQ(r.first_location, log_.FindMessageLocation(0, +1));
  EXPECT_NE(r.first_location, -1);
  // The compiler failed: no assembler run and no byte code.
  EXPECT_FALSE(log_.lines().contains(text("IDS_70")));
  EXPECT_FALSE(exists("demo.bc"));
  EXPECT_FALSE(exists("demo.inc"));
}

TEST_F(BuildDriverTest, PreprocessorErrorsNameTheSource) {
  write("prj/main.tc", "int level;\n#include \"nowhere.h\"\nvoid main(void) {}\n");
  const BuildResult r = build();
  EXPECT_TRUE(r.finished);
  ASSERT_EQ(log_.size(), 2) << dump().toStdString();
  const std::optional<MessageLocation> loc = log_.location(1);
  ASSERT_TRUE(loc) << dump().toStdString();
  EXPECT_EQ(loc->path, file("main.tc"));
  EXPECT_EQ(loc->line, 2);
  EXPECT_FALSE(exists("demo.bc"));
}

TEST_F(BuildDriverTest, AssemblerErrorsNameTheAssemblerFile) {
  write("prj/second.asm", "blink:\n  ldi r16, level\n  bogus r1\n  ret\n.endif\n");
  const BuildResult r = build();
  EXPECT_TRUE(r.finished);
  EXPECT_TRUE(locations().contains("second.asm:3")) << dump().toStdString();
  // The compiler's byte code holds unfilled calls: it is gone, and the list says so.
  EXPECT_FALSE(exists("demo.bc"));
  EXPECT_TRUE(log_.lines().contains(text("BUILD_BC_DELETED", {file("demo.bc")})));
  EXPECT_FALSE(exists("$demo.asm"));
}

TEST_F(BuildDriverTest, MissingRoutineDeletesTheByteCode) {
  write("prj/second.asm", "other:\n  ret\n.endif\n");
  const BuildResult r = build();
  EXPECT_TRUE(r.finished);
  EXPECT_TRUE(log_.lines().contains(text("IDS_98", {"blink"}))) << dump().toStdString();
  EXPECT_FALSE(exists("demo.bc"));
}

TEST_F(BuildDriverTest, AssemblerCallsWithoutAssemblerFilesLeaveNoByteCode) {
  project_.files = {file("main.tc"), file("util.tbas")};
  const BuildResult r = build();
  EXPECT_TRUE(r.finished);
  EXPECT_FALSE(r.succeeded);
  EXPECT_TRUE(log_.lines().contains(text("IDS_98", {"blink"}))) << dump().toStdString();
  EXPECT_TRUE(log_.lines().contains(text("BUILD_BC_DELETED", {file("demo.bc")})));
  EXPECT_FALSE(exists("demo.bc"));
  EXPECT_FALSE(exists("demo.bca"));
}

TEST_F(BuildDriverTest, NamesWithUmlautsReachTheToolsAndComeBack) {
  const QString folder = dir_.filePath(QString::fromUtf8("Prüfung"));
  ASSERT_TRUE(QDir().rename(dir_.filePath("prj"), folder));
  project_.folder = folder;
  project_.name = QString::fromUtf8("Prüfung");
  for (QString& f : project_.files) f.replace(dir_.filePath("prj"), folder);
  const QString bc = QDir(folder).filePath(project_.name + ".bc");
  // An assembler file includes a file named with a letter beyond ASCII.
  write(QString::fromUtf8("Prüfung/Maße.inc"), ".equ STEP = 1\n");
  write(QString::fromUtf8("Prüfung/second.asm"),
        "blink:\n.include \"Ma\xc3\x9f"
        "e.inc\"\n  ldi r16, STEP\n  ret\n.endif\n");

  BuildResult r = build();
  EXPECT_TRUE(r.succeeded) << dump().toStdString();
  EXPECT_EQ(log_.lines().last(), text("IDS_86"));
  EXPECT_TRUE(QFileInfo::exists(bc));

  // An assembler error is located in its own file, and nothing in the list is garbled.
  write(QString::fromUtf8("Prüfung/second.asm"), "blink:\n  bogus r1\n  ret\n.endif\n");
  r = build();
  EXPECT_FALSE(r.succeeded);
  const int at = log_.FindMessageLocation(0, +1);
  ASSERT_NE(at, -1) << dump().toStdString();
  const std::optional<MessageLocation> loc = log_.location(at);
  EXPECT_EQ(loc->path, QDir(folder).filePath("second.asm"));
  EXPECT_EQ(loc->line, 2);
  EXPECT_FALSE(dump().contains(QString::fromUtf8("Ã"))) << dump().toStdString();
  EXPECT_FALSE(QFileInfo::exists(bc));
}

TEST_F(BuildDriverTest, AssemblerStepFailuresLeaveNoByteCode) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    QString box;   // the message box, or empty
    QString line;  // a line the list holds, or empty
  };
  const BuildTools tools = tools_;
  const QByteArray interpreter(kInterpreterBytes, 'x');
  const Case cases[] = {
      {"no assembler", [&] { tools_.avra.clear(); },
       text("IDS_77", {"1"}) + "\n" + text("BUILD_TOOL_NOT_FOUND", {"avra", ""}), QString()},
      // The compiler refuses byte code past the module's flash itself (the test below): a
      // stand-in compiler's byte code behind a large interpreter reaches the assembler step.
      {"too large",
       [&] {
         write("prog/Interpreter/interp_kaldo.bin", QByteArray(131071, 'x'));
         tools_.tarncomp = fakeTool(
             "large_code", "printf 'blink  3\\n' > demo.bca\nhead -c 100 /dev/zero > demo.bc\n");
       },
       text("IDS_5"), QString()},
      {"no byte code",
       [&] { tools_.tarncomp = fakeTool("calls_only", "printf 'blink  3\\n' > demo.bca\n"); },
       text("IDS_171", {file("demo.bc")}), QString()},
      {"no hex file", [&] { tools_.avra = fakeTool("no_hex", "exit 0\n"); }, QString(),
       text("IDS_79")},
      {"hex beyond the flash",
       [&] {
         tools_.avra =
             fakeTool("far_hex", "printf ':020000022000DC\\n:0200000001020000\\n' > '$demo.hex'\n");
       },
       QString(), text("IDS_80")},
      {"no map file",
       [&] {
         tools_.avra =
             fakeTool("no_map", "printf ':020000021000EC\\n:0200000001020000\\n' > '$demo.hex'\n");
       },
       QString(), text("IDS_83")},
  };
  for (const Case& c : cases) {
    tools_ = tools;
    write("prog/Interpreter/interp_kaldo.bin", interpreter);
    QFile::remove(file("$demo.asm"));
    c.arrange();
    const BuildResult r = build();
    EXPECT_TRUE(r.finished) << c.what;
    EXPECT_EQ(r.box, c.box) << c.what;
    if (!c.line.isEmpty()) {
      EXPECT_TRUE(log_.lines().contains(c.line)) << c.what;
    }
    EXPECT_FALSE(exists("demo.bc")) << c.what << "\n" << dump().toStdString();
    // The joined source is the build's own: it is not left in the project folder, also when
    // the assembler cannot start.
    EXPECT_FALSE(exists("$demo.asm")) << c.what;
  }
}

TEST_F(BuildDriverTest, NoAssemblerCallsOnlyWarns) {
  write("prj/main.tc", "int level;\nvoid main(void) {\n  level = 1;\n}\n");
  const BuildResult r = build();
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(log_.lines().last(), text("IDS_58"));
  EXPECT_FALSE(log_.lines().contains(text("IDS_70")));
  EXPECT_TRUE(exists("demo.bc"));
}

TEST_F(BuildDriverTest, FailuresBeforeTheToolsStopWithABox) {
  write("prj/demo.bc", "old");
  write("prj/demo.bca", "old");
  const QString interpreter = dir_.filePath("prog/Interpreter/interp_kaldo.bin");
  struct Case {
    const char* what;
    std::function<void()> arrange;
    QString box;
    bool tool_missing = false;  // the compile input was written before
  };
  const BuildProject original = project_;
  const BuildTools tools = tools_;
  const Case cases[] = {
      {"no sources", [&] { project_.files = {file("notes.txt")}; }, text("IDS_56")},
      {"no interpreter", [&] { project_.chip = 2; },
       text("IDS_66", {dir_.filePath("prog/Interpreter/interp_virna.bin")})},
      {"bad path",
       [&] {
         write("prj/a\"b.tc", "x");
         project_.files << file("a\"b.tc");
       },
       text("BUILD_BAD_PATH", {file("a\"b.tc")})},
      // A tool that was not found is named with the folders it was looked for in; one that
      // does not start, with its path and the reason (after the text below).
      {"no preprocessor",
       [&] {
         tools_.gpp.clear();
         folders_["gpp"] = {"/opt/tarnis/bin", "/usr/bin"};
       },
       text("IDS_94", {"1"}) + "\n" +
           text("BUILD_TOOL_NOT_FOUND", {"gpp", "/opt/tarnis/bin, /usr/bin"}),
       true},
      {"no compiler", [&] { tools_.tarncomp = dir_.filePath("none"); },
       text("IDS_100", {"1"}) + "\n" + text("BUILD_TOOL_NOT_STARTED", {dir_.filePath("none"), ""}),
       true},
  };
  for (const Case& c : cases) {
    project_ = original;
    tools_ = tools;
    write("prj/demo.bc", "old");
    QFile::remove(file("demo.inc"));
    c.arrange();
    const BuildResult r = build();
    EXPECT_TRUE(r.box.startsWith(c.box)) << c.what << ": " << r.box.toStdString();
    // The build's scratch files live in its private folder, which goes with the build: none is
    // left in the project folder, also when a tool cannot start.
    EXPECT_FALSE(exists("demo.inc")) << c.what << (c.tool_missing ? " (a tool missing)" : "");
    EXPECT_EQ(QDir(file("")).entryList({".tarn-build-*"}, QDir::AllEntries | QDir::Hidden),
              QStringList())
        << c.what;
    EXPECT_FALSE(r.finished) << c.what;
    EXPECT_FALSE(exists("demo.bc")) << c.what;
    EXPECT_FALSE(exists("demo.bca")) << c.what;
  }
  project_ = original;
  project_.name = "../up";
  EXPECT_EQ(build().box, text("BUILD_BAD_NAME", {"../up"}));
}

TEST_F(BuildDriverTest, OrskaImageTooShortForItsId) {
  write("prog/Interpreter/interp_orska.bin", "\x01");
  project_.chip = 4;
  EXPECT_EQ(build().box, text("IDS_66", {dir_.filePath("prog/Interpreter/interp_orska.bin")}));
}

TEST_F(BuildDriverTest, KilledToolIsReportedAndStopsTheCompile) {
  tools_.gpp = fakeTool("killer", "kill -9 $$\n");
  const BuildResult r = build();
  EXPECT_TRUE(r.finished);
  ASSERT_EQ(log_.size(), 2) << dump().toStdString();
  EXPECT_TRUE(log_.line(1).startsWith(text("BUILD_KILLED", {"gpp", ""})));
  EXPECT_FALSE(exists("demo.bc"));
}

TEST_F(BuildDriverTest, CompilerStatusOtherThanZeroOrOneIsNamed) {
  tools_.tarncomp = fakeTool("odd", "echo 'some output'\nexit 251\n");
  const BuildResult r = build();
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(log_.lines().mid(1), (QStringList{"some output", text("BUILD_STATUS", {"-5"})}));
  EXPECT_FALSE(log_.lines().contains(text("IDS_70")));
}

// A program the module cannot hold fails the build at the compiler with the line that names
// the overflow, and leaves no byte code: the KALDO's flash holds the interpreter and the byte
// code in 28672 bytes, its RAM 930 bytes of variables.
TEST_F(BuildDriverTest, ProgramTheModuleCannotHoldFailsTheBuild) {
  struct Case {
    qint64 interpreter_bytes;
    QByteArray globals;
    const char* line_start;
  };
  const Case cases[] = {
      {28600, "int level;\n", "Error - byte code of "},
      {kInterpreterBytes, "int level;\nint big[500];\n",
       "Error - global variables of 1002 bytes do not fit into Tarnis KALDO: 72 bytes more than "
       "its 930 bytes of RAM"},
  };
  for (const Case& c : cases) {
    log_.clear();
    QFile::remove(file("demo.bc"));
    write("prog/Interpreter/interp_kaldo.bin", QByteArray(c.interpreter_bytes, '\x5a'));
    write("prj/main.tc", c.globals + "void main(void) {\n  level = 1;\n}\n");
    project_.files = {file("main.tc")};
    const BuildResult r = build();
    EXPECT_TRUE(r.finished);
    const QStringList lines = log_.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
      return l.startsWith(c.line_start);
    })) << dump().toStdString();
    EXPECT_FALSE(lines.contains(text("IDS_70"))) << dump().toStdString();
    EXPECT_FALSE(exists("demo.bc")) << dump().toStdString();
  }
}

}  // namespace
}  // namespace tarn::build
