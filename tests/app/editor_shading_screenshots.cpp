// Screenshots of the main window's editors with the caret put into a range by a mouse click: the
// shaded TarnBasic Sub, the highlighted bounds of a TarnC block, function and "#if", and a
// selection grown to a block; the separators stand above the routines.
#include "screenshot.hpp"
#include "screenshot_window.hpp"
#include "editor_control.hpp"
#include "main_form.hpp"
#include "message_box.hpp"
#include "tmdi_child.hpp"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char kConditional[] =
    "// Readings are printed only in a debug build.\n"
    "#define DEBUG 1\n"
    "\n"
    "void report(int value)\n"
    "{\n"
    "#if DEBUG\n"
    "    print(\"%d\\n\", value);\n"
    "#endif\n"
    "    if (value > 100) {\n"
    "        value = 100;\n"
    "    }\n"
    "}\n";

// Shows the text from the line `first` on, then clicks into `line` behind its first characters.
void clickIntoLine(tarn::editor::EditorControl* e, int first, int line, int index) {
  e->setFirstVisibleLine(std::max(0, first));
  const long pos = e->positionFromLineIndex(line, index);
  const int x = int(e->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, pos)) + 1;
  const int y = int(e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, pos)) +
                int(e->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0L)) / 2;
  QTest::mouseClick(e->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
}

int lineOf(tarn::editor::EditorControl* e, const QString& what) {
  return int(e->text().left(e->text().indexOf(what)).count(u'\n'));
}

}  // namespace

class EditorShadingScreenshots : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    SetMessageBoxAnswer([](const MessageBoxRequest&) { return int(mrNo); });
  }
  void cleanup() { SetMessageBoxAnswer({}); }

  void shadingAndBoundsInBothLanguages() {
    QTemporaryDir dir;
    const QString conditional = dir.filePath("report.tc");
    QFile file(conditional);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kConditional);
    file.close();
    TMainForm::StartInfo start;
    start.arguments = {TARN_EXAMPLES_DIR "/hello.tc", TARN_EXAMPLES_DIR "/hello.tbas", conditional};
    TMainForm form(start);
    QVERIFY(ShowMainWindow(form, kLangEnglish, 3));
    auto show = [&](const char* caption) {
      TMDIChild* child = form.FindEditorByCaption(QString::fromLatin1(caption));
      form.activateEditor(child);
      return child->SynMem1;
    };

    // TarnBasic: the Sub the caret stands in is shaded.
    tarn::editor::EditorControl* basic = show("hello.tbas");
    QTRY_COMPARE(form.active_child, form.FindEditorByCaption("hello.tbas"));
    clickIntoLine(basic, lineOf(basic, "Flash blink") - 1, lineOf(basic, "WaitMs(100)"), 8);
    QTest::qWait(100);
    saveScreenshot(form, "editor_sub_shading_tbas");

    // TarnC: the bounds of the switch block and of its function.
    tarn::editor::EditorControl* c = show("hello.tc");
    QTRY_COMPARE(form.active_child, form.FindEditorByCaption("hello.tc"));
    clickIntoLine(c, lineOf(c, "void control") - 2, lineOf(c, "fan_on = 1;"), 10);
    QTest::qWait(100);
    saveScreenshot(form, "editor_bounds_tc");
    // The selection grown to the switch block.
    QTest::keyClick(c, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(c->selectedText().startsWith(u'{'));
    QTest::qWait(100);
    saveScreenshot(form, "editor_grown_selection_tc");

    // TarnC: the bounds of an "#if" inside a function.
    tarn::editor::EditorControl* report = show("report.tc");
    QTRY_COMPARE(form.active_child, form.FindEditorByCaption("report.tc"));
    clickIntoLine(report, 0, lineOf(report, "print("), 6);
    QTest::qWait(100);
    saveScreenshot(form, "editor_if_bounds_tc");
    form.close();
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Tarnis Pro IDE");
  EditorShadingScreenshots test;
  return QTest::qExec(&test, argc, argv);
}

#include "editor_shading_screenshots.moc"
