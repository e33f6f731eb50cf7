// The Scintilla lexers: styles and fold levels as the editor shows them, and restyling after
// edits that gives the same result as styling the final text afresh.

#include "lexer_format_properties.hpp"
#include "lexer_manager.hpp"
#include "tarn_lexer.hpp"
#include "trs_prop_saver.hpp"

#include <Qsci/qsciscintilla.h>

#include <QRandomGenerator>
#include <QtTest>

using namespace tarn::syntax;

namespace {

// Styles and fold levels of the whole document, after styling whatever is left to style.
struct Snapshot {
  QByteArray styles;
  QList<int> levels;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(QsciScintilla& ed) {
  ed.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
  Snapshot s;
  const long length = ed.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  for (long i = 0; i < length; ++i) {
    s.styles.append(static_cast<char>(ed.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, i)));
  }
  for (int line = 0; line < ed.lines(); ++line) {
    s.levels << static_cast<int>(ed.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, line));
  }
  return s;
}

int styleAt(QsciScintilla& ed, const QString& text, const QString& what) {
  const int pos = ed.positionFromLineIndex(0, 0) + text.left(text.indexOf(what)).toUtf8().size();
  return static_cast<int>(ed.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos));
}

int level(QsciScintilla& ed, int line) {
  return static_cast<int>(ed.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, line));
}

}  // namespace

class TarnLexerTest : public QObject {
  Q_OBJECT

 private slots:
  void stylesByFormat() {
    QsciScintilla ed;
    ed.setLexer(new TarnCLexer(&ed));
    const QString text = QStringLiteral(
        "// Größe\n#define N 3\nint main(void) {\n  float f = 1e5;\n  "
        "Msg_WriteText(\"ä\\\"b\");\n}\n");
    ed.setText(text);
    ed.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    QCOMPARE(styleAt(ed, text, QStringLiteral("Größe")), int(kFmtComment));
    QCOMPARE(styleAt(ed, text, QStringLiteral("#define")), int(kFmtPreprocessor));
    QCOMPARE(styleAt(ed, text, QStringLiteral("int main")), int(kFmtReservedWord));
    QCOMPARE(styleAt(ed, text, QStringLiteral("main")), int(kFmtIdentifier));
    QCOMPARE(styleAt(ed, text, QStringLiteral("1e5")), int(kFmtNumber));
    QCOMPARE(styleAt(ed, text, QStringLiteral("Msg_WriteText")), int(kFmtLibrary));
    QCOMPARE(styleAt(ed, text, QStringLiteral("b\")")), int(kFmtString));  // behind \" and ä
    QCOMPARE(styleAt(ed, text, QStringLiteral(";\n}")), int(kFmtSymbol));
  }

  void foldLevels() {
    QsciScintilla ed;
    ed.setLexer(new TarnBasicLexer(&ed));
    ed.setText(QStringLiteral("Dim a As Integer\nSub main()\n  a = 1\nEnd Sub\n"));
    ed.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    const int base = QsciScintillaBase::SC_FOLDLEVELBASE;
    const int header = QsciScintillaBase::SC_FOLDLEVELHEADERFLAG;
    QCOMPARE(level(ed, 0), base);
    QCOMPARE(level(ed, 1), base | header);
    QCOMPARE(level(ed, 2), base + 1);
    QCOMPARE(level(ed, 3), base + 1);
    QCOMPARE(level(ed, 4), base);

    QsciScintilla c;
    c.setLexer(new TarnCLexer(&c));
    c.setText(QStringLiteral("/* a\n b */\nvoid f()\n{\n  { x(); }\n}\n"));
    c.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    const QList<int> expected = {base | header, base + 1, base, base | header,
                                 base + 1,      base + 1, base};
    for (int line = 0; line < expected.size(); ++line) QCOMPARE(level(c, line), expected[line]);
  }

  void editsRestyleLikeAFreshText_data() {
    QTest::addColumn<bool>("basic");
    QTest::newRow("TarnC") << false;
    QTest::newRow("TarnBasic") << true;
  }

  void editsRestyleLikeAFreshText() {
    QFETCH(bool, basic);
    const QString start = basic ? QStringLiteral(
                                      "#define A 1 \\\n  + 2\nSub main()\n  ' note\n  s = \"x\"\n"
                                      "  /* c\n  */ n = &H1F\nEnd Sub\n")
                                : QStringLiteral(
                                      "#if X\nint a;\n#endif\nvoid f(int a)\n{\n  /* c\n  */\n"
                                      "  s = \"a\\\"b\";\n  if (a) { b(); }\n}\n");
    const QStringList pieces = {
        QStringLiteral("/*"),      QStringLiteral("*/"), QStringLiteral("\""),
        QStringLiteral("\n"),      QStringLiteral("{"),  QStringLiteral("}"),
        QStringLiteral("\\"),      QStringLiteral("#"),  QStringLiteral("Sub "),
        QStringLiteral("End Sub"), QStringLiteral("ö"),  QStringLiteral("f() ")};
    QsciScintilla edited;
    edited.setLexer(basic ? static_cast<TarnLexer*>(new TarnBasicLexer(&edited))
                          : static_cast<TarnLexer*>(new TarnCLexer(&edited)));
    edited.setText(start);
    snapshot(edited);
    QRandomGenerator rng(42);
    for (int step = 0; step < 60; ++step) {
      const int length = static_cast<int>(edited.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
      int pos = rng.bounded(length + 1);
      // Keep to character boundaries.
      pos = static_cast<int>(edited.SendScintilla(QsciScintillaBase::SCI_POSITIONBEFORE, pos + 1));
      if (rng.bounded(3) == 0 && length > 0) {
        const int next =
            static_cast<int>(edited.SendScintilla(QsciScintillaBase::SCI_POSITIONAFTER, pos));
        edited.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, pos, next - pos);
      } else {
        const QByteArray piece = pieces[rng.bounded(pieces.size())].toUtf8();
        edited.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, pos, piece.constData());
      }
      const Snapshot after_edit = snapshot(edited);
      QsciScintilla fresh;
      fresh.setLexer(basic ? static_cast<TarnLexer*>(new TarnBasicLexer(&fresh))
                           : static_cast<TarnLexer*>(new TarnCLexer(&fresh)));
      fresh.setText(edited.text());
      QVERIFY2(after_edit == snapshot(fresh),
               qPrintable(QStringLiteral("step %1: %2").arg(step).arg(edited.text())));
    }
  }

  void managerPicksByExtension() {
    LexerManager manager;
    QCOMPARE(LexerManager::lexerNameFor(QStringLiteral("/p/MAIN.TC")), QStringLiteral("TarnC"));
    QCOMPARE(LexerManager::lexerNameFor(QStringLiteral("a.tbas")), QStringLiteral("Tarn Basic"));
    QCOMPARE(LexerManager::lexerNameFor(QStringLiteral("a.asm")), QStringLiteral("Plain Text"));
    QVERIFY(manager.createLexerFor(QStringLiteral("notes.txt")) == nullptr);
    std::unique_ptr<TarnLexer> lexer(manager.createLexerFor(QStringLiteral("x.Tc")));
    QVERIFY(lexer != nullptr);
    QCOMPARE(QString::fromLatin1(lexer->language()), QStringLiteral("TarnC"));

    // A changed format goes to the lexers made afterwards.
    LexerFormats formats = manager.formats(Language::TarnC);
    formats[kFmtComment].color = QColor(1, 2, 3);
    manager.setFormats(Language::TarnC, formats);
    std::unique_ptr<TarnLexer> changed(manager.createLexer(Language::TarnC));
    QCOMPARE(changed->color(kFmtComment), QColor(1, 2, 3));
    QCOMPARE(changed->description(kFmtLibrary), QStringLiteral("Library"));
  }

  void formatsSavedAndLoadedThroughTheSaver() {
    LexerManager manager;
    TrsStorage storage;
    TrsPropSaver saver;
    saver.SetStorage(&storage);
    saver.RootSection = QStringLiteral("MainForm.rsMainPropSaver");
    registerFormatProperties(saver.Registry(), QStringLiteral("SyntAnal7"), manager,
                             Language::TarnC);
    for (const QString& name : formatPropertyNames()) {
      saver.Properties << QStringLiteral("SyntAnal7.Formats.") + name;
    }
    saver.SaveValues();
    const QString key = QStringLiteral("\\MainForm.rsMainPropSaver\\SyntAnal7.Formats.");
    const QString colors = storage.ReadString(key + QStringLiteral("Font.Color"), QString());
    QVERIFY2(
        colors.startsWith(u'"') && colors.contains(QStringLiteral(",clMaroon,clOlive,clTeal,")),
        qPrintable(colors));
    QCOMPARE(colors.count(u','), kFormatCount - 1);
    QCOMPARE(storage.ReadString(key + QStringLiteral("Font.Style"), QString()),
             QStringLiteral("\"0,1,1,0,0,1,3,2,0,0,0,1\""));

    // A changed value comes back into the formats; a damaged one changes nothing.
    storage.WriteString(key + QStringLiteral("Font.Color"),
                        QStringLiteral("\"clBlack,clRed,$00FF0000\""));
    storage.WriteString(key + QStringLiteral("Font.Style"), QStringLiteral("\"1,bold\""));
    // A height in pixels (negative, as stored) becomes the same size in points.
    storage.WriteString(key + QStringLiteral("Font.Height"), QStringLiteral("\"-16,-13\""));
    storage.KeyDelete(key + QStringLiteral("Font.Size"));
    saver.LoadValues();
    QCOMPARE(manager.formats(Language::TarnC)[kFmtDefault].font.pointSize(), 12);
    QCOMPARE(manager.formats(Language::TarnC)[kFmtSymbol].font.pointSize(), 10);
    const LexerFormats& f = manager.formats(Language::TarnC);
    QCOMPARE(f[kFmtSymbol].color, QColor(255, 0, 0));
    QCOMPARE(f[kFmtNumber].color, QColor(0, 0, 255));
    QCOMPARE(f[kFmtComment].color, QColor(0, 0, 255));
    QVERIFY(!f[kFmtDefault].font.bold());
    QCOMPARE(colorFromText(QStringLiteral("$01000000")), std::optional<QColor>());
    QCOMPARE(colorText(QColor(1, 2, 3)), QStringLiteral("$00030201"));
  }

  void formatsAsDesigned() {
    const LexerFormats basic = defaultFormats(Language::TarnBasic);
    QCOMPARE(basic.size(), size_t(kFormatCount));
    QCOMPARE(basic[kFmtSubBackground].background, QColor(234, 255, 238));
    QCOMPARE(basic[kFmtComment].color, QColor(0, 0, 255));
    QVERIFY(basic[kFmtComment].font.bold() && basic[kFmtComment].font.italic());
    // Sized by points: the editor control takes a style's size from the point size, so a font
    // set by pixels would be drawn tiny.
    QCOMPARE(basic[kFmtDefault].font.pointSize(), 10);
    std::unique_ptr<TarnLexer> lexer(LexerManager().createLexer(Language::TarnBasic));
    QCOMPARE(lexer->font(kFmtComment).pointSize(), 10);
    const QString family = editorFontFamily();
    QVERIFY(family == QStringLiteral("Courier New") ||
            family == QStringLiteral("DejaVu Sans Mono"));
  }
};

QTEST_MAIN(TarnLexerTest)
#include "tarn_lexer_test.moc"
