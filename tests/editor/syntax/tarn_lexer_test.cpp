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

// Styles and fold levels of the whole document as they stand.
struct Snapshot {
  QByteArray styles;
  QList<int> levels;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(QsciScintilla& ed) {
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

// Where two snapshots part: the first byte of another style, else the first line of another
// fold level.
QString firstDifference(const Snapshot& a, const Snapshot& b) {
  for (qsizetype i = 0; i < std::min(a.styles.size(), b.styles.size()); ++i) {
    if (a.styles[i] != b.styles[i])
      return QStringLiteral("style %1 for %2 at byte %3")
          .arg(int(a.styles[i]))
          .arg(int(b.styles[i]))
          .arg(i);
  }
  for (qsizetype i = 0; i < std::min(a.levels.size(), b.levels.size()); ++i) {
    if (a.levels[i] != b.levels[i])
      return QStringLiteral("fold level %1 for %2 on line %3")
          .arg(a.levels[i], 0, 16)
          .arg(b.levels[i], 0, 16)
          .arg(i);
  }
  return QStringLiteral("lengths differ");
}

int styleAt(QsciScintilla& ed, const QString& text, const QString& what) {
  const int pos = ed.positionFromLineIndex(0, 0) + text.left(text.indexOf(what)).toUtf8().size();
  return static_cast<int>(ed.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos));
}

TarnLexer* newLexer(bool basic, QObject* parent) {
  return basic ? static_cast<TarnLexer*>(new TarnBasicLexer(parent))
               : static_cast<TarnLexer*>(new TarnCLexer(parent));
}

// Styles what the control styles on its own: the lines it shows when it paints, then the rest
// from where its styling stopped, as scrolling down would ask for it.
void restyleAsTheControl(QsciScintilla& ed) {
  ed.viewport()->grab();
  ed.SendScintilla(QsciScintillaBase::SCI_COLOURISE,
                   ed.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED), -1L);
}

// Types the text with key clicks, painting after each key as the control does while typing.
void typeText(QsciScintilla& ed, const QString& text) {
  for (const QChar c : text) {
    if (c == u'\n')
      QTest::keyClick(&ed, Qt::Key_Return);
    else if (c.unicode() < 0x80)
      QTest::keyClicks(&ed, QString(c));
    else  // a Latin-1 letter: its key carries the capital's code
      QTest::sendKeyEvent(QTest::Click, &ed, Qt::Key(c.toUpper().unicode()), QString(c),
                          Qt::NoModifier);
    ed.viewport()->grab();
  }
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

  // Random edits (typed with key clicks or put in by the control's own calls) restyled only
  // where the control asks, as it does when it paints and scrolls; after each edit the styles
  // and fold levels equal those of the same text styled afresh.
  void editsRestyleLikeAFreshText() {
    QFETCH(bool, basic);
    const QString start = basic ? QStringLiteral(
                                      "#define A 1 \\\n  + 2\nSub main()\n  ' note\n  s = \"x\"\n"
                                      "  /* c\n  */ n = &H1F\nEnd Sub\n")
                                : QStringLiteral(
                                      "#if X\nint a;\n#endif\nvoid f(int a)\n{\n  /* c\n  */\n"
                                      "  s = \"a\\\"b\";\n  if (a) { b(); }\n}\n");
    const QStringList pieces = {
        QStringLiteral("/*"),      QStringLiteral("*/"),       QStringLiteral("\""),
        QStringLiteral("\n"),      QStringLiteral("{"),        QStringLiteral("}"),
        QStringLiteral("\\"),      QStringLiteral("#"),        QStringLiteral("Sub "),
        QStringLiteral("End Sub"), QStringLiteral("ö"),        QStringLiteral("f() "),
        QStringLiteral("'"),       QStringLiteral("\\\n"),     QStringLiteral("#define B \\"),
        QStringLiteral("/* note"), QStringLiteral("int x;"),   QStringLiteral("x = 1 "),
        QStringLiteral("#if A\n"), QStringLiteral("#endif\n"), QStringLiteral("Sub g()\n")};
    QsciScintilla edited;
    edited.setLexer(newLexer(basic, &edited));
    edited.resize(500, 200);  // a few lines shown: the rest is styled as it scrolls into view
    edited.setText(start);
    edited.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edited, kWaitMs));
    restyleAsTheControl(edited);
    QRandomGenerator rng(20261217);
    for (int step = 0; step < 1000; ++step) {
      const int length = static_cast<int>(edited.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
      // One edit in four at the end of the text, where open tokens run to.
      int pos = rng.bounded(4) == 0 ? length : rng.bounded(length + 1);
      // Keep to character boundaries.
      pos = static_cast<int>(edited.SendScintilla(QsciScintillaBase::SCI_POSITIONBEFORE, pos + 1));
      const int kind = rng.bounded(6);
      if (kind == 0 && length > 0) {
        int to = pos;
        for (int n = 1 + rng.bounded(4); n > 0; --n)
          to = static_cast<int>(edited.SendScintilla(QsciScintillaBase::SCI_POSITIONAFTER, to));
        edited.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, pos, to - pos);
      } else if (kind == 1 && pos > 0) {
        edited.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, pos);
        QTest::keyClick(&edited, Qt::Key_Backspace);
      } else {
        const QString piece = pieces[rng.bounded(pieces.size())];
        if (kind <= 3) {
          edited.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, pos, piece.toUtf8().constData());
        } else {
          edited.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, pos);
          typeText(edited, piece);
        }
      }
      restyleAsTheControl(edited);
      const Snapshot after_edit = snapshot(edited);
      QsciScintilla fresh;
      fresh.setLexer(newLexer(basic, &fresh));
      fresh.setText(edited.text());
      fresh.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
      const Snapshot expected = snapshot(fresh);
      QVERIFY2(after_edit == expected, qPrintable(QStringLiteral("step %1, %2 in:\n%3")
                                                      .arg(step)
                                                      .arg(firstDifference(after_edit, expected))
                                                      .arg(edited.text())));
    }
  }

  // The cases users met: a block comment, and a TarnBasic define continued by a backslash,
  // typed at the end of a file; the lines typed after the opening line belong to it at once.
  void typingAnOpenTokenAtTheEnd_data() {
    QTest::addColumn<bool>("basic");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<int>("format");
    QTest::newRow("TarnC comment") << false << QStringLiteral("/* a new note\nint x;\n*/")
                                   << QStringLiteral("int x;") << int(kFmtComment);
    QTest::newRow("TarnBasic comment") << true << QStringLiteral("/* a new note\nDim x\n*/")
                                       << QStringLiteral("Dim x") << int(kFmtComment);
    QTest::newRow("TarnBasic define") << true << QStringLiteral("#define N 1 \\\n  + 2\n")
                                      << QStringLiteral("+ 2") << int(kFmtPreprocessor);
  }

  void typingAnOpenTokenAtTheEnd() {
    QFETCH(bool, basic);
    QFETCH(QString, typed);
    QFETCH(QString, probe);
    QFETCH(int, format);
    QsciScintilla ed;
    ed.setLexer(newLexer(basic, &ed));
    ed.resize(500, 300);
    ed.setText(basic ? QStringLiteral("Dim a As Integer\n") : QStringLiteral("int a;\n"));
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed, kWaitMs));
    ed.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    typeText(ed, typed);
    const QString text = ed.text();
    QCOMPARE(styleAt(ed, text, probe), format);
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
