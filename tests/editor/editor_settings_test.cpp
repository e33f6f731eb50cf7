// The editor window's saved settings: what a settings file gives the editor control, what the
// window writes back on request, what a damaged value does, and that a refresh of the
// highlighting keeps them.

#include "editor_control.hpp"
#include "editor_settings.hpp"
#include "tmdi_child.hpp"

#include "trs_storage.hpp"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <Qsci/qscilexer.h>

using namespace tarn::editor;

namespace {

// What the control draws with: the styles of the text and the margins, the margins, tabs,
// wrapping, the right margin and the markers, and the colour the gutter is drawn in.
QStringList controlState(EditorControl& e) {
  // One line of text per style, margin and marker, so that two controls can be compared entry by
  // entry and a difference reads plainly in the failure message.
  QStringList state;
  auto get = [&e](unsigned message, unsigned long w = 0) { return e.SendScintilla(message, w); };
  for (int style = 0; style <= QsciScintillaBase::STYLE_MAX; ++style) {
    // Styles 8 to 31 count only when the lexer describes them. Styles 0 to 7 and those from
    // STYLE_DEFAULT (32) up are recorded with or without a lexer.
    if (style > 7 && style < QsciScintillaBase::STYLE_DEFAULT &&
        !(e.lexer() && !e.lexer()->description(style).isEmpty()))
      continue;
    // The font name comes back through a buffer, not as the return value, so this message cannot
    // go through get.
    char font[128] = {};
    e.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, static_cast<unsigned long>(style), font);
    state << QStringLiteral("style %1: fore %2 back %3 font %4 size %5 bold %6 italic %7 eol %8")
                 .arg(style)
                 .arg(get(QsciScintillaBase::SCI_STYLEGETFORE, style))
                 .arg(get(QsciScintillaBase::SCI_STYLEGETBACK, style))
                 .arg(QString::fromUtf8(font))
                 .arg(get(QsciScintillaBase::SCI_STYLEGETSIZE, style))
                 .arg(get(QsciScintillaBase::SCI_STYLEGETBOLD, style))
                 .arg(get(QsciScintillaBase::SCI_STYLEGETITALIC, style))
                 .arg(get(QsciScintillaBase::SCI_STYLEGETEOLFILLED, style));
  }
  for (int margin = 0; margin < 5; ++margin)
    state << QStringLiteral("margin %1: type %2 width %3 mask %4 sensitive %5")
                 .arg(margin)
                 .arg(get(QsciScintillaBase::SCI_GETMARGINTYPEN, margin))
                 .arg(get(QsciScintillaBase::SCI_GETMARGINWIDTHN, margin))
                 .arg(get(QsciScintillaBase::SCI_GETMARGINMASKN, margin))
                 .arg(get(QsciScintillaBase::SCI_GETMARGINSENSITIVEN, margin));
  for (int marker = 0; marker < 6; ++marker)
    state << QStringLiteral("marker %1: %2")
                 .arg(marker)
                 .arg(get(QsciScintillaBase::SCI_MARKERSYMBOLDEFINED, marker));
  state << QStringLiteral("tab %1 indent %2 wrap %3 edge %4/%5/%6 overwrite %7 caret %8")
               .arg(get(QsciScintillaBase::SCI_GETTABWIDTH))
               .arg(get(QsciScintillaBase::SCI_GETINDENT))
               .arg(get(QsciScintillaBase::SCI_GETWRAPMODE))
               .arg(get(QsciScintillaBase::SCI_GETEDGECOLUMN))
               .arg(get(QsciScintillaBase::SCI_GETEDGEMODE))
               .arg(get(QsciScintillaBase::SCI_GETEDGECOLOUR))
               .arg(get(QsciScintillaBase::SCI_GETOVERTYPE))
               .arg(get(QsciScintillaBase::SCI_GETCARETFORE));
  // The gutter as drawn, halfway down its first line.
  const QImage drawn = e.grab().toImage();
  // Margin 1, the gutter, begins where margin 0 ends, so two pixels past the width of margin 0 lie
  // inside it. With the line numbers hidden that width is 0 and x is 2.
  const int gutter_x = int(get(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0)) + 2;
  // This has to stay the last entry: refreshKeepsTheSettings reads it with last() to see whether
  // the gutter was drawn.
  state << QStringLiteral("gutter pixel %1").arg(drawn.pixel(gutter_x, 4), 0, 16);
  return state;
}

// Every stored key is this prefix and a property path, such as SynMem1.Gutter.Width.
const QString kSection = QStringLiteral("\\MDIChild.rsPropSaver1\\");

// Gives the windows a storage that the test can fill beforehand and read afterwards. They get a
// pointer to the member, so the tests declare the host before its windows, which are then
// destroyed first.
class StorageHost : public EditorHost {
 public:
  TrsStorage storage;
  TrsStorage* settingsStorage() override { return &storage; }
};

}  // namespace

// The tests that need stored values each make their own host, so no value carries over from one
// test to the next.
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
    // A set lists just the options that are on. Leaving out soBackUnindent is what turns off
    // unindenting with Backspace, checked below.
    s.WriteString(kSection + "SynMem1.Options", "[soAutoIndentMode]");
    s.WriteString(kSection + "SynMem1.Font.Style", "[fsBold]");
    s.WriteInteger(kSection + "SynMem1.Font.Size", 14);

    TMDIChild child(&host);
    // The test does not create this file; the ending of its name is what makes the window plain
    // text.
    QVERIFY(child.OpenDoc("notes.txt"));  // plain text: the control's own font draws it
    EditorControl* e = child.SynMem1;
    QVERIFY(e->overwriteMode());
    QCOMPARE(e->wrapMode(), QsciScintilla::WrapWord);
    QVERIFY(e->marginLineNumbers(0));
    // Only checked to be above zero, because no width was stored for the line numbers; the stored
    // 20 belongs to the gutter, margin 1.
    QVERIFY(e->marginWidth(0) > 0);
    QCOMPARE(e->marginWidth(1), 20);
    QCOMPARE(e->edgeColumn(), 72);
    QCOMPARE(e->edgeColor(), QColor(255, 0, 0));
    QCOMPARE(e->tabWidth(), 8);
    QCOMPARE(e->indentationWidth(), 2);
    QVERIFY(child.editorSettings().options & kAutoIndentMode);  // the window indents itself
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
    // Three kinds of damage: text where a number belongs, a number out of range and an unknown
    // colour name. Each falls back to its own default, here 34, 4 and white, without disturbing
    // the loading of the file.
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
      // The inner block destroys the window before the storage is checked, so a value written on
      // closing would be found.
      TMDIChild child(&host);
      QVERIFY(child.OpenDoc("a.tc"));
      child.SynMem1->setOverwriteMode(true);
    }
    // Closing saves nothing.
    QVERIFY(!host.storage.KeyExist(kSection + "SynMem1.ReplaceMode"));

    TMDIChild child(&host);
    QVERIFY(child.OpenDoc("a.tc"));
    // The mode is changed on the control and not in editorSettings(), so saving has to fetch it
    // from the control.
    child.SynMem1->setOverwriteMode(true);
    child.editorSettings().tab_list.clear();  // equal to its empty default: not stored
    child.SaveEditorSettings();
    TrsStorage& s = host.storage;
    QCOMPARE(s.ReadString(kSection + "SynMem1.ReplaceMode", ""), QString("True"));
    QCOMPARE(s.ReadString(kSection + "SynMem1.Gutter.Visible", ""), QString("True"));
    // 34 is also the width that a damaged value falls back to, so a value equal to its default is
    // still written here, unlike the empty tab list.
    QCOMPARE(s.ReadInteger(kSection + "SynMem1.Gutter.Width", 0), 34);
    // The whole text is compared, so both the names of the options and their order in the set are
    // fixed.
    QCOMPARE(s.ReadString(kSection + "SynMem1.Options", ""),
             QString("[soOverwriteBlocks,soEnableBlockSel,soHideSelection,soHideDynamic,"
                     "soAutoIndentMode,soBackUnindent,soDragText,soUndoAfterSave,"
                     "soScrollLastLine]"));
    // The key was stored as "8" at the start, so saving has to remove it and not merely skip it;
    // otherwise the old tab width would come back with the next window.
    QVERIFY(!s.KeyExist(kSection + "SynMem1.TabList.AsString"));
    // Entries without a counterpart here are not written.
    QVERIFY(!s.KeyExist(kSection + "SynMem1.UndoLimit"));
    QVERIFY(!s.KeyExist(kSection + "FormPlacement"));
  }

  void refreshKeepsTheSettings_data() {
    QTest::addColumn<QString>("file_name");
    QTest::newRow("TarnC") << "r.tc";
    QTest::newRow("TarnBasic") << "r.tbas";
    QTest::newRow("plain text") << "r.txt";
  }
  // Compares a window refreshed twice with a fresh one on the same file and storage. The second
  // refresh shows changes that would add up from one refresh to the next.
  void refreshKeepsTheSettings() {
    QFETCH(QString, file_name);
    StorageHost host;
    TrsStorage& s = host.storage;
    // The values differ from the defaults where those are known, such as width 28 against 34, so a
    // refresh that falls back to defaults shows up as a difference.
    s.WriteString(kSection + "SynMem1.Gutter.Color", "clYellow");
    s.WriteString(kSection + "SynMem1.LineNumbers.Visible", "True");
    s.WriteString(kSection + "SynMem1.LineNumbers.Font.Color", "clNavy");
    s.WriteInteger(kSection + "SynMem1.Gutter.Width", 28);
    s.WriteString(kSection + "SynMem1.RightMargin", "64");
    s.WriteString(kSection + "SynMem1.RightMarginColor", "clGreen");
    s.WriteString(kSection + "SynMem1.TabList.AsString", "3");
    s.WriteString(kSection + "SynMem1.WordWrap", "True");
    s.WriteString(kSection + "SynMem1.ReplaceMode", "True");
    QTemporaryDir dir;
    const QString path = dir.filePath(file_name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x = 1\n");
    file.close();

    TMDIChild refreshed(&host);
    QVERIFY(refreshed.OpenDoc(path));
    refreshed.resize(400, 200);
    refreshed.show();
    // Refreshed after show(), so the settings have to survive on a control that is already on
    // screen. Both windows have the same size, which keeps the drawn gutters comparable.
    refreshed.RefreshSyntax();
    refreshed.RefreshSyntax();
    TMDIChild fresh(&host);
    QVERIFY(fresh.OpenDoc(path));
    fresh.resize(400, 200);
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh, kWaitMs));
    const QStringList expected = controlState(*fresh.SynMem1);
    // A pixel of 0 is fully transparent, so nothing was drawn there. Without this check two empty
    // pictures would count as equal gutters.
    QVERIFY(expected.last() != QStringLiteral("gutter pixel 0"));
    const QStringList got = controlState(*refreshed.SynMem1);
    // Has to come before the loop, which uses the indexes of got on expected; a mismatch ends the
    // test here.
    QCOMPARE(got.size(), expected.size());
    QStringList differences;
    for (qsizetype i = 0; i < got.size(); ++i)
      if (got[i] != expected[i]) differences << got[i] + QStringLiteral(" <> ") + expected[i];
    // Joining the differences reports all of them in one failure, where comparing entry by entry
    // would stop at the first.
    QCOMPARE(differences.join(u'\n'), QString());
  }

  void tabStops_data() {
    // The first stop gives the width, so "3 6 9" gives 3, and blanks or commas may separate the
    // stops. An empty text, one without a number and a zero all give 4.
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
