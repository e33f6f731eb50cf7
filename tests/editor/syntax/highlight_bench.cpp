// Benchmark: a 10,000-line TarnC file tokenized, and set into an editor and highlighted whole.

#include "lexer_manager.hpp"
#include "tarn_lexer.hpp"

#include <Qsci/qsciscintilla.h>

#include <QElapsedTimer>
#include <QtTest>

using namespace tarn::syntax;

namespace {

QString tenThousandLines() {
  QString text;
  text.reserve(400000);
  text += QStringLiteral("#include \"lib.tc\"\n/* A generated program\n   for the benchmark. */\n");
  // Counts the three lines written above. Each function adds 13, so the loop stops after 769
  // functions at exactly 10,000 lines; keep both numbers in step with the text.
  int line = 3;
  for (int f = 0; line < 10000; ++f) {
    text += QStringLiteral("int work%1(int a, float b)\n{\n").arg(f);
    text += QStringLiteral("  int i; // counter\n  float x = 1.5e-3 * b;\n");
    text += QStringLiteral("  for (i = 0; i < 0x10; i++) {\n    if (a <= i && b != 2.5) {\n");
    text += QStringLiteral(
        "      Msg_WriteText(\"value \\\"%d\\\"\\n\");\n      a += 15u;\n    }\n  }\n");
    text += QStringLiteral("  return a;\n}\n\n");
    line += 13;
  }
  return text;
}

}  // namespace

class HighlightBench : public QObject {
  Q_OBJECT

 private slots:
  void tenThousandLineTarnC() {
    const QString text = tenThousandLines();
    const Tokenizer tokenizer(tarnCDefinition());
    QElapsedTimer timer;
    timer.start();
    // Timed without any editor, so that the tokenizer's own share can be told from the
    // highlighting figure below.
    const size_t tokens = tokenizer.tokenize(text).size();
    const qint64 tokenize_ms = timer.elapsed();

    LexerManager manager;
    QsciScintilla ed;
    // Restarted before the lexer is created, so the second figure covers creating it, setting the
    // text and styling.
    timer.restart();
    ed.setLexer(manager.createLexerFor(QStringLiteral("bench.tc"), &ed));
    ed.setText(text);
    // Scintilla normally styles only as far as it needs to show; the end position -1 forces
    // styling to the end of the text.
    ed.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    const qint64 highlight_ms = timer.elapsed();
    qInfo(
        "10000-line TarnC file (%d lines, %zu tokens): tokenize %lld ms, set and highlight "
        "whole %lld ms",
        ed.lines(), tokens, tokenize_ms, highlight_ms);
    // The times are only reported, with no limit; this check just ensures that the whole text
    // arrived.
    QVERIFY(ed.lines() >= 10000);
  }
};

QTEST_MAIN(HighlightBench)
#include "highlight_bench.moc"
