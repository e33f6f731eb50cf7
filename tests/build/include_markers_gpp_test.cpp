// The marker rewrite against the real gpp on many generated include structures: after the
// rewrite, every line of every file stands where the compiler counts it (the file of the last
// marker, its number plus the lines since), whatever the includes, their nesting, indentation
// and files that end without a line end.
#include "compile_input.hpp"
#include "include_markers.hpp"
#include "real_tools.hpp"
#include "tool_runner.hpp"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarn::build {
namespace {

// File i of a generated project: the two project sources, then headers (some in sub/). A file
// includes only files after it, so the includes never loop.
QString fileName(int i) {
  if (i == 0) return "main.tc";
  if (i == 1) return "second.tc";
  return i % 3 == 0 ? QString("sub/h%1.h").arg(i) : QString("h%1.h").arg(i);
}

// gpp looks for an included file only in the folder of its includer's name as written: the
// headers in sub/ are named "sub/..." by the files above it and include nothing themselves.
bool includes(int i) {
  return !fileName(i).startsWith("sub/");
}

TEST(IncludeMarkersGpp, EveryLineStandsWhereTheCompilerCountsIt) {
  const BuildTools tools = RealTools();
  if (!HaveRealTools(tools)) GTEST_SKIP() << "gpp or avra missing";
  constexpr int kFiles = 8;
  for (quint32 seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    QRandomGenerator random(seed);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub"));
    for (int f = kFiles - 1; f >= 0; --f) {
      QByteArray text;
      const int lines = 1 + int(random.bounded(9));
      for (int l = 1; l <= lines; ++l) {
        const quint32 kind = random.bounded(10);
        if (kind < 3 && f + 1 < kFiles && includes(f)) {
          const int to = f + 1 + int(random.bounded(quint32(kFiles - f - 1)));
          const char* indent = kind == 0 ? "" : kind == 1 ? "  " : "\t";
          text += indent + ("#include \"" + fileName(to) + "\"").toUtf8();
        } else if (kind == 3) {
          // a blank line
        } else {
          text += QString("q_%1_%2;").arg(f).arg(l).toUtf8();
        }
        // A header's last line may lack its line end.
        if (l < lines || f < 2 || random.bounded(2) == 0) text += '\n';
      }
      QFile file(dir.filePath(fileName(f)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(text);
    }

    CompileInputSpec spec;
    spec.chip = 1;
    spec.sources = {dir.filePath(fileName(0)), dir.filePath(fileName(1))};
    const CompileInput input = BuildCompileInput(spec, {4096, {}}, QDateTime::currentDateTime());
    const QString inc = dir.filePath("p.inc");
    const QString tmp = dir.filePath("p.tmp");
    {
      QFile f(inc);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(input.bytes);
    }
    QByteArray errors;
    const ToolRun run = RunTool(tools.gpp, {"-o", tmp, "--includemarker", "#line@?@\"?\"", inc},
                                dir.path(), {}, [&](QByteArrayView b) { errors += b; });
    ASSERT_EQ(run.outcome, ToolRun::Outcome::Finished);
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString();
    QFile preprocessed(tmp);
    ASSERT_TRUE(preprocessed.open(QIODevice::ReadOnly));
    IncludeMarkers markers(inc, dir.path(), input.marks);
    const QByteArray rewritten = markers.rewrite(preprocessed.readAll());

    // The compiler's view: after "#line N f" or "#xline N f" the next line is line N (from 0)
    // of f, and each line after it one more.
    static const QRegularExpression kMarker(R"re(^#x?line (\d+) "([^"]+)"$)re");
    static const QRegularExpression kContent(R"re(q_(\d+)_(\d+);)re");
    QString file;
    int line = 0;
    int seen = 0;
    for (const QByteArray& raw : rewritten.split('\n')) {
      const QString text = QString::fromUtf8(raw).trimmed();
      if (const QRegularExpressionMatch m = kMarker.match(text); m.hasMatch()) {
        file = m.captured(2);
        line = m.captured(1).toInt();
        continue;
      }
      for (auto it = kContent.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch c = it.next();
        ++seen;
        const QString expected =
            QString("%1:%2")
                .arg(QDir::cleanPath(dir.filePath(fileName(c.captured(1).toInt()))))
                .arg(c.captured(2).toInt() - 1);
        EXPECT_EQ(QString("%1:%2").arg(file).arg(line).toStdString(), expected.toStdString());
      }
      ++line;
    }
    EXPECT_GT(seen, 0);
  }
}

}  // namespace
}  // namespace tarn::build
