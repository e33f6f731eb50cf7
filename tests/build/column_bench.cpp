// A line of 65,536 tokens made by macro expansions, with 8,192 errors on it: the build puts
// each error's column back on the line as written. That costs about what compiling the line
// costs: printed against the compiler alone on the same text expanded by hand (medians of 3).
#include "bench_files.hpp"
#include "build_driver.hpp"
#include "real_tools.hpp"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tarn::build {
namespace {

constexpr int kRuns = 3;
constexpr int kUses = 8192;  // each "BAD(1)" expands to eight tokens

QByteArray program(const QByteArray& use) {
  QByteArray line = "  a =";
  for (int i = 0; i < kUses; ++i) line += " " + use;
  return "#define BAD(x) f(x) + x $\nint a;\nint f(int x) { return x; }\nvoid main(void) {\n" +
         line + ";\n}\n";
}

TEST(ColumnBench, MessagesOnALongExpandedLine) {
  const BuildTools tools = RealTools();
  if (!HaveRealTools(tools)) GTEST_SKIP() << "gpp or avra missing";
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("prog/Interpreter") && QDir(dir.path()).mkpath("prj"));
  write(dir.filePath("prog/Interpreter/interp_kaldo.bin"), QByteArray(4096, 'x'));
  const QString source = dir.filePath("prj/long.tc");
  write(source, program("BAD(1)"));
  // The compiler alone reads the line as the preprocessor writes it.
  const QString expanded = dir.filePath("expanded.tc");
  write(expanded, program("f(1) + 1 $"));

  BuildProject project;
  project.chip = 1;
  project.language = 2;
  project.folder = dir.filePath("prj");
  project.name = "bench";
  project.program_folder = dir.filePath("prog");
  project.files << source;

  std::vector<double> build_ms, compiler_ms;
  qsizetype messages = 0;
  for (int run = 0; run < kRuns; ++run) {
    MessageLog log;
    BuildDriver driver(log, tools);
    QElapsedTimer t;
    t.start();
    const BuildResult r = driver.run(project);
    build_ms.push_back(double(t.nsecsElapsed()) / 1e6);
    EXPECT_TRUE(r.finished && !r.succeeded);
    messages = 0;
    QString last;
    for (int i = 0; i < log.size(); ++i) {
      if (!log.location(i)) continue;
      ++messages;
      last = log.lines()[i];
    }
    // Every error stands in a "BAD(1)": its column is where that starts on the line as written.
    EXPECT_TRUE(last.startsWith(source + "(5,7)")) << last.toStdString();
    std::printf("run %d: build %.0f ms\n", run, build_ms.back());

    t.restart();
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(tools.tarncomp, {"-lang_eng", expanded});
    p.closeWriteChannel();
    p.waitForFinished(-1);
    p.readAllStandardOutput();
    compiler_ms.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  EXPECT_GE(messages, kUses);
  std::printf("column bench: %lld located messages; build %.0f ms, compiler alone %.0f ms\n",
              static_cast<long long>(messages), median(build_ms), median(compiler_ms));
}

}  // namespace
}  // namespace tarn::build
