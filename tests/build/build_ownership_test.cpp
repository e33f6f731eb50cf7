// tarn_build_project on real project folders: the build writes nothing it does not own, the
// project's own files are never its scratch files, and every way it fails is named. Links are
// planted for real (before the build and while it runs), the disk fills for real, and a header
// is unreadable for a real second user.
#include "build_texts.hpp"
#include "other_user.hpp"
#include "real_tools.hpp"
#include "small_tmpfs.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tarn::build {
namespace {

constexpr int kDeadlineMs = 120000;

const QByteArray kCallsF = "void f $asm(\"USE_F\") (void);\nvoid main(void) {\n  f();\n}\n";
const QByteArray kDefinesF = ".ifdef USE_F\nf:\n  ret\n.endif\n";

QString text(const char* key, const QStringList& args = {}) {
  return BuildText(key, 2, args);
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray projectText(const QByteArray& chip, const QStringList& files) {
  QByteArray text =
      "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Projects>\n<Proj1>\n<PrjName value=\"demo\"/>\n"
      "<PrjChip value=\"" +
      chip + "\"/>\n<Files>\n";
  for (qsizetype n = 0; n < files.size(); ++n)
    text += "<" + QByteArray::number(n) + " value=\"" + files[n].toUtf8() + "\"/>\n";
  return text + "</Files>\n</Proj1>\n</Projects>\n</DOCUMENT>\n";
}

struct BuildRun {
  int exit_code = -1;
  QString out;  // standard output, then the error output
};

class BuildOwnershipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveRealTools(RealTools())) GTEST_SKIP() << "gpp or avra missing";
    ASSERT_TRUE(dir_.isValid());
    writeFile(prog() + "/Interpreter/interp_kaldo.bin", QByteArray(4096, '\x5a'));
  }
  QString prog() const { return dir_.filePath("prog"); }
  QString prj() const { return dir_.filePath("prj"); }
  QString file(const QString& name) const { return prj() + "/" + name; }

  // A fresh project folder "prj" with the files (name, text) and "demo.tprj" listing sources.
  QString makeProject(const std::map<QString, QByteArray>& files, const QStringList& sources,
                      const QByteArray& chip = "1") {
    QDir(prj()).removeRecursively();
    QDir().mkpath(prj());
    for (const auto& [name, bytes] : files) writeFile(file(name), bytes);
    writeFile(file("demo.tprj"), projectText(chip, sources));
    return file("demo.tprj");
  }

  BuildRun build(const QString& tprj,
                 const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TARN_BUILD_PROJECT_PATH), {"--program-folder", prog(), tprj});
    BuildRun run;
    if (!p.waitForFinished(kDeadlineMs)) {
      p.kill();
      p.waitForFinished(-1);
      run.out = "<did not end>";
      return run;
    }
    run.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return run;
  }

  // Every entry of the project folder, hidden ones too.
  QStringList entries() const {
    QStringList names = QDir(prj()).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return names;
  }

  QTemporaryDir dir_;
};

// Every name a build has written in the project folder: its scratch files, the assembler's
// files and the outputs.
const QStringList kBuildNames = {"demo.inc",  "demo.tmp",      "$demo.asm",       "$demo.obj",
                                 "$demo.hex", "$demo.eep.hex", "$demo.map",       "$demo.cof",
                                 "asm.lst",   "demo.bc",       "demo.tcsym",      "demo.map",
                                 "demo.def",  "demo.bca",      ".demo.build-lock"};

// Hard links planted at every name of the build: the build runs (twice: what the first one
// left is no link into a victim either), and every file they lead to stays as it was.
TEST_F(BuildOwnershipTest, HardLinksAtTheBuildsNamesLeaveTheirFilesAsTheyWere) {
  const QString tprj =
      makeProject({{"main.tc", kCallsF}, {"code.asm", kDefinesF}}, {"main.tc", "code.asm"});
  const QString victims = dir_.filePath("victims");
  QDir().mkpath(victims);
  for (const QString& name : kBuildNames) {
    const QString victim = victims + "/" + name;
    writeFile(victim, "keep me: " + name.toUtf8() + "\n");
    ASSERT_EQ(::link(QFile::encodeName(victim).constData(), QFile::encodeName(file(name))), 0);
  }
  for (int round = 0; round < 2; ++round) {
    const BuildRun run = build(tprj);
    EXPECT_EQ(run.exit_code, 0) << run.out.toStdString();
    for (const QString& name : kBuildNames)
      EXPECT_EQ(readFile(victims + "/" + name), "keep me: " + name.toUtf8() + "\n")
          << name.toStdString() << " (round " << round << ")";
  }
  // What the build leaves is its own: no output shares its file with another name.
  for (const char* output : {"demo.bc", "demo.tcsym", "demo.def", "asm.lst"}) {
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(file(output)).constData(), &st), 0) << output;
    EXPECT_EQ(st.st_nlink, 1u) << output;
  }
}

// Links planted at the build's names while it runs, after its start (a second process racing
// it): whatever the build then says, no file they lead to is written.
TEST_F(BuildOwnershipTest, LinksPlantedWhileTheBuildRunsAreNeverWrittenThrough) {
  QByteArray code = kDefinesF;
  code.replace("  ret\n", QByteArray("  nop\n").repeated(2000) + "  ret\n");
  const QString tprj =
      makeProject({{"main.tc", kCallsF}, {"code.asm", code}}, {"main.tc", "code.asm"});
  const QString victims = dir_.filePath("victims");
  QDir().mkpath(victims);
  for (const QString& name : kBuildNames) writeFile(victims + "/" + name, "keep me\n");

  for (int round = 0; round < 6; ++round) {
    std::atomic<bool> ended{false};
    // Once the build holds its lock (it has checked its names), every name becomes a link,
    // symbolic or hard by turns, again and again until the build ends.
    std::thread planter([&] {
      const QByteArray lock = QFile::encodeName(file(".demo.build-lock"));
      while (!ended && ::access(lock.constData(), F_OK) != 0) std::this_thread::yield();
      for (int turn = 0; !ended; ++turn) {
        for (const QString& name : kBuildNames) {
          if (name.startsWith(u'.')) continue;
          const QByteArray at = QFile::encodeName(file(name));
          const QByteArray victim = QFile::encodeName(victims + "/" + name);
          ::unlink(at.constData());
          if (turn % 2 == 0)
            (void)::symlink(victim.constData(), at.constData());
          else
            (void)::link(victim.constData(), at.constData());
        }
      }
    });
    const BuildRun run = build(tprj);
    ended = true;
    planter.join();
    EXPECT_NE(run.exit_code, -1) << run.out.toStdString();
    for (const QString& name : kBuildNames)
      EXPECT_EQ(readFile(victims + "/" + name), "keep me\n")
          << name.toStdString() << " (round " << round << ")\n"
          << run.out.toStdString();
    for (const QString& name : kBuildNames) QFile::remove(file(name));
  }
}

// A header named as the compile input and an assembler source named as the joined one are the
// project's: they stay as they are, every build uses them, and the build leaves nothing but its
// outputs in the project folder (no lock file, no private folder).
TEST_F(BuildOwnershipTest, TheProjectsOwnFilesAreNeverScratch) {
  const QByteArray header = "int from_header;\n";
  const QByteArray main =
      "#include \"demo.inc\"\n" + kCallsF + "void g(void) {\n  from_header = 1;\n}\n";
  const QString tprj =
      makeProject({{"main.tc", main}, {"demo.inc", header}, {"$demo.asm", kDefinesF}},
                  {"main.tc", "$demo.asm"});
  for (int round = 0; round < 2; ++round) {
    const BuildRun run = build(tprj);
    EXPECT_EQ(run.exit_code, 0) << "round " << round << "\n" << run.out.toStdString();
    EXPECT_EQ(readFile(file("demo.inc")), header);
    EXPECT_EQ(readFile(file("$demo.asm")), kDefinesF);
    EXPECT_EQ(entries(), (QStringList{"$demo.asm", "asm.lst", "demo.bc", "demo.def", "demo.inc",
                                      "demo.tcsym", "demo.tprj", "main.tc"}))
        << "round " << round;
  }
}

// A file of the project at a name the build writes stops the build before anything runs, with
// a message that names it; the file stays as it was.
TEST_F(BuildOwnershipTest, AProjectFileAtAnOutputNameStopsTheBuild) {
  for (const char* name :
       {"demo.bc", "demo.tcsym", "demo.map", "demo.def", "demo.bca", "asm.lst"}) {
    SCOPED_TRACE(name);
    const QString tprj =
        makeProject({{"main.tc", "void main(void) {\n}\n"}, {name, "mine\n"}}, {"main.tc", name});
    const BuildRun run = build(tprj);
    EXPECT_EQ(run.exit_code, 2) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(text("BUILD_FILE_AT_OUTPUT_NAME", {file(name)})))
        << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(text("IDS_90", {"demo"}))) << run.out.toStdString();
    EXPECT_EQ(readFile(file(name)), "mine\n");
    QStringList expected{"demo.tprj", "main.tc", name};
    expected.sort();
    EXPECT_EQ(entries(), expected);
  }
}

// A processor number the project file gives that no model has, and a project file that cannot
// be opened: each is said, with the reason.
TEST_F(BuildOwnershipTest, AProjectThatCannotBeBuiltSaysWhy) {
  for (const char* chip : {"0", "5"}) {
    const QString tprj = makeProject({{"main.tc", "void main(void) {\n}\n"}}, {"main.tc"}, chip);
    const BuildRun run = build(tprj);
    EXPECT_EQ(run.exit_code, 2) << chip;
    EXPECT_EQ(run.out.trimmed(), text("BUILD_BAD_CHIP", {chip})) << run.out.toStdString();
  }
  struct Case {
    const char* what;
    QString path;
    QByteArray bytes;  // written to path unless path is a folder
    const char* reason;
  };
  const Case cases[] = {
      {"a folder", prj(), {}, "it is a folder"},
      {"an empty file", file("empty.tprj"), "", "the file is empty"},
      {"no project in it", file("other.tprj"),
       "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n</DOCUMENT>\n", "the file holds no project"},
      {"no file", file("gone.tprj"), {}, "there is no such file"},
  };
  for (const Case& c : cases) {
    if (QByteArray(c.what) != "a folder" && QByteArray(c.what) != "no file")
      writeFile(c.path, c.bytes);
    const BuildRun run = build(c.path);
    EXPECT_EQ(run.exit_code, 2) << c.what;
    EXPECT_EQ(run.out.trimmed(), "cannot open project " + c.path + ": " + c.reason)
        << c.what << ": " << run.out.toStdString();
  }
}

// More than a thousand sources build: the joined input nests no deeper for each.
TEST_F(BuildOwnershipTest, AThousandAndMoreSourcesBuild) {
  std::map<QString, QByteArray> files;
  QStringList sources;
  // Each source a small function: the program stays within the smallest module's memory.
  QByteArray main = "void main(void) {\n";
  for (int i = 0; i < 1100; ++i) {
    const QString name = QString("s%1.tc").arg(i);
    files[name] = "void f" + QByteArray::number(i) + "(void) {\n}\n";
    sources << name;
    if (i % 100 == 0) main += "  f" + QByteArray::number(i) + "();\n";
  }
  files["main.tc"] = main + "}\n";
  sources << "main.tc";
  const BuildRun run = build(makeProject(files, sources));
  EXPECT_EQ(run.exit_code, 0) << run.out.right(3000).toStdString();
  EXPECT_FALSE(run.out.contains("nested deeper")) << run.out.right(3000).toStdString();
  EXPECT_TRUE(QFileInfo::exists(file("demo.bc")));
}

// A header the user who builds cannot read is named at its include, with the reason.
TEST_F(BuildOwnershipTest, AnUnreadableHeaderIsNamed) {
  const std::optional<testing::OtherUserIds> other = testing::OtherUser();
  if (!other) GTEST_SKIP() << testing::kNotRootMessage;
  const QString tprj = makeProject(
      {{"main.tc", "#include \"h.h\"\nvoid main(void) {\n}\n"}, {"h.h", "int h;\n"}}, {"main.tc"});
  // The project is the other user's; the header is root's, and only root may read it.
  ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
  for (const QString& path : {prj(), file("main.tc"), file("demo.tprj")})
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), other->uid, other->gid), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(file("h.h")).constData(), 0), 0);
  const QByteArray command = "'" + QByteArray(TARN_BUILD_PROJECT_PATH) + "' --program-folder '" +
                             QFile::encodeName(prog()) + "' '" + QFile::encodeName(tprj) +
                             "' 2>&1; echo \"status $?\"";
  const std::string out = testing::RunAsOtherUser(*other, [&] {
    std::string text;
    if (FILE* p = ::popen(command.constData(), "r")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
      ::pclose(p);
    }
    return text;
  });
  const QString told = QString::fromStdString(out);
  EXPECT_TRUE(told.contains(text("BUILD_INCLUDE_UNREADABLE",
                                 {file("main.tc"), "1", file("h.h"), qt_error_string(EACCES)})))
      << out;
  EXPECT_TRUE(told.contains("status 1")) << out;
}

// The disk fills while the assembler writes: the build names the file and the full disk, fails,
// and leaves no byte code (the assembler itself ends with status 0).
TEST_F(BuildOwnershipTest, AFullDiskWhileTheAssemblerWritesIsNamed) {
  testing::SmallTmpfs disk(2048);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  QByteArray code = kDefinesF;
  code.replace("  ret\n", QByteArray("  nop\n").repeated(6000) + "  ret\n");
  // The project lives on the small disk.
  const QString folder = disk.path() + "/prj";
  QDir().mkpath(folder);
  writeFile(folder + "/main.tc", kCallsF);
  writeFile(folder + "/code.asm", code);
  writeFile(folder + "/demo.tprj", projectText("1", {"main.tc", "code.asm"}));
  // Room for the compile and the joined source (about 20 pages), not for the assembler's
  // files (its listing alone takes some 300 KiB).
  const QByteArray filler = QFile::encodeName(disk.path() + "/filler");
  const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const QByteArray page(4096, 'f');
  off_t size = 0;
  for (ssize_t n; (n = ::write(fd, page.constData(), page.size())) > 0;) size += n;
  ASSERT_EQ(::ftruncate(fd, size - 48 * 4096), 0);
  ::close(fd);

  const BuildRun run = build(folder + "/demo.tprj");
  EXPECT_EQ(run.exit_code, 1) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(text("IDS_70"))) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(": " + qt_error_string(ENOSPC))) << run.out.toStdString();
  const QString cut = text("BUILD_ASM_OUTPUT_CUT", {"avra", "<file>", "<why>"});
  EXPECT_TRUE(run.out.contains(cut.left(cut.indexOf("<file>")))) << run.out.toStdString();
  EXPECT_FALSE(run.out.contains(text("BUILD_ASM_NO_CODE", {""}).section(':', 0, 0)))
      << run.out.toStdString();
  EXPECT_FALSE(QFileInfo::exists(folder + "/demo.bc"));
  // A listing the disk cut short is not put in place.
  EXPECT_FALSE(QFileInfo::exists(folder + "/asm.lst"));
}

// Private folders of builds that were killed before they could lock them (right after they
// were made) go at the next build: the headers' copies under the temporary folder and the
// build's own folder in the project folder.
TEST_F(BuildOwnershipTest, FoldersOfABuildKilledBeforeItsLockGoAtTheNextBuild) {
  const QString tprj = makeProject(
      {{"main.tc", "#include \"h.h\"\nvoid main(void) {\n  h = 1;\n}\n"}, {"h.h", "int h;\n"}},
      {"main.tc"});
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  QStringList left;
  for (const QString& made : {temp.path() + "/tarn-gpp-XXXXXX", prj() + "/.tarn-build-XXXXXX"}) {
    QByteArray pattern = QFile::encodeName(made);
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    left << QFile::decodeName(pattern);
    writeFile(left.last() + "/0/h.h", "int h;\n");
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TMPDIR", temp.path());

  const BuildRun run = build(tprj, env);
  EXPECT_EQ(run.exit_code, 0) << run.out.toStdString();
  for (const QString& folder : left)
    EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
  EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
  EXPECT_EQ(entries(), (QStringList{"demo.bc", "demo.tcsym", "demo.tprj", "h.h", "main.tc"}));
}

}  // namespace
}  // namespace tarn::build
