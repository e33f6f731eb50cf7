// Benchmark: a 10,000-line TarnC file opened in an editor window and shown highlighted. Prints
// the best time of three warm runs against the 200 ms target, and the time to highlight every
// line at once.

#include "editor_control.hpp"
#include "tmdi_child.hpp"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace tarn::editor;

namespace {

constexpr int kLines = 10000;
constexpr qint64 kTargetMs = 200;

QByteArray tarnCProgram(int lines) {
  QByteArray text;
  int n = 0;
  for (int f = 0; n < lines; ++f) {
    text += "/* function " + QByteArray::number(f) + " */\n";
    text += "int work" + QByteArray::number(f) + "(int a, float b)\n{\n";
    text += "  int i;\n  // count up to the limit\n";
    text += "  for (i = 0; i < 0x1F; i++) {\n";
    text += "    if (a <= 15u) a = a + 1.5e-3 * b; else Msg_WriteText(\"done \\\"x\\\"\");\n";
    text += "  }\n  return a;\n}\n\n";
    n += 11;
  }
  return text;
}

}  // namespace

class EditorOpenBench : public QObject {
  Q_OBJECT

 private slots:
  void openAndHighlight() {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.tc");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(tarnCProgram(kLines));
    f.close();

    // Opened and shown: the window draws its first page, which the lexer highlights. The best
    // of three warm runs counts against the target.
    qint64 best = -1;
    int lines = 0;
    for (int run = 0; run < 4; ++run) {
      QElapsedTimer timer;
      timer.start();
      TMDIChild child;
      child.resize(1000, 700);
      QVERIFY(child.OpenDoc(path));
      child.show();
      const QPixmap shown = child.grab();  // paints, and so highlights, the visible lines
      const qint64 ms = timer.elapsed();
      QVERIFY(!shown.isNull());
      lines = child.SynMem1->lines();
      if (run > 0) best = best < 0 ? ms : std::min(best, ms);  // the first run warms up
    }
    QVERIFY(lines >= kLines);
    qInfo("editor: %d-line TarnC file opened and shown highlighted in %lld ms (target < %lld ms)",
          lines, best, kTargetMs);

    // For comparison: highlighting every line at once, as scrolling through the file would.
    TMDIChild child;
    QVERIFY(child.OpenDoc(path));
    QElapsedTimer whole;
    whole.start();
    child.SynMem1->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    qInfo("editor: all %d lines highlighted in %lld ms", child.SynMem1->lines(), whole.elapsed());
    QVERIFY2(best < kTargetMs, "opening and showing took longer than the target");
  }
};

QTEST_MAIN(EditorOpenBench)
#include "editor_open_bench.moc"
