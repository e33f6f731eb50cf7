// Benchmark: Select All, Tab and Shift+Tab pressed in a shown editor window on a 20,000-line
// TarnC file, each shift undone with Ctrl+Z and redone with Ctrl+Y. Target: each under one
// second. Prints the clock time of each; fails when one takes a second or more or leaves a wrong
// text.

#include "editor_control.hpp"
#include "tmdi_child.hpp"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace tarn::editor;

namespace {

constexpr int kLines = 20000;

QString tarnCLines(int lines, const QString& indent) {
  QString text;
  for (int l = 0; l < lines; ++l)
    text += indent + QStringLiteral("x_%1 = Msg_WriteText(\"größe\"); // line\n").arg(l);
  return text;
}

qint64 timed(const std::function<void()>& step) {
  QElapsedTimer timer;
  timer.start();
  step();
  return timer.elapsed();
}

}  // namespace

class EditorIndentBench : public QObject {
  Q_OBJECT

 private slots:
  void shiftTwentyThousandLines_data() {
    QTest::addColumn<bool>("forward");
    QTest::newRow("Tab") << true;
    QTest::newRow("Shift+Tab") << false;
  }

  void shiftTwentyThousandLines() {
    QFETCH(bool, forward);
    const QString original = tarnCLines(kLines, forward ? QString() : QStringLiteral("\t"));
    const QString shifted = tarnCLines(kLines, forward ? QStringLiteral("\t") : QString());
    QTemporaryDir dir;
    const QString path = dir.filePath("big.tc");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // With its byte-order mark, so that it is read as UTF-8 whatever the reader guesses.
    f.write("\xEF\xBB\xBF" + original.toUtf8());
    f.close();
    TMDIChild child;
    child.resize(1000, 700);
    QVERIFY(child.OpenDoc(path));
    child.show();
    QVERIFY(QTest::qWaitForWindowExposed(&child, kWaitMs));
    EditorControl* e = child.SynMem1;
    e->setFocus();

    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    const qint64 shift_ms = timed([&] {
      if (forward)
        QTest::keyClick(e, Qt::Key_Tab);
      else
        QTest::keyClick(e, Qt::Key_Backtab, Qt::ShiftModifier);
    });
    QVERIFY(e->text() == shifted);
    const qint64 undo_ms = timed([&] { QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier); });
    QVERIFY(e->text() == original);
    const qint64 redo_ms = timed([&] { QTest::keyClick(e, Qt::Key_Y, Qt::ControlModifier); });
    QVERIFY(e->text() == shifted);
    std::printf(
        "%s on %d lines: %lld ms, undone with Ctrl+Z: %lld ms, redone with Ctrl+Y: %lld ms\n",
        forward ? "Select All + Tab" : "Select All + Shift+Tab", e->lines() - 1,
        static_cast<long long>(shift_ms), static_cast<long long>(undo_ms),
        static_cast<long long>(redo_ms));
    std::fflush(stdout);
    QVERIFY2(shift_ms < 1000 && undo_ms < 1000 && redo_ms < 1000, "a step took a second or more");
  }
};

QTEST_MAIN(EditorIndentBench)
#include "editor_indent_bench.moc"
