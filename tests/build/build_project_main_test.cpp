// tarn_build_project, the environment's F9 on the command line, run as a program on real
// project folders with the real tools.
#include "endless_macros.hpp"
#include "real_tools.hpp"
#include "regular_file.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray projectText(const char* name, const QList<QByteArray>& files) {
  QByteArray text = "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Projects>\n<Proj1>\n<PrjName value=\"" +
                    QByteArray(name) + "\"/>\n<Files>\n";
  for (qsizetype n = 0; n < files.size(); ++n)
    text += "<" + QByteArray::number(n) + " value=\"" + files[n] + "\"/>\n";
  return text + "</Files>\n</Proj1>\n</Projects>\n</DOCUMENT>\n";
}

// Only "/" separates folders. "back\slash/mine.tprj" is its own project beside
// "back/slash/mine.tprj": the build takes its own sources, also the one with "\" in its name
// (it comes first and holds the routine main calls), writes its outputs into its own folder and
// names that source as it is named.
TEST(BuildProjectMain, ABackslashInTheFolderAndInASourceNameIsPartOfTheName) {
  if (!tarn::build::HaveRealTools(tarn::build::RealTools())) GTEST_SKIP() << "gpp or avra missing";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString mine = dir.filePath("back\\slash/");
  const QString other = dir.filePath("back/slash/");
  writeFile(mine + "mine.tprj", projectText("mine", {"with\\slash.tc", "main.tc"}));
  writeFile(mine + "main.tc",
            "void main(void) {\n"
            "  helper();\n"
            "}\n");
  writeFile(mine + "with\\slash.tc", "int counter;\nvoid helper(void) {\n  counter = 1;\n}\n");
  writeFile(other + "mine.tprj", projectText("other", {"broken.tc"}));
  writeFile(other + "broken.tc", "this is no program\n");
  const QByteArray other_project = readFile(other + "mine.tprj");

  QProcess build;
  build.setWorkingDirectory(dir.path());
  build.start(QStringLiteral(TARN_BUILD_PROJECT_PATH), {"back\\slash/mine.tprj"});
  ASSERT_TRUE(build.waitForFinished(120000));
  const QString out =
      QString::fromUtf8(build.readAllStandardOutput() + build.readAllStandardError());
  EXPECT_EQ(build.exitCode(), 0) << out.toStdString();
  EXPECT_FALSE(out.contains("Error")) << out.toStdString();
  EXPECT_TRUE(QFileInfo(mine + "mine.bc").isFile()) << out.toStdString();
  EXPECT_EQ(QDir(other).entryList(QDir::Files), QStringList({"broken.tc", "mine.tprj"}));
  EXPECT_EQ(readFile(other + "mine.tprj"), other_project);

  // A fault in that source is told in its own name.
  writeFile(mine + "with\\slash.tc", "void helper(void) {\n  missing = 1;\n}\n");
  build.start(QStringLiteral(TARN_BUILD_PROJECT_PATH), {"back\\slash/mine.tprj"});
  ASSERT_TRUE(build.waitForFinished(120000));
  const QString failed = QString::fromUtf8(build.readAllStandardOutput());
  EXPECT_EQ(build.exitCode(), 1) << failed.toStdString();
  EXPECT_TRUE(failed.contains(mine + "with\\slash.tc(2,3): Semantic Error"))
      << failed.toStdString();
}

// tarn_build_project on inputs that no build can take as they are, made for real: a project
// file that is a named pipe or a link to /dev/zero, an assembler ".include" of either, a source
// or header over the size bound, macros that expand without end. Each ends at once with a
// message that names the file and what it is (or the bound), never by blocking, never by an
// abort. The program runs as a child that the test kills at its deadline, so a build that
// blocks on faulty code cannot hang the test.

// A build that blocks is killed at this deadline. Macros that expand without end take the
// preprocessor to the output bound in seconds on an idle machine, but in minutes on a busy one.
constexpr int kDeadlineMs = 90000;
constexpr int kExpansionDeadlineMs = 600000;

struct Ended {
  bool in_time = false;
  bool crashed = false;
  int exit_code = -1;
  QString output;  // standard output and error output
};

class BuildProjectMainOddInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tarn::build::HaveRealTools(tarn::build::RealTools()))
      GTEST_SKIP() << "gpp or avra missing";
    ASSERT_TRUE(dir_.isValid());
    // A made-up interpreter image of the KALDO module: only its length counts here.
    writeFile(dir_.filePath("prog/Interpreter/interp_kaldo.bin"), QByteArray(4097, '\x5a'));
    QDir().mkpath(dir_.filePath("prog/Libraries"));
    QDir().mkpath(dir_.filePath("prj"));
  }

  QString prj(const QString& name) const { return dir_.filePath("prj/" + name); }

  Ended build(const QString& project_file, int deadline_ms = kDeadlineMs) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(TARN_BUILD_PROJECT_PATH),
                  {"--program-folder", dir_.filePath("prog"), project_file});
    Ended ended;
    if (!process.waitForStarted(deadline_ms)) return ended;
    ended.in_time = process.waitForFinished(deadline_ms);
    if (!ended.in_time) {
      process.kill();
      process.waitForFinished(-1);
    }
    ended.crashed = process.exitStatus() == QProcess::CrashExit;
    ended.exit_code = process.exitCode();
    ended.output = QString::fromUtf8(process.readAll());
    return ended;
  }

  QTemporaryDir dir_;
};

TEST_F(BuildProjectMainOddInputs, AProjectFileThatIsAPipeOrADeviceIsRefusedAtOnce) {
  const QByteArray pipe = QFile::encodeName(prj("pipe.tprj"));
  ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", prj("zero.tprj")));
  const struct {
    const char* file;
    const char* said;
  } cases[] = {
      {"pipe.tprj", "is a named pipe (FIFO), not a regular file"},
      {"zero.tprj", "is a symbolic link to a character device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Ended ended = build(prj(c.file));
    ASSERT_TRUE(ended.in_time) << "the build blocked";
    EXPECT_FALSE(ended.crashed) << ended.output.toStdString();
    EXPECT_EQ(ended.exit_code, 2) << ended.output.toStdString();
    EXPECT_TRUE(ended.output.contains(prj(c.file))) << ended.output.toStdString();
    EXPECT_TRUE(ended.output.contains(QLatin1String(c.said))) << ended.output.toStdString();
  }
}

// The assembler would wait for ever on the pipe and read /dev/zero without end: the build
// names the line that includes either, and the assembler does not run.
TEST_F(BuildProjectMainOddInputs, AnAssemblerIncludeOfAPipeOrADeviceStopsTheBuildAtItsLine) {
  const QByteArray pipe = QFile::encodeName(prj("pipe.inc"));
  ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
  writeFile(prj("main.tc"),
            "void blink $asm(\"USE_BLINK\") (void);\n"
            "void main(void) {\n"
            "  blink();\n"
            "}\n");
  const struct {
    const char* include;
    const char* said;
  } cases[] = {
      {"/dev/zero", "\"/dev/zero\" is a character device, not a regular file"},
      {"pipe.inc", "is a named pipe (FIFO), not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.include);
    writeFile(prj("first.asm"),
              QByteArray("; first file\n.include \"") + c.include + "\"\nblink:\n  ret\n");
    writeFile(prj("demo.tprj"), projectText("demo", {"main.tc", "first.asm"}));
    const Ended ended = build(prj("demo.tprj"));
    ASSERT_TRUE(ended.in_time) << "the build blocked";
    EXPECT_FALSE(ended.crashed) << ended.output.toStdString();
    EXPECT_EQ(ended.exit_code, 1) << ended.output.toStdString();
    EXPECT_TRUE(ended.output.contains(prj("first.asm") + "(2) .include \"" + c.include + "\": "))
        << ended.output.toStdString();
    EXPECT_TRUE(ended.output.contains(QLatin1String(c.said))) << ended.output.toStdString();
  }
}

// Memory stays bounded: a source over the bound is refused with its size before a byte of it
// is read; macros that expand without end stop the preprocessor at the bound of its output.
TEST_F(BuildProjectMainOddInputs, SourcesAndExpansionsBeyondTheBoundStopTheBuildWithAMessage) {
  {
    QFile big(prj("big.tc"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(MAX_READ_FILE_BYTES) + 1));  // sparse: no disk space
  }
  writeFile(prj("big.tprj"), projectText("demo", {"big.tc"}));
  const Ended big = build(prj("big.tprj"));
  ASSERT_TRUE(big.in_time) << "the build blocked";
  EXPECT_FALSE(big.crashed) << big.output.toStdString();
  EXPECT_NE(big.exit_code, 0);
  EXPECT_TRUE(big.output.contains(prj("big.tc") + " is 33554433 bytes large"))
      << big.output.toStdString();

  // A sparse header of 400 MB: named with its size at its #include, never read.
  {
    QFile header(prj("big.h"));
    ASSERT_TRUE(header.open(QIODevice::WriteOnly));
    ASSERT_TRUE(header.resize(qint64(400) << 20));
  }
  writeFile(prj("main.tc"), "#include \"big.h\"\nvoid main(void) {\n}\n");
  writeFile(prj("header.tprj"), projectText("demo", {"main.tc"}));
  const Ended header = build(prj("header.tprj"));
  ASSERT_TRUE(header.in_time) << "the build blocked";
  EXPECT_FALSE(header.crashed) << header.output.toStdString();
  EXPECT_EQ(header.exit_code, 1) << header.output.toStdString();
  EXPECT_TRUE(header.output.contains(prj("main.tc") + "(1): Error - #include names " +
                                     prj("big.h") + ", which is 419430400 bytes large"))
      << header.output.toStdString();

  writeFile(prj("endless.tc"), tarn::build::EndlessMacros());
  writeFile(prj("endless.tprj"), projectText("demo", {"endless.tc"}));
  const Ended endless = build(prj("endless.tprj"), kExpansionDeadlineMs);
  ASSERT_TRUE(endless.in_time) << "the build did not end";
  EXPECT_FALSE(endless.crashed) << endless.output.left(2000).toStdString();
  EXPECT_EQ(endless.exit_code, 1) << endless.output.left(2000).toStdString();
  EXPECT_TRUE(endless.output.contains("gpp was stopped: its output grew beyond 67108864 bytes"))
      << endless.output.left(2000).toStdString();
}

// A project whose library selection names a library the program folder's Libraries lacks (it
// ships empty): the build stops before the tools run, exit status 2, and says on one line which
// library is missing and where the selection is changed.
TEST(BuildProjectMain, ASelectedLibraryThatIsMissingIsNamedWithTheWayToChangeIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString program = dir.filePath("program/");
  QDir().mkpath(program + "Libraries");
  writeFile(program + "Interpreter/interp_kaldo.bin", QByteArray(3000, 'Z'));
  QByteArray project = projectText("lib", {"main.tc"});
  project.replace("</Projects>",
                  "</Projects>\n<LibraryForm.rsPropSaver1>\n"
                  "<LMDCheckListBox1.Items value=\"IntFunc_Lib.tc&cr;&lf;LCD_Lib.tc&cr;&lf;\"/>\n"
                  "<LMDStrList1.Items value=\"1&cr;&lf;0&cr;&lf;\"/>\n"
                  "</LibraryForm.rsPropSaver1>");
  writeFile(dir.filePath("prj/lib.tprj"), project);
  writeFile(dir.filePath("prj/main.tc"), "void main(void) {\n}\n");

  QProcess build;
  build.start(QStringLiteral(TARN_BUILD_PROJECT_PATH),
              {"--program-folder", program, dir.filePath("prj/lib.tprj")});
  ASSERT_TRUE(build.waitForFinished(120000));
  const QByteArray out = build.readAllStandardOutput();
  const QByteArray err = build.readAllStandardError();
  EXPECT_EQ(build.exitCode(), 2) << out.toStdString() << err.toStdString();
  EXPECT_EQ(QString::fromUtf8(err),
            "Library " + program +
                "Libraries/IntFunc_Lib.tc does not exist: change the selection of libraries "
                "under Project > Options > Configure Libraries\n");
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("prj/lib.inc")));
}

}  // namespace
