// The editor window's saved settings: what a settings file gives the editor control, what the
// window writes back on request, and what a damaged value does.

#include "editor_control.hpp"
#include "editor_settings.hpp"
#include "tmdi_child.hpp"

#include "trs_storage.hpp"

#include <QtTest>

using namespace tarn::editor;

namespace {

const QString kSection = QStringLiteral("\\MDIChild.rsPropSaver1\\");

class StorageHost : public EditorHost {
 public:
  TrsStorage storage;
  TrsStorage* settingsStorage() override { return &storage; }
};

}  // namespace

class EditorSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void storedValuesReachTheControl() {
    StorageHost host;
    TrsStorage& s = host.storage;
    s.WriteString(kSection + "SynMem1.ReplaceMode", "True");
    s.WriteString(kSection + "SynMem1.WordWrap", "True");
    s.WriteString(kSection + "SynMem1.LineNumbers.Visible", "True");
    s.WriteInteger(kSection + "SynMem1.Gutter.Width", 20);
    s.WriteString(kSection + "SynMem1.RightMargin", "72");  // an integer stored as text
    s.WriteString(kSection + "SynMem1.RightMarginColor", "clRed");
    s.WriteString(kSection + "SynMem1.TabList.AsString", "8");
    s.WriteInteger(kSection + "SynMem1.BlockIndent", 2);
    s.WriteString(kSection + "SynMem1.Options", "[soAutoIndentMode]");
    s.WriteString(kSection + "SynMem1.Font.Style", "[fsBold]");
    s.WriteInteger(kSection + "SynMem1.Font.Size", 14);

    TMDIChild child(&host);
    QVERIFY(child.OpenDoc("notes.txt"));  // plain text: the control's own font draws it
    EditorControl* e = child.SynMem1;
    QVERIFY(e->overwriteMode());
    QCOMPARE(e->wrapMode(), QsciScintilla::WrapWord);
    QVERIFY(e->marginLineNumbers(0));
    QVERIFY(e->marginWidth(0) > 0);
    QCOMPARE(e->marginWidth(1), 20);
    QCOMPARE(e->edgeColumn(), 72);
    QCOMPARE(e->edgeColor(), QColor(255, 0, 0));
    QCOMPARE(e->tabWidth(), 8);
    QCOMPARE(e->indentationWidth(), 2);
    QVERIFY(e->autoIndent());
    QVERIFY(!e->backspaceUnindents());
    QCOMPARE(child.editorSettings().font.pointSize(), 14);
    QVERIFY(child.editorSettings().font.bold());

    // A window of a language keeps the settings that are not the text's formats.
    TMDIChild source(&host);
    QVERIFY(source.OpenDoc("main.tc"));
    QCOMPARE(source.SynMem1->tabWidth(), 8);
    QCOMPARE(source.SynMem1->edgeColumn(), 72);
  }

  void damagedValuesCountAsMissing() {
    StorageHost host;
    host.storage.WriteString(kSection + "SynMem1.Gutter.Width", "wide");
    host.storage.WriteInteger(kSection + "SynMem1.BlockIndent", -3);
    host.storage.WriteString(kSection + "SynMem1.Color", "not a colour");
    TMDIChild child(&host);
    QVERIFY(child.OpenDoc("a.tbas"));
    QCOMPARE(child.SynMem1->marginWidth(1), 34);
    QCOMPARE(child.SynMem1->indentationWidth(), 4);
    QCOMPARE(child.editorSettings().color, QColor(Qt::white));
  }

  void savedOnRequestOnly() {
    StorageHost host;
    host.storage.WriteString(kSection + "SynMem1.TabList.AsString", "8");
    {
      TMDIChild child(&host);
      QVERIFY(child.OpenDoc("a.tc"));
      child.SynMem1->setOverwriteMode(true);
    }
    // Closing saves nothing.
    QVERIFY(!host.storage.KeyExist(kSection + "SynMem1.ReplaceMode"));

    TMDIChild child(&host);
    QVERIFY(child.OpenDoc("a.tc"));
    child.SynMem1->setOverwriteMode(true);
    child.editorSettings().tab_list.clear();  // equal to its empty default: not stored
    child.SaveEditorSettings();
    TrsStorage& s = host.storage;
    QCOMPARE(s.ReadString(kSection + "SynMem1.ReplaceMode", ""), QString("True"));
    QCOMPARE(s.ReadString(kSection + "SynMem1.Gutter.Visible", ""), QString("True"));
    QCOMPARE(s.ReadInteger(kSection + "SynMem1.Gutter.Width", 0), 34);
    QCOMPARE(s.ReadString(kSection + "SynMem1.Options", ""),
             QString("[soOverwriteBlocks,soEnableBlockSel,soHideSelection,soHideDynamic,"
                     "soAutoIndentMode,soBackUnindent,soDragText,soUndoAfterSave,"
                     "soScrollLastLine]"));
    QVERIFY(!s.KeyExist(kSection + "SynMem1.TabList.AsString"));
    // Entries without a counterpart here are not written.
    QVERIFY(!s.KeyExist(kSection + "SynMem1.UndoLimit"));
    QVERIFY(!s.KeyExist(kSection + "FormPlacement"));
  }

  void tabStops_data() {
    QTest::addColumn<QString>("stops");
    QTest::addColumn<int>("width");
    QTest::newRow("one") << "4" << 4;
    QTest::newRow("several") << "3 6 9" << 3;
    QTest::newRow("commas") << "2,4" << 2;
    QTest::newRow("empty") << "" << 4;
    QTest::newRow("no number") << "x" << 4;
    QTest::newRow("zero") << "0" << 4;
  }
  void tabStops() {
    QFETCH(QString, stops);
    QFETCH(int, width);
    QCOMPARE(tabWidthOf(stops), width);
  }
};

QTEST_MAIN(EditorSettingsTest)
#include "editor_settings_test.moc"
