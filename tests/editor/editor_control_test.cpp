// The editor control's own keys, pressed as a user presses them: Tab and Shift+Tab on a
// selection shift its lines as one undo step, and every undo and redo key, the control's own
// menu entries and the slots give the exact texts back while noticing a step of many changes
// once.
#include "editor_control.hpp"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using tarn::editor::EditorControl;
using Sci = QsciScintillaBase;

namespace {

// The redo keys and entries tried after one undo.
enum class Way { CtrlY, CtrlShiftZ, MenuEntry, Slot };

void undoBy(EditorControl& e, Way way) {
  switch (way) {
    case Way::CtrlY:
    case Way::CtrlShiftZ: QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier); break;
    case Way::MenuEntry: {
      std::unique_ptr<QMenu> menu(e.createStandardContextMenu());
      for (QAction* a : menu->actions())
        if (a->text().contains(QStringLiteral("Undo"))) a->trigger();
      break;
    }
    case Way::Slot: static_cast<QsciScintilla&>(e).undo(); break;
  }
}

void redoBy(EditorControl& e, Way way) {
  switch (way) {
    case Way::CtrlY: QTest::keyClick(&e, Qt::Key_Y, Qt::ControlModifier); break;
    case Way::CtrlShiftZ:
      QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
      break;
    case Way::MenuEntry: {
      std::unique_ptr<QMenu> menu(e.createStandardContextMenu());
      for (QAction* a : menu->actions())
        if (a->text().contains(QStringLiteral("Redo"))) a->trigger();
      break;
    }
    case Way::Slot: static_cast<QsciScintilla&>(e).redo(); break;
  }
}

}  // namespace

Q_DECLARE_METATYPE(Way)

class EditorControlTest : public QObject {
  Q_OBJECT

 private slots:
  void tabAndShiftTabShiftTheSelectedLines() {
    EditorControl e;
    e.setUtf8(true);
    e.setTabWidth(4);
    const QString original = QStringLiteral("a = 1;\n\tb = ä;\nc = 3;\nd = 4;\n");
    e.setText(original);
    e.show();
    e.setSelection(0, 2, 2, 0);  // ends at the start of the third line: two lines
    QTest::keyClick(&e, Qt::Key_Tab);
    const QString indented = QStringLiteral("\ta = 1;\n\t\tb = ä;\nc = 3;\nd = 4;\n");
    QCOMPARE(e.text(), indented);
    QCOMPARE(e.selectedText(), QStringLiteral("\ta = 1;\n\t\tb = ä;"));
    QTest::keyClick(&e, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(&e, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(e.text(), QStringLiteral("a = 1;\nb = ä;\nc = 3;\nd = 4;\n"));
    // Each shift is one undo step.
    QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(e.text(), indented);
    QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(e.text(), original);
    QVERIFY(!e.isUndoAvailable());
    QTest::keyClick(&e, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(e.text(), indented);
    // Blanks where the control indents with blanks.
    e.setText(QStringLiteral("x\n y\n"));
    e.setIndentationsUseTabs(false);
    e.setIndentationWidth(2);
    e.selectAll();
    QTest::keyClick(&e, Qt::Key_Tab);
    QCOMPARE(e.text(), QStringLiteral("  x\n   y\n"));
  }

  void undoAndRedoGiveTheTextsBackNoticedOnce_data() {
    QTest::addColumn<Way>("way");
    QTest::newRow("Ctrl+Y") << Way::CtrlY;
    QTest::newRow("Ctrl+Shift+Z") << Way::CtrlShiftZ;
    QTest::newRow("menu entries") << Way::MenuEntry;
    QTest::newRow("slots") << Way::Slot;
  }

  // One undo step of many separate changes, as a run of replacements asked one by one leaves.
  void undoAndRedoGiveTheTextsBackNoticedOnce() {
    QFETCH(Way, way);
    EditorControl e;
    e.setUtf8(true);
    const QString original = QStringLiteral("äb\n").repeated(200);
    e.setText(original);
    e.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    e.show();
    e.beginUndoAction();
    for (int line = 0; line < 200; ++line) {
      e.setSelection(line, 1, line, 2);
      e.replaceSelectedText(QStringLiteral("→x"));
    }
    e.endUndoAction();
    const QString changed = QStringLiteral("ä→x\n").repeated(200);
    QCOMPARE(e.text(), changed);
    QSignalSpy notices(&e, &Sci::SCN_MODIFIED);
    undoBy(e, way);
    QCOMPARE(e.text(), original);
    QCOMPARE(notices.size(), 1);
    redoBy(e, way);
    QCOMPARE(e.text(), changed);
    QCOMPARE(notices.size(), 2);
    QVERIFY(!e.isRedoAvailable());
  }
};

QTEST_MAIN(EditorControlTest)
#include "editor_control_test.moc"
