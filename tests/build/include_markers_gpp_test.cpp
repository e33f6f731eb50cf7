// The prepared sources and the marker rewrite against the real gpp on many generated projects:
// after the rewrite, every line of every file stands where the compiler counts it (the file of
// the last marker, its number plus the lines since) and every token in its own column,
// whatever the includes (at any depth, beside the includer or from the project folder,
// guarded headers that include each other), their indentation, comments that span lines on
// directive lines or move the columns after them, and files that end without a line end.
#include "compile_input.hpp"
#include "gpp_sources.hpp"
#include "include_markers.hpp"
#include "real_tools.hpp"
#include "tool_runner.hpp"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarn::build {
namespace {

constexpr int kFiles = 9;

// File i of a generated project: the two project sources, then headers, some in sub/ and
// sub/deep/.
QString fileName(int i) {
  if (i == 0) return "main.tc";
  if (i == 1) return "src/second.tc";
  switch (i % 3) {
    case 0: return QString("sub/h%1.h").arg(i);
    case 1: return QString("sub/deep/h%1.h").arg(i);
    default: return QString("h%1.h").arg(i);
  }
}

// How file `from` names file `to`: beside it when `to` lies in its folder or below, else from
// the project folder (no header of that name lies beside it).
QString includeName(int from, int to) {
  const QString folder = QFileInfo(fileName(from)).path();
  const QString target = fileName(to);
  if (folder == ".") return target;
  if (target.startsWith(folder + "/")) return target.mid(folder.size() + 1);
  return target;
}

struct Generated {
  QByteArray text;
  // Each token "q_<file>_<line>" with its 0-based column.
  QHash<QString, int> columns;
};

// A file of random lines. Headers are guarded, so they may include any header, themselves and
// their includers too.
Generated generate(int f, QRandomGenerator& random) {
  Generated g;
  QList<QByteArray> lines;
  const bool header = f >= 2;
  if (header) lines << "#ifndef G_" + QByteArray::number(f) << "#define G_" + QByteArray::number(f);
  const auto token = [&](const QByteArray& before) {
    const QString name = QString("q_%1_%2").arg(f).arg(lines.size() + 1);
    g.columns.insert(name, int(before.size()));
    lines << before + name.toUtf8() + ";";
  };
  const int count = 1 + int(random.bounded(9));
  for (int l = 0; l < count; ++l) {
    const quint32 kind = random.bounded(12);
    const QByteArray indent = QByteArrayList{"", "  ", "\t"}[int(random.bounded(3))];
    if (kind < 3) {
      const int to = 2 + int(random.bounded(quint32(kFiles - 2)));
      const QByteArray include = indent + "#include \"" + includeName(f, to).toUtf8() + "\"";
      if (kind == 0) {
        // A comment that spans lines on the directive line.
        lines << include + " /* a comment"
              << "   on two lines */";
      } else {
        lines << include;
      }
    } else if (kind == 3) {
      lines << "";
    } else if (kind == 4) {
      lines << indent + "#define D_" + QByteArray::number(f) + "_" +
                   QByteArray::number(lines.size()) + " 1 /* spans"
            << " lines */";
    } else if (kind == 5) {
      lines << "#ifdef G_0 /* never defined"
            << " */"
            << "nothing here;"
            << "#endif // end";
    } else if (kind == 6) {
      token(indent + "/* a\tcomment */ ");
    } else if (kind == 7) {
      // A comment in code that spans lines: the token follows on its second line.
      lines << indent + "/* starts here";
      token(" and ends */ ");
    } else if (kind == 8) {
      lines << "s = \"/* no comment */\"; // a comment";
      token("c = '\"'; ");
    } else {
      token(indent);
    }
  }
  if (header) lines << "#endif";
  for (qsizetype i = 0; i < lines.size(); ++i) {
    g.text += lines[i];
    // A header's last line may lack its line end.
    if (i + 1 < lines.size() || !header || random.bounded(2) == 0) g.text += '\n';
  }
  return g;
}

TEST(IncludeMarkersGpp, EveryLineAndColumnStandsWhereTheCompilerCountsIt) {
  const BuildTools tools = RealTools();
  if (!HaveRealTools(tools)) GTEST_SKIP() << "gpp or avra missing";
  for (quint32 seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    QRandomGenerator random(seed);
    QTemporaryDir dir;
    QTemporaryDir scratch;
    ASSERT_TRUE(dir.isValid() && scratch.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub/deep") && QDir(dir.path()).mkpath("src"));
    QHash<QString, int> columns;
    for (int f = 0; f < kFiles; ++f) {
      const Generated g = generate(f, random);
      columns.insert(g.columns);
      QFile file(dir.filePath(fileName(f)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(g.text);
    }

    GppSources sources(dir.path(), scratch.path());
    CompileInputSpec spec;
    spec.chip = 1;
    spec.sources = {dir.filePath(fileName(0)), dir.filePath(fileName(1))};
    spec.gpp_sources = &sources;
    const CompileInput input = BuildCompileInput(spec, {4096, {}}, QDateTime::currentDateTime());
    ASSERT_TRUE(sources.failedWrite().isEmpty());
    const QString inc = dir.filePath("p.inc");
    const QString tmp = dir.filePath("p.tmp");
    {
      QFile f(inc);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(input.bytes);
    }
    QByteArray errors;
    const ToolRun run = RunTool(tools.gpp, GppArguments(tmp, inc), dir.path(), {},
                                [&](QByteArrayView b) { errors += b; });
    ASSERT_EQ(run.outcome, ToolRun::Outcome::Finished);
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString();
    QFile preprocessed(tmp);
    ASSERT_TRUE(preprocessed.open(QIODevice::ReadOnly));
    IncludeMarkers markers(inc, dir.path(), input.marks, sources.includes());
    const QByteArray rewritten = markers.rewrite(preprocessed.readAll());

    // The compiler's view: after "#line N f" or "#xline N f" the next line is line N (from 0)
    // of f, and each line after it one more.
    static const QRegularExpression kMarker(R"re(^#x?line (\d+) "([^"]+)"$)re");
    static const QRegularExpression kContent(R"re(q_(\d+)_(\d+);)re");
    QString file;
    int line = 0;
    int seen = 0;
    for (const QByteArray& raw : rewritten.split('\n')) {
      const QString text = QString::fromUtf8(raw);
      if (const QRegularExpressionMatch m = kMarker.match(text.trimmed()); m.hasMatch()) {
        file = m.captured(2);
        line = m.captured(1).toInt();
        continue;
      }
      for (auto it = kContent.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch c = it.next();
        ++seen;
        const QString expected =
            QString("%1:%2:%3")
                .arg(QDir::cleanPath(dir.filePath(fileName(c.captured(1).toInt()))))
                .arg(c.captured(2).toInt() - 1)
                .arg(columns.value(c.captured(0).chopped(1), -1));
        EXPECT_EQ(QString("%1:%2:%3").arg(file).arg(line).arg(c.capturedStart()).toStdString(),
                  expected.toStdString());
      }
      ++line;
    }
    EXPECT_GT(seen, 0);
  }
}

}  // namespace
}  // namespace tarn::build
