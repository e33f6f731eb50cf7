// A build that does not end: a stop request ends its tool wherever the build stands, and an
// environment that is killed takes its tool along. The tools are real programs that hang: a
// stand-in that sleeps, and the real gpp on macros that double forty times.
#include "endless_macros.hpp"
#include "build_driver.hpp"
#include "build_texts.hpp"
#include "process_watch.hpp"
#include "real_tools.hpp"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>

namespace tarn::build {
namespace {

void write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

class BuildStopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tools_ = RealTools();
    if (!HaveRealTools(tools_)) GTEST_SKIP() << "gpp or avra missing";
    ASSERT_TRUE(dir_.isValid());
    QDir root(dir_.path());
    ASSERT_TRUE(root.mkpath("prog/Interpreter") && root.mkpath("prog/bin") && root.mkpath("prj"));
    write(dir_.filePath("prog/Interpreter/interp_kaldo.bin"), QByteArray(4096, '\x5a'));
    write(file("main.tc"), "void f $asm(\"USE_F\") (void);\nvoid main(void) {\n  f();\n}\n");
    write(file("code.asm"), ".ifdef USE_F\nf:\n  ret\n.endif\n");
  }
  QString file(const QString& name) const { return dir_.filePath("prj/" + name); }
  QString pidFile(const QString& tool) const { return dir_.filePath(tool + ".pid"); }
  // A tool that writes its pid and then becomes the given program (the same process).
  QString hangingTool(const QString& path, const QString& tool, const QByteArray& exec) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\necho $$ > '" + pidFile(tool).toUtf8() + "'\nexec " + exec + "\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
  }
  BuildProject project() const {
    BuildProject p;
    p.chip = 1;
    p.language = 2;
    p.folder = dir_.filePath("prj");
    p.name = "demo";
    p.files = {file("main.tc"), file("code.asm")};
    p.program_folder = dir_.filePath("prog");
    return p;
  }

  BuildTools tools_;
  QTemporaryDir dir_;
};

TEST_F(BuildStopTest, StopEndsTheRunningToolWhereverTheBuildStands) {
  for (const QString tool : {"gpp", "tarncomp", "avra"}) {
    SCOPED_TRACE(tool.toStdString());
    BuildTools tools = tools_;
    const QString stand_in = hangingTool(dir_.filePath(tool + "-hangs"), tool, "sleep 600");
    if (tool == "gpp") tools.gpp = stand_in;
    if (tool == "tarncomp") tools.tarncomp = stand_in;
    if (tool == "avra") tools.avra = stand_in;
    QFile::remove(pidFile(tool));

    MessageLog log;
    BuildDriver driver(log, tools);
    ToolStop stop;
    driver.setStop(&stop);
    // The build runs the window's events while a tool runs: the request comes from there.
    qint64 pid = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (pid == 0 && QFile::exists(pidFile(tool))) {
        pid = PidInFile(pidFile(tool));
        stop.request();
      }
    });
    poll.start(10);
    const BuildResult result = driver.run(project());

    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.finished);
    EXPECT_FALSE(result.succeeded);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WaitForProcessEnd(pid));
    EXPECT_TRUE(log.lines().contains(BuildText("BUILD_STOPPED", 2, {tool})))
        << log.lines().join('\n').toStdString();
    for (const char* left : {"demo.inc", "demo.tmp", "demo.bca", "demo.bc", "$demo.asm"})
      EXPECT_FALSE(QFile::exists(file(left))) << left;
  }
}

// The environment here is tarn_build_project, the same build as F9 in a process of its own,
// killed with SIGKILL while its preprocessor hangs: no tool is left running.
TEST_F(BuildStopTest, KilledEnvironmentTakesItsToolAlong) {
  const struct {
    const char* name;
    QByteArray exec;
    QByteArray source;
  } cases[] = {
      {"sleeping stand-in", "sleep 600", "void main(void) {\n}\n"},
      {"real gpp", "'" + tools_.gpp.toUtf8() + "' \"$@\"", EndlessMacros()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(file("main.tc"), c.source);
    write(file("demo.tprj"),
          "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Projects>\n<Proj1>\n<PrjName value=\"demo\"/>\n"
          "<PrjOptions value=\"0\"/>\n<PrjChip value=\"1\"/>\n<Files>\n<0 value=\"main.tc\"/>\n"
          "</Files>\n</Proj1>\n</Projects>\n</DOCUMENT>\n");
    QFile::remove(pidFile("gpp"));
    hangingTool(dir_.filePath("prog/bin/gpp"), "gpp", c.exec);

    QProcess environment;
    environment.start(TARN_BUILD_PROJECT_PATH,
                      {"--program-folder", dir_.filePath("prog"), file("demo.tprj")});
    ASSERT_TRUE(environment.waitForStarted(tarn::test::kWaitMs));
    const qint64 tool = PidInFile(pidFile("gpp"));
    ASSERT_GT(tool, 0) << environment.readAllStandardError().toStdString();
    EXPECT_FALSE(ProcessEnded(tool));
    ::kill(pid_t(environment.processId()), SIGKILL);
    ASSERT_TRUE(environment.waitForFinished(tarn::test::kWaitMs));
    EXPECT_TRUE(WaitForProcessEnd(tool));
  }
}

}  // namespace
}  // namespace tarn::build
