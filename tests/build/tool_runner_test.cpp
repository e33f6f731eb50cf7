/*
 * Runs small shell scripts through RunTool and checks how a tool's output, end and failures reach
 * the caller. The fixture writes the scripts into a temporary folder, which is also their working
 * folder, and collects the two output channels in separate buffers. Scripts whose end is checked
 * store their pid before they print, so a sink can read it when the first piece arrives.
 */
#include "tool_runner.hpp"

#include "process_watch.hpp"

#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

#include <new>
#include <stdexcept>

namespace tarn::build {
namespace {

class ToolRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // A shell script as a program of its own.
  QString script(const QString& name, const QByteArray& body, bool executable = true) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    if (executable)
      file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
  }
  // The buffers are emptied first, so they hold the output of the last run only. A sink gets just
  // a view of each piece, hence the copy.
  ToolRun run(const QString& program, const QStringList& args = {}) {
    out_.clear();
    err_.clear();
    return RunTool(
        program, args, dir_.path(), [&](QByteArrayView piece) { out_ += piece.toByteArray(); },
        [&](QByteArrayView piece) { err_ += piece.toByteArray(); });
  }

  qint64 pidIn(const QString& name) { return PidInFile(dir_.filePath(name)); }

  QTemporaryDir dir_;
  QByteArray out_, err_;
};

TEST_F(ToolRunnerTest, BothChannelsReachTheirSinks) {
  const ToolRun r = run(script("both.sh", "echo out1\necho err1 >&2\necho out2\necho err2 >&2\n"));
  EXPECT_EQ(r.outcome, ToolRun::Outcome::Finished);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(out_, "out1\nout2\n");
  EXPECT_EQ(err_, "err1\nerr2\n");
}

// The eight bits are read as signed: 249 gives 249 - 256 = -7, and 128 gives the lowest value,
// -128.
TEST_F(ToolRunnerTest, ExitStatusIsSignedEightBits) {
  const struct {
    const char* body;
    int status;
  } cases[] = {{"exit 0\n", 0},    {"exit 1\n", 1},    {"exit 3\n", 3},
               {"exit 255\n", -1}, {"exit 249\n", -7}, {"exit 128\n", -128}};
  for (const auto& c : cases) {
    const ToolRun r = run(script("exit.sh", c.body));
    EXPECT_EQ(r.outcome, ToolRun::Outcome::Finished) << c.body;
    EXPECT_EQ(r.exit_code, c.status) << c.body;
  }
}

TEST_F(ToolRunnerTest, ArgumentsPassWithoutAShell) {
  // Unquoted in a shell, these would be split, expanded or dropped. The script prints one
  // bracketed line for each argument it gets, so the empty one shows as [].
  const QStringList args = {"a b", "\"quoted\"", "$HOME", "*", "semi;colon", ""};
  const ToolRun r =
      run(script("args.sh", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"), args);
  ASSERT_EQ(r.outcome, ToolRun::Outcome::Finished);
  EXPECT_EQ(out_, "[a b]\n[\"quoted\"]\n[$HOME]\n[*]\n[semi;colon]\n[]\n");
}

// The environment ignores the file-size signal for itself; a tool it starts has it at its
// default, as from a shell.
TEST_F(ToolRunnerTest, ToolsGetTheFileSizeSignalBack) {
  struct sigaction before {};
  ::sigaction(SIGXFSZ, nullptr, &before);
  std::signal(SIGXFSZ, SIG_IGN);
  // $$ is the shell running the script, so the mask is the one the tool itself has, not that of
  // grep.
  const ToolRun r = run(script("mask.sh", "grep '^SigIgn:' /proc/$$/status\n"));
  ::sigaction(SIGXFSZ, &before, nullptr);
  // The old disposition is already back here, before the first ASSERT that could leave the test.
  ASSERT_EQ(r.outcome, ToolRun::Outcome::Finished);
  const QByteArray mask = out_.trimmed().split('\t').last();
  bool ok = false;
  // The mask is hexadecimal, with signal n at bit n - 1.
  const qulonglong ignored = mask.toULongLong(&ok, 16);
  ASSERT_TRUE(ok) << out_.toStdString();
  EXPECT_EQ(ignored & (1ULL << (SIGXFSZ - 1)), 0u) << out_.toStdString();
}

TEST_F(ToolRunnerTest, RunsInTheWorkingFolderWithStandardInputClosed) {
  // A read from the closed input ends at once instead of waiting for a line.
  const ToolRun r =
      run(script("where.sh", "pwd\nif read line; then echo got; else echo end; fi\n"));
  ASSERT_EQ(r.outcome, ToolRun::Outcome::Finished);
  EXPECT_EQ(out_, QDir(dir_.path()).canonicalPath().toUtf8() + "\nend\n");
}

TEST_F(ToolRunnerTest, OutputArrivesWhileTheToolRuns) {
  int pieces = 0;
  bool timer_fired = false;
  // A zero timer fires only when an event loop runs. This thread stays inside RunTool until the
  // tool ends, so the flag shows that RunTool handles events meanwhile.
  QTimer::singleShot(0, [&] { timer_fired = true; });
  const QString program = script("slow.sh", "echo first\nsleep 0.4\necho second >&2\n");
  const ToolRun r = RunTool(
      program, {}, dir_.path(), [&](QByteArrayView) { ++pieces; },
      [&](QByteArrayView) { ++pieces; });
  EXPECT_EQ(r.outcome, ToolRun::Outcome::Finished);
  EXPECT_EQ(pieces, 2);
  // The caller's events went on meanwhile.
  EXPECT_TRUE(timer_fired);
}

TEST_F(ToolRunnerTest, LargeOutputIsReadWhole) {
  // This is more than a pipe usually buffers, so the tool can finish only if its output is read
  // while it runs. The echo adds the last of the 300001 bytes.
  const ToolRun r = run(script("big.sh", "head -c 300000 /dev/zero | tr '\\0' x\necho\n"));
  ASSERT_EQ(r.outcome, ToolRun::Outcome::Finished);
  EXPECT_EQ(out_.size(), 300001);
}

TEST_F(ToolRunnerTest, KilledToolIsNoExitStatus) {
  // The shell kills itself, so no exit status is compared, but the line printed before must still
  // arrive.
  const ToolRun r = run(script("kill.sh", "echo before\nkill -9 $$\n"));
  EXPECT_EQ(r.outcome, ToolRun::Outcome::Killed);
  EXPECT_EQ(out_, "before\n");
}

TEST_F(ToolRunnerTest, MissingOrUnrunnableProgramDoesNotStart) {
  EXPECT_EQ(run(dir_.filePath("none")).outcome, ToolRun::Outcome::NotStarted);
  EXPECT_EQ(run(script("plain.sh", "echo x\n", false)).outcome, ToolRun::Outcome::NotStarted);
  EXPECT_EQ(run(QString()).outcome, ToolRun::Outcome::NotStarted);
}

TEST_F(ToolRunnerTest, StartedHookRunsOnceWhileTheToolRuns) {
  // The tool ends well only when the hook has made its file while it was still running.
  const QString tool = script("wait.sh",
                              "i=0\nwhile [ ! -e go ]; do\n  i=$((i+1))\n"
                              "  [ $i -gt 3000 ] && exit 1\n  sleep 0.01\ndone\n");
  int calls = 0;
  // The script looks for "go" in its working folder, dir_, and gives up with status 1 after 3000
  // rounds of 0.01 seconds. Opening the file for writing creates it.
  const auto hook = [&] {
    ++calls;
    QFile(dir_.filePath("go")).open(QIODevice::WriteOnly);
  };
  const ToolRun r = RunTool(tool, {}, dir_.path(), {}, {}, hook);
  EXPECT_EQ(r.outcome, ToolRun::Outcome::Finished);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(calls, 1);
  // A program that cannot start must not call the hook, so the count stays at 1.
  EXPECT_EQ(RunTool(dir_.filePath("none"), {}, dir_.path(), {}, {}, hook).outcome,
            ToolRun::Outcome::NotStarted);
  EXPECT_EQ(calls, 1);
}

// A tool that started a program of its own and waits: a stop request ends both, and one that
// came before the start starts nothing.
TEST_F(ToolRunnerTest, StopEndsTheToolAndWhatItStarted) {
  // Both pids are stored before "running" is printed, so the sink finds them. The shell then waits
  // for its child, and neither would end by itself in time.
  const QString tool = script("hang.sh",
                              "sleep 600 &\necho $! > child.pid\necho $$ > tool.pid\n"
                              "echo running\nwait\n");
  ToolStop stop;
  qint64 tool_pid = 0, child_pid = 0;
  QElapsedTimer clock;
  clock.start();
  const ToolRun r = RunTool(
      tool, {}, dir_.path(),
      [&](QByteArrayView) {
        tool_pid = pidIn("tool.pid");
        child_pid = pidIn("child.pid");
        stop.request();
      },
      {}, {}, &stop);
  EXPECT_EQ(r.outcome, ToolRun::Outcome::Stopped);
  // ProcessEnded takes a pid of 0 as ended, so a missing pid would let the waits below pass.
  ASSERT_GT(tool_pid, 0);
  ASSERT_GT(child_pid, 0);
  EXPECT_TRUE(WaitForProcessEnd(tool_pid));
  EXPECT_TRUE(WaitForProcessEnd(child_pid));
  // Far below the 600 seconds of the sleep, so the tool was ended and not waited for.
  EXPECT_LT(clock.elapsed(), 60000);

  // The request holds: the next tool does not start.
  EXPECT_EQ(
      RunTool(script("never.sh", "touch started\n"), {}, dir_.path(), {}, {}, {}, &stop).outcome,
      ToolRun::Outcome::Stopped);
  EXPECT_FALSE(QFile::exists(dir_.filePath("started")));
  stop.reset();
  EXPECT_EQ(RunTool(script("now.sh", "exit 0\n"), {}, dir_.path(), {}, {}, {}, &stop).outcome,
            ToolRun::Outcome::Finished);
}

// An exception of the output's receiver (memory running out while the lines are kept) ends the
// tool and reaches the caller.
TEST_F(ToolRunnerTest, ExceptionOfASinkEndsTheToolAndIsThrownOn) {
  // exec puts sleep in the shell's place, so the stored pid is that of the process still running.
  const QString tool = script("talk.sh", "echo $$ > tool.pid\necho line\nexec sleep 600\n");
  qint64 tool_pid = 0;
  const auto throwing = [&](QByteArrayView) {
    tool_pid = pidIn("tool.pid");
    throw std::bad_alloc();
  };
  EXPECT_THROW(RunTool(tool, {}, dir_.path(), throwing, {}), std::bad_alloc);
  ASSERT_GT(tool_pid, 0);
  EXPECT_TRUE(WaitForProcessEnd(tool_pid));
  // The same from the started hook.
  EXPECT_THROW(RunTool(tool, {}, dir_.path(), {}, {},
                       [&] {
                         tool_pid = pidIn("tool.pid");
                         throw std::runtime_error("hook");
                       }),
               std::runtime_error);
  EXPECT_TRUE(WaitForProcessEnd(tool_pid));
}

TEST_F(ToolRunnerTest, ToolsAreFoundInBinThenPathOrFolder) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath("prog/bin") && QDir(dir_.path()).mkpath("beside"));
  // This name exists in prog/bin and on PATH, so finding the own copy shows that bin comes first.
  const QString own = script("prog/bin/sh", "");
  const QString beside = script("beside/tool", "");
  const QString prog = dir_.filePath("prog");
  EXPECT_EQ(FindTool("sh", prog, ToolSearch::Path), own);
  EXPECT_EQ(FindTool("sh", dir_.filePath("other"), ToolSearch::Path),
            QStandardPaths::findExecutable("sh"));
  // prog/bin holds no "tool", so the search goes on to the given folder.
  EXPECT_EQ(FindTool("tool", prog, ToolSearch::Folder, dir_.filePath("beside")), beside);
  // A folder search does not look on PATH.
  EXPECT_EQ(FindTool("sh", dir_.filePath("other"), ToolSearch::Folder, dir_.filePath("beside")),
            QString());
}

}  // namespace
}  // namespace tarn::build
