// The marks around the caret in a real editor window, moved by key and mouse clicks: the shaded
// TarnBasic Sub, the highlighted TarnC bounds, the separators above routines, the selection
// grown to a range, and the formats "Sub background", "Line separator" and "Marked block" as
// the editor draws them.

#include "editor_control.hpp"
#include "range_shading.hpp"
#include "tarn_lexer.hpp"
#include "tmdi_child.hpp"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tarn::editor;
using tarn::syntax::RangeShading;
using tarn::syntax::TarnLexer;

namespace {

const char kBasic[] =
    "Dim a As Integer\n"  // 0
    "\n"                  // 1
    "Sub main()\n"        // 2
    "  a = 1\n"           // 3
    "End Sub\n"           // 4
    "\n"                  // 5
    "Sub two()\n"         // 6
    "  a = 2\n"           // 7
    "End Sub\n";          // 8

const char kTarnC[] =
    "#if DEBUG\n"        // 0
    "int x;\n"           // 1
    "#endif\n"           // 2
    "void main(void)\n"  // 3
    "{\n"                // 4
    "  if (x) {\n"       // 5
    "    x = 0;\n"       // 6
    "  }\n"              // 7
    "}\n";               // 8

// The editor window with a stub main window that can mark a line as an error.
class MarkingHost : public EditorHost {
 public:
  int mark_line = -1;
  TMDIChild* mark_child = nullptr;
  int markLine() const override { return mark_line; }
  int markKind() const override { return mark_child ? 1 : 0; }
  TMDIChild* markChild() const override { return mark_child; }
};

int lineTop(EditorControl* e, int line) {
  const long start = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
  return int(e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, start));
}

int lineHeight(EditorControl* e) {
  return int(e->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0L));
}

QPoint pointOf(EditorControl* e, int line, int index) {
  const long pos = e->positionFromLineIndex(line, index);
  return {int(e->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, pos)) + 1,
          lineTop(e, line) + lineHeight(e) / 2};
}

void clickAt(EditorControl* e, int line, int index) {
  QTest::mouseClick(e->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(e, line, index));
}

QList<int> shadedLines(EditorControl* e) {
  QList<int> lines;
  for (int line = 0; line < e->lines(); ++line)
    if (e->markersAtLine(line) & (1u << RangeShading::kShadeMarker)) lines << line;
  return lines;
}

QList<int> separatorLines(EditorControl* e) {
  QList<int> lines;
  for (int line = 0; line < e->lines(); ++line)
    if (e->markersAtLine(line) & (1u << RangeShading::kSeparatorMarker)) lines << line;
  return lines;
}

// The texts that carry the bounds' paper, as "line:text".
QStringList boundTexts(EditorControl* e) {
  QStringList out;
  const long length = e->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  long pos = 0;
  while (pos < length) {
    const long end = e->SendScintilla(QsciScintillaBase::SCI_INDICATOREND,
                                      RangeShading::kBoundPaperIndicator, pos);
    if (e->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                         RangeShading::kBoundPaperIndicator, pos)) {
      const QByteArray bytes = e->bytes(int(pos), int(end));
      out << QStringLiteral("%1:%2")
                 .arg(e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, pos))
                 .arg(QString::fromUtf8(bytes.left(int(end - pos))));
    }
    if (end <= pos) break;
    pos = end;
  }
  return out;
}

// The paper of text without a format of its own.
QColor paper(EditorControl* e) {
  return e->lexer() ? e->lexer()->paper(tarn::syntax::kFmtDefault) : e->paper();
}

QColor pixel(EditorControl* e, QPoint at) {
  return e->viewport()->grab().toImage().pixelColor(at);
}

// A point in the line's empty part, right of its text.
QPoint rightOf(EditorControl* e, int line) {
  return {e->viewport()->width() - 20, lineTop(e, line) + lineHeight(e) / 2};
}

}  // namespace

class RangeShadingTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  MarkingHost host_;

  std::unique_ptr<TMDIChild> open(const char* name, const char* text) {
    const QString path = dir_.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return nullptr;
    file.write(text);
    file.close();
    auto child = std::make_unique<TMDIChild>(&host_);
    child->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!child->OpenDoc(path)) return nullptr;
    child->resize(700, 400);
    child->show();
    if (!QTest::qWaitForWindowExposed(child.get())) return nullptr;
    // A steady caret, so that pictures show the text only.
    child->SynMem1->SendScintilla(QsciScintillaBase::SCI_SETCARETPERIOD, 0L);
    return child;
  }

  static TarnLexer* lexerOf(TMDIChild* child) {
    return qobject_cast<TarnLexer*>(child->SynMem1->lexer());
  }

 private slots:
  void init() {
    host_.mark_line = -1;
    host_.mark_child = nullptr;
  }

  void subIsShadedWhileTheCaretIsInside() {
    std::unique_ptr<TMDIChild> child = open("shade.tbas", kBasic);
    QVERIFY(child);
    EditorControl* e = child->SynMem1;
    QTRY_COMPARE(shadedLines(e), QList<int>());
    for (int i = 0; i < 3; ++i) QTest::keyClick(e, Qt::Key_Down);
    QTRY_COMPARE(shadedLines(e), (QList<int>{2, 3, 4}));
    const QColor shade = lexerOf(child.get())->format(tarn::syntax::kFmtSubBackground).background;
    QCOMPARE(shade, QColor(234, 255, 238));
    QTRY_COMPARE(pixel(e, rightOf(e, 3)), shade);
    QCOMPARE(pixel(e, rightOf(e, 0)), paper(e));
    // Into the second Sub by keys, out of both by the mouse, back into the first by the mouse.
    for (int i = 0; i < 4; ++i) QTest::keyClick(e, Qt::Key_Down);
    QTRY_COMPARE(shadedLines(e), (QList<int>{6, 7, 8}));
    clickAt(e, 5, 0);
    QTRY_COMPARE(shadedLines(e), QList<int>());
    QCOMPARE(pixel(e, rightOf(e, 3)), paper(e));
    clickAt(e, 4, 3);
    QTRY_COMPARE(shadedLines(e), (QList<int>{2, 3, 4}));
    // Typing keeps the shading on the Sub, which grows with the new line.
    QTest::keyClick(e, Qt::Key_Home);
    QTest::keyClicks(e, "  a = 3");
    QTest::keyClick(e, Qt::Key_Return);
    QTRY_COMPARE(shadedLines(e), (QList<int>{2, 3, 4, 5}));
    // The TarnBasic lexer has no bounds to highlight.
    QCOMPARE(boundTexts(e), QStringList());
  }

  void tarnCBoundsFollowTheCaret() {
    std::unique_ptr<TMDIChild> child = open("bounds.tc", kTarnC);
    QVERIFY(child);
    EditorControl* e = child->SynMem1;
    // The caret starts on "#if": the conditional's bounds.
    QTRY_COMPARE(boundTexts(e), (QStringList{"0:#if DEBUG", "2:#endif"}));
    clickAt(e, 6, 6);
    QTRY_COMPARE(boundTexts(e), (QStringList{"3:main", "5:{", "7:}", "8:}"}));
    QTest::keyClick(e, Qt::Key_Up);
    QTest::keyClick(e, Qt::Key_Up);
    QTRY_COMPARE(boundTexts(e), (QStringList{"3:main", "4:{", "8:}"}));
    QTest::keyClick(e, Qt::Key_Up);
    QTest::keyClick(e, Qt::Key_End);
    QTRY_COMPARE(boundTexts(e), (QStringList{"3:main", "8:}"}));
    clickAt(e, 1, 2);
    QTRY_COMPARE(boundTexts(e), (QStringList{"0:#if DEBUG", "2:#endif"}));
    QCOMPARE(shadedLines(e), QList<int>());
    // Drawn on the format's paper, in its text colour.
    clickAt(e, 6, 6);
    QTRY_COMPARE(boundTexts(e).size(), 4);
    const tarn::syntax::LexerFormat& format =
        lexerOf(child.get())->format(tarn::syntax::kFmtSubBackground);
    QVERIFY(format.background.isValid() && format.background != paper(e));
    const QPoint brace = pointOf(e, 5, 9);
    const QPoint brace_corner(brace.x(), lineTop(e, 5) + 1);
    QTRY_COMPARE(pixel(e, brace_corner), format.background);
    clickAt(e, 1, 2);
    QTRY_COMPARE(pixel(e, brace_corner), paper(e));
  }

  void selectionGrowsToTheRangesAroundIt() {
    std::unique_ptr<TMDIChild> child = open("grow.tc", kTarnC);
    QVERIFY(child);
    EditorControl* e = child->SynMem1;
    clickAt(e, 6, 6);
    const auto grow = [e] {
      QTest::keyClick(e, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
      return e->selectedText();
    };
    QCOMPARE(grow(), QStringLiteral("{\n    x = 0;\n  }"));
    QCOMPARE(grow(), QStringLiteral("{\n  if (x) {\n    x = 0;\n  }\n}"));
    QCOMPARE(grow(), QStringLiteral("main(void)\n{\n  if (x) {\n    x = 0;\n  }\n}"));
    QCOMPARE(grow(), QStringLiteral("main(void)\n{\n  if (x) {\n    x = 0;\n  }\n}"));
    // The shading stays with the innermost block while its text is selected.
    clickAt(e, 6, 6);
    grow();
    QTRY_COMPARE(boundTexts(e), (QStringList{"3:main", "5:{", "7:}", "8:}"}));

    std::unique_ptr<TMDIChild> basic = open("grow.tbas", kBasic);
    QVERIFY(basic);
    clickAt(basic->SynMem1, 7, 4);
    QTest::keyClick(basic->SynMem1, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(basic->SynMem1->selectedText(), QStringLiteral("Sub two()\n  a = 2\nEnd Sub"));
  }

  void separatorsStandAboveRoutines() {
    std::unique_ptr<TMDIChild> basic = open("sep.tbas", kBasic);
    QVERIFY(basic);
    EditorControl* e = basic->SynMem1;
    QTRY_COMPARE(separatorLines(e), (QList<int>{1, 5}));
    // A red line along the bottom of the line above each Sub.
    const QPoint under(e->viewport()->width() - 20, lineTop(e, 2) - 1);
    QTRY_COMPARE(pixel(e, under), QColor(255, 0, 0));
    QCOMPARE(pixel(e, QPoint(under.x(), lineTop(e, 3) - 1)), paper(e));
    // A new routine typed at the end gets its separator.
    e->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClicks(e, "Sub three()");
    QTRY_COMPARE(separatorLines(e), (QList<int>{1, 5, 8}));

    std::unique_ptr<TMDIChild> c = open("sep.tc", kTarnC);
    QVERIFY(c);
    QTRY_COMPARE(separatorLines(c->SynMem1), (QList<int>{2}));
  }

  // The formats as the options dialog hands them to the open editors' lexers.
  void changedFormatsTakeEffect() {
    std::unique_ptr<TMDIChild> child = open("formats.tbas", kBasic);
    QVERIFY(child);
    EditorControl* e = child->SynMem1;
    TarnLexer* lexer = lexerOf(child.get());
    tarn::syntax::LexerFormats formats = lexer->formats();
    formats[tarn::syntax::kFmtSubBackground].background = QColor(200, 220, 255);
    formats[tarn::syntax::kFmtLineSeparator].background = QColor(0, 160, 0);
    formats[tarn::syntax::kFmtMarkedBlock].background = QColor(255, 160, 0);
    formats[tarn::syntax::kFmtMarkedBlock].color = QColor(0, 0, 128);
    lexer->setFormats(formats);
    child->ApplyEditorSettings();
    clickAt(e, 3, 0);
    QTRY_COMPARE(pixel(e, rightOf(e, 3)), QColor(200, 220, 255));
    QCOMPARE(pixel(e, QPoint(e->viewport()->width() - 20, lineTop(e, 2) - 1)), QColor(0, 160, 0));
    // A selection made with the keyboard: the blanks in it show the selection's paper.
    for (int i = 0; i < 4; ++i) QTest::keyClick(e, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(e->selectedText(), QStringLiteral("  a "));
    const QPoint blank(pointOf(e, 3, 0).x() + 2, lineTop(e, 3) + 1);
    QTRY_COMPARE(pixel(e, blank), QColor(255, 160, 0));
  }

  void anErrorLineKeepsItsColourInTheShadedSub() {
    std::unique_ptr<TMDIChild> child = open("error.tbas", kBasic);
    QVERIFY(child);
    EditorControl* e = child->SynMem1;
    clickAt(e, 3, 2);
    QTRY_COMPARE(shadedLines(e), (QList<int>{2, 3, 4}));
    const QColor error_colour(0x00, 0x80, 0x80);
    host_.mark_child = child.get();
    host_.mark_line = 4;
    child->RepaintEditor();
    QTRY_COMPARE(pixel(e, rightOf(e, 4)), error_colour);
    QCOMPARE(pixel(e, rightOf(e, 3)), QColor(234, 255, 238));
    // The shading comes back when the mark goes.
    host_.mark_child = nullptr;
    child->RepaintEditor();
    QTRY_COMPARE(pixel(e, rightOf(e, 4)), QColor(234, 255, 238));
  }

  // A long text finds its ranges again only when typing pauses; the shading then follows.
  void aLongTextIsShadedOnceTypingPauses() {
    QByteArray text;
    for (int i = 0; i < 3000; ++i)
      text += "Sub s" + QByteArray::number(i) + "()\n  a = 1\nEnd Sub\n";
    std::unique_ptr<TMDIChild> child = open("long.tbas", text.constData());
    QVERIFY(child);
    EditorControl* e = child->SynMem1;
    clickAt(e, 4, 2);
    QTRY_COMPARE(shadedLines(e), (QList<int>{3, 4, 5}));
    QTest::keyClick(e, Qt::Key_End);
    QTest::keyClick(e, Qt::Key_Return);
    QTest::keyClicks(e, "  b = 2");
    QTRY_COMPARE(shadedLines(e), (QList<int>{3, 4, 5, 6}));
    QTest::keyClick(e, Qt::Key_Down);
    QTest::keyClick(e, Qt::Key_Down);
    QTRY_COMPARE(shadedLines(e), (QList<int>{7, 8, 9}));
  }

  void plainTextAndALexerTakenAwayLeaveNoMarks() {
    std::unique_ptr<TMDIChild> child = open("gone.tbas", kBasic);
    QVERIFY(child);
    EditorControl* e = child->SynMem1;
    clickAt(e, 3, 2);
    QTRY_COMPARE(shadedLines(e), (QList<int>{2, 3, 4}));
    // Saved under another name, the text is plain: no marks stay behind.
    child->ApplyLexerFor(dir_.filePath("gone.txt"));
    QCOMPARE(shadedLines(e), QList<int>());
    QCOMPARE(separatorLines(e), QList<int>());
    clickAt(e, 7, 2);
    QTest::qWait(50);
    QCOMPARE(shadedLines(e), QList<int>());
  }
};

QTEST_MAIN(RangeShadingTest)
#include "range_shading_test.moc"
