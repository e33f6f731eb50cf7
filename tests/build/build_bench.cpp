// A project of ten files (TarnC, TarnBasic, two assembler files) built through the driver,
// against the three tools run directly with the same arguments. Target: the driver's median
// wall time is at most 1.25 times the tools' summed median (medians of 5).
#include "asm_link.hpp"
#include "bench_files.hpp"
#include "build_driver.hpp"
#include "compile_input.hpp"
#include "include_markers.hpp"
#include "real_tools.hpp"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tarn::build {
namespace {

constexpr int kRuns = 5;

// One tool as the driver starts it (the same arguments, working folder and closed standard
// input), waited for without an event loop.
double runDirect(const QString& program, const QStringList& args, const QString& folder) {
  QElapsedTimer t;
  t.start();
  QProcess p;
  p.setWorkingDirectory(folder);
  p.start(program, args);
  p.closeWriteChannel();
  p.waitForFinished(-1);
  p.readAllStandardOutput();
  p.readAllStandardError();
  EXPECT_EQ(p.exitCode(), 0) << program.toStdString();
  return double(t.nsecsElapsed()) / 1e6;
}

TEST(BuildBench, DriverAgainstToolsRunDirectly) {
  const BuildTools tools = RealTools();
  if (!HaveRealTools(tools)) GTEST_SKIP() << "gpp or avra missing";
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("prog/Interpreter") && QDir(dir.path()).mkpath("prj"));
  write(dir.filePath("prog/Interpreter/interp_kaldo.bin"), QByteArray(8192, '\x5a'));

  BuildProject project;
  project.chip = 1;
  project.language = 2;
  project.folder = dir.filePath("prj");
  project.name = "bench";
  project.program_folder = dir.filePath("prog");
  for (int i = 0; i < 4; ++i) {
    QByteArray c = "int counter" + QByteArray::number(i) + ";\n";
    for (int f = 0; f < 20; ++f)
      c += "int c" + QByteArray::number(i) + "_" + QByteArray::number(f) +
           "(int v) {\n  int k;\n  k = v * " + QByteArray::number(f + 2) +
           ";\n  if (k > 100) {\n    k = k - 100;\n  }\n  return k + counter" +
           QByteArray::number(i) + ";\n}\n";
    const QString tc = dir.filePath(QString("prj/part%1.tc").arg(i));
    write(tc, c);
    project.files << tc;
    QByteArray b;
    for (int f = 0; f < 20; ++f)
      b += "' helper " + QByteArray::number(f) + "\nSub b" + QByteArray::number(i) + "_" +
           QByteArray::number(f) + "(v As Integer) As Integer\n    Return v * " +
           QByteArray::number(f + 1) + "\nEnd Sub\n";
    const QString tbas = dir.filePath(QString("prj/part%1.tbas").arg(i));
    write(tbas, b);
    project.files << tbas;
  }
  const QString main = dir.filePath("prj/main.tc");
  write(main,
        "void blink $asm(\"USE_BLINK\") (void);\nvoid main(void) {\n  blink();\n  "
        "counter0 = c0_1(3);\n}\n");
  project.files.insert(0, main);
  const QString first_asm = dir.filePath("prj/a.asm");
  const QString second_asm = dir.filePath("prj/b.asm");
  write(first_asm, ".ifdef USE_BLINK\nblink:\n  nop\n");
  write(second_asm, "  ret\n.endif\n");
  project.files << first_asm << second_asm;
  ASSERT_EQ(project.files.size(), 11);
  project.files.removeAt(project.files.indexOf(dir.filePath("prj/part3.tbas")));  // ten files

  MessageLog log;
  std::vector<double> driver_ms, tools_ms;
  const auto through_driver = [&] {
    BuildDriver driver(log, tools);
    QElapsedTimer t;
    t.start();
    const BuildResult r = driver.run(project);
    driver_ms.push_back(double(t.nsecsElapsed()) / 1e6);
    EXPECT_TRUE(r.finished && r.box.isEmpty());
    EXPECT_EQ(log.lines().last().toStdString(), "linking of assembler instructions successful");
  };
  // The same three runs by hand, on the same inputs.
  const auto directly = [&] {
    CompileInputSpec spec;
    spec.chip = 1;
    spec.language = 2;
    spec.sources = project.files;
    const CompileInput input = BuildCompileInput(spec, {8192, {}}, QDateTime::currentDateTime());
    const QString inc = dir.filePath("prj/bench.inc");
    const QString tmp = dir.filePath("prj/bench.tmp");
    // The tools find the folder as in the build: no byte code or call list of an earlier run.
    for (const char* name : {"prj/bench.bc", "prj/bench.bca"}) QFile::remove(dir.filePath(name));
    write(inc, input.bytes);
    double sum = runDirect(tools.gpp, GppArguments(tmp, inc), project.folder);
    // The compiler reads the preprocessed source with its markers put right, as in the build.
    QFile preprocessed(tmp);
    ASSERT_TRUE(preprocessed.open(QIODevice::ReadOnly));
    IncludeMarkers markers(inc, project.folder, input.marks);
    const QByteArray rewritten = markers.rewrite(preprocessed.readAll());
    preprocessed.close();
    write(tmp, rewritten);
    sum += runDirect(tools.tarncomp, {"-lang_eng", tmp}, project.folder);
    // The assembler's input as the driver joins it: the code behind this byte code.
    qint64 code_start = 8192 + QFileInfo(dir.filePath("prj/bench.bc")).size();
    code_start += code_start & 1;
    QList<AsmFile> files;
    const QString joined = dir.filePath("prj/$bench.asm");
    write(joined, JoinAsmSources(1, code_start, "bench", project.files, files));
    sum += runDirect(tools.avra, {"-m", "$bench.map", "-l", "asm.lst", joined}, project.folder);
    tools_ms.push_back(sum);
    // Scratch files are removed as the build removes them: a tool that writes over a file
    // left behind takes longer than one that makes it afresh, and that would count against
    // whichever side runs next.
    for (const char* name : {"bench.inc", "bench.tmp", "bench.bca", "$bench.obj", "$bench.hex",
                             "$bench.eep.hex", "$bench.cof", "$bench.asm", "$bench.map"})
      QFile::remove(dir.filePath(QString("prj/") + name));
  };
  // One warm-up of each, then the runs in alternating order so that neither side always
  // finds the files and programs fresh in the caches.
  through_driver();
  directly();
  driver_ms.clear();
  tools_ms.clear();
  for (int run = 0; run < kRuns; ++run) {
    if (run % 2 == 0) {
      through_driver();
      directly();
    } else {
      directly();
      through_driver();
    }
  }
  const double d = median(driver_ms);
  const double s = median(tools_ms);
  std::printf("build bench: driver %.1f ms, tools directly %.1f ms, ratio %.3f (target <= 1.25)\n",
              d, s, d / s);
  EXPECT_LE(d, 1.25 * s);
}

}  // namespace
}  // namespace tarn::build
