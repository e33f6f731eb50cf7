// The help that ships (ide/help): every keyword, directive and library routine of the editor's
// word lists has a page and an anchor in both languages; every code sample of the pages builds
// with the real preprocessor, compiler and assembler; Context Help (Ctrl+F1) on words placed
// under the caret by mouse and keys opens the page that explains them, in German and English.
#include "active_language.hpp"
#include "bc_machine.hpp"
#include "build_driver.hpp"
#include "compile_input.hpp"
#include "build_texts.hpp"
#include "editor_control.hpp"
#include "interpreter_image.hpp"
#include "main_form.hpp"
#include "message_box.hpp"
#include "../build/real_tools.hpp"
#include "shell_commands.hpp"
#include "shell_open.hpp"
#include "test_settings_folder.hpp"
#include "tmdi_child.hpp"
#include "word_lists.hpp"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QtTest>

#include <memory>

namespace {

using tarn::syntax::Language;

// TARN_HELP_DIR must be a string literal set by the build, because QStringLiteral takes nothing
// else. The path has no trailing slash, so the code below joins "/Tarnis-Pro-Eng" or
// "/Tarnis-Pro-Ger" to it with a slash of its own.
const QString kHelpDir = QStringLiteral(TARN_HELP_DIR);

// A file that cannot be opened gives the same empty array as an empty file. The callers rely on
// that: checkPage and the link test report an empty result as a missing page, and an output file
// that was not built simply lacks the line looked for.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the missing parent folders first, since QFile opens no file in a folder that does not
// exist; the tests can thus write "prj/..." and "prog/Interpreter/..." straight into a fresh
// temporary folder. An existing file is replaced, and a short write counts as a failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The .chm name is what HelpIndex is given; the pages themselves are read from the folder of the
// same name without the extension. Any language other than kLangGerman gets the English help.
QString helpFile(int language) {
  return kHelpDir + (language == kLangGerman ? "/Tarnis-Pro-Ger.chm" : "/Tarnis-Pro-Eng.chm");
}

// A word of a completion list as the user types it: without the trailing blanks and the
// parenthesis part some entries end with ("SERIAL_BUF(", "CAN_BUF(a)").
QString typedWord(const QString& word) {
  // Section 0 is the text before the first parenthesis, so "CAN_BUF(a)" becomes "CAN_BUF"; an
  // entry without a parenthesis comes back whole, less the blanks at its ends.
  return word.section(QLatin1Char('('), 0, 0).trimmed();
}

// The page of `keyword` exists and holds its anchor; the failure text otherwise.
QString checkPage(const HelpIndex& help, const QString& keyword, const QString& dialect) {
  // The index page is how a word without an entry shows itself: pageFor gives a target for it all
  // the same, so the comparison with indexPage() has to come before the file is looked at.
  // Otherwise an unknown word would pass, as the index page exists.
  const QString target = help.pageFor(keyword, dialect);
  if (target == help.indexPage()) return "no page for " + keyword;
  // A target such as "<folder>/tc_types.html#types" is split at the "#" into the file to read and
  // the anchor "types". A target without "#" leaves the anchor empty, and then the page alone is
  // checked.
  const QString file = target.section(QLatin1Char('#'), 0, 0);
  const QString anchor = target.section(QLatin1Char('#'), 1);
  const QByteArray html = readAll(file);
  if (html.isEmpty()) return keyword + ": missing page " + file;
  // The anchor is searched as the exact text id="types", case and double quotes included, so an id
  // written in single quotes in a page would be reported as missing.
  if (!anchor.isEmpty() && !html.contains(QStringLiteral("id=\"%1\"").arg(anchor).toUtf8()))
    return keyword + ": no anchor " + target;
  // The null string means that nothing is wrong; the caller tests the result with isEmpty().
  return QString();
}

// One program of the help: its files (name and text) and where it comes from.
struct HelpProgram {
  // The path of the page, with " (project)" added for a program put together from several blocks.
  // It appears in the failure text and plays no part in the build.
  QString origin;
  // Pairs of file name and source text in the order of the blocks on the page, which is also the
  // order in which BuildOne adds them to the project.
  QList<QPair<QString, QString>> files;
};

// The code samples of a page: every <pre class="tc"> and <pre class="tbas"> is a program of one
// file; the <pre class="project" title="name"> blocks of a page are the files of one program.
QList<HelpProgram> samplesOf(const QString& page) {
  // The shortest match (.*?) ends a sample at the first closing tag, so two samples are not joined
  // into one, and the dot option lets a sample run over several lines. The attributes must stand
  // in this order, class first and title right behind it; a block with another class or another
  // attribute in between is not taken as a sample. Capture 1 is the class, 2 the title (empty
  // without one), 3 the marked-up code.
  static const QRegularExpression pre_re(
      QStringLiteral("<pre class=\"(tc|tbas|project)\"(?: title=\"([^\"]+)\")?>(.*?)</pre>"),
      QRegularExpression::DotMatchesEverythingOption);
  const QString html = QString::fromUtf8(readAll(page));
  QList<HelpProgram> programs;
  // Collects the project blocks during the whole pass over the page, and is added to the result
  // after the loop. A page therefore yields at most one project, placed behind its single-file
  // samples, and none if it has no such block.
  HelpProgram project{page + " (project)", {}};
  for (auto it = pre_re.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    // Going through an HTML fragment turns entities such as &lt; back into characters and drops
    // tags inside the sample, so the compiler sees what a reader sees. The text is wrapped in
    // <pre> again because line breaks and indentation would otherwise be collapsed, and both Basic
    // statements and preprocessor lines end at the line break.
    const QString code =
        QTextDocumentFragment::fromHtml("<pre>" + m.captured(3) + "</pre>").toPlainText();
    // A project file takes its name from the title, so that the files can include each other by
    // name. A single sample is named after its class, "sample.tc" or "sample.tbas", which carries
    // the dialect into the build as the file extension.
    if (m.captured(1) == u"project")
      project.files.append({m.captured(2), code});
    else
      programs.append({page, {{"sample." + m.captured(1), code}}});
  }
  if (!project.files.isEmpty()) programs.append(project);
  return programs;
}

// A statement of a page about what the compiler or the preprocessor does, and a program that
// shows it: the phrase as each language's page has it, the program (one file of the dialect,
// an assembler file where needed) and the message it gets (nullptr: none at all), or a line an
// output file of the build must hold.
struct Statement {
  // File name inside a language folder. One name serves both languages, as the folders have the
  // same pages, which bothLanguagesHaveThePagesTheLinksReach checks.
  const char* page;
  // A piece of the raw HTML, not of the text as displayed: entities, tags and line breaks must
  // match the page exactly. Rewrapping a paragraph of the help can therefore require a "\n" to be
  // moved here. The same goes for the German phrase.
  const char* english;
  const char* german;
  // "tc" or "tbas", used as the extension of the main file: "main.tc" is also the name that the
  // expected messages with a position begin with.
  const char* dialect;
  const char* source;
  // Searched as a part of all message lines, so a distinctive piece is enough. With nullptr the
  // build must give no error and no warning in either language, while other output is allowed.
  const char* message = nullptr;
  // Module family, which also selects the name of the interpreter file that is made up for the
  // build.
  int chip = 1;
  // Makes the tools write their messages in German, for the rows that quote the German words. The
  // other rows compare English messages, whichever page the phrase is on.
  bool german_messages = false;
  // Text of a second project file, routines.asm; nullptr leaves the project with its main file
  // alone.
  const char* assembler = nullptr;
  // The ending of the output file with its dot, such as ".def"; the test puts the project's name
  // before it. It must be set in a row that sets output_line.
  const char* output = nullptr;
  // Compared with whole lines of the file, not searched inside them, so blanks count and ".equ
  // level = 2" is not satisfied by ".equ level = 20".
  const char* output_line = nullptr;
  // The byte code starts where the image ends, so the length sets how much flash is left. The row
  // with 28600 leaves 28672 - 28600 = 72 bytes, too few even for its tiny program.
  int interpreter_bytes = 16384;  // length of the made-up interpreter image
  // A global of the program and the value it holds after a run of the built image (the test
  // executor of tests/support/bc_machine.hpp).
  const char* value_global = nullptr;
  // Compared as text with what the executor reports for the global, so it is written as the
  // declared type of r prints: all bits set is "-1" in a long and "4294967295" in a dword.
  const char* value = nullptr;
};

// A statement about a value a program computes: the global r holds value after the run.
#define VALUE_CLAIM(page_, english_, german_, dialect_, source_, value_)                           \
  Statement {                                                                                      \
    .page = page_, .english = english_, .german = german_, .dialect = dialect_, .source = source_, \
    .value_global = "r", .value = value_                                                           \
  }
// Both arguments must be string literals, as they are joined by standing side by side. Each line
// of the body needs its own "\n" at the end, since the closing brace follows directly; the globals
// get theirs from the macro.
#define TC_MAIN(globals, body) globals "\nvoid main(void)\n{\n" body "}\n"
// The Basic counterpart. The "\n" that ends the body matters even more here, because End Sub must
// stand on a line of its own.
#define TBAS_MAIN(globals, body) globals "\nSub main()\n" body "End Sub\n"

// A program whose #if line is kept says so with a message line of its own.
#define KEPT_IF(expression) \
  "#if " expression "\n#pragma Message \"kept\"\n#endif\nvoid main(void)\n{\n}\n"
// A program whose #if line is dropped builds without a message: kept, it is a syntax error.
#define DROPPED_IF(expression) "#if " expression "\nint = ;\n#endif\nvoid main(void)\n{\n}\n"

// Each row is built alone, so rows may reuse names, and a phrase may come twice to show an
// accepted and a refused form. The values are picked so that wrong signedness shows: 65520 % 7 is
// 0 as 65520 = 7 * 9360, but read as a signed 16-bit number it is -16 and leaves -2; 65520 >> 2 is
// 16380, not -4; 65535 / 9 is 7281, while -1 / 9 would be 0. The sizes add up likewise: int r and
// int big[500] take 2 + 1000 = 1002 bytes.
const Statement kStatements[] = {
    // The preprocessor's #if with a name that is not defined, and its shifts.
    {"preprocessor.html", "<tr><td><code>UNDEF</code>,", "<tr><td><code>UNDEF</code>,", "tc",
     KEPT_IF("UNDEF"), "Message \"kept\""},
    {"preprocessor.html", "<code>!UNDEF</code>", "<code>!UNDEF</code>", "tc", KEPT_IF("!UNDEF"),
     "Message \"kept\""},
    {"preprocessor.html", "<code>0 &amp;&amp; UNDEF</code>", "<code>0 &amp;&amp; UNDEF</code>",
     "tc", KEPT_IF("0 && UNDEF"), "Message \"kept\""},
    {"preprocessor.html", "<code>0 * UNDEF</code>", "<code>0 * UNDEF</code>", "tc",
     KEPT_IF("0 * UNDEF"), "Message \"kept\""},
    {"preprocessor.html", "<code>UNDEF != 0</code>", "<code>UNDEF != 0</code>", "tc",
     KEPT_IF("UNDEF != 0"), "Message \"kept\""},
    {"preprocessor.html", "<code>UNDEF != 0</code>", "<code>UNDEF != 0</code>", "tbas",
     "#if UNDEF != 0\n#pragma Message \"kept\"\n#endif\nSub main()\nEnd Sub\n", "Message \"kept\""},
    {"preprocessor.html", "<code>UNDEF == 0</code>", "<code>UNDEF == 0</code>", "tc",
     DROPPED_IF("UNDEF == 0")},
    {"preprocessor.html", "<code>UNDEF == 1</code>", "<code>UNDEF == 1</code>", "tc",
     DROPPED_IF("UNDEF == 1")},
    {"preprocessor.html", "<code>UNDEF &lt; 0</code>", "<code>UNDEF &lt; 0</code>", "tc",
     DROPPED_IF("UNDEF < 0")},
    {"preprocessor.html", "<code>defined(UNDEF)</code>", "<code>defined(UNDEF)</code>", "tc",
     DROPPED_IF("defined(UNDEF)")},
    {"preprocessor.html", "<code>(1 &lt;&lt; 2) == 4</code>", "<code>(1 &lt;&lt; 2) == 4</code>",
     "tc", DROPPED_IF("(1 << 2) == 4")},
    {"preprocessor.html", "<code>8 &gt;&gt; 1</code>", "<code>8 &gt;&gt; 1</code>", "tc",
     DROPPED_IF("8 >> 1")},
    {"preprocessor.html", "<code>#if defined(NAME)</code>", "<code>#if defined(NAME)</code>", "tc",
     "#define NAME 1\n" KEPT_IF("defined(NAME)"), "Message \"kept\""},
    // A macro with parameters is called only with its "(" right behind its name.
    {"preprocessor.html", "<code>MAX (a, b)</code> with a blank is not expanded as a call",
     "<code>MAX (a, b)</code> mit Leerzeichen wird nicht als Aufruf ersetzt", "tc",
     "#define MAX(a, b) ((a) > (b) ? (a) : (b))\nint r;\nvoid main(void)\n{\n"
     "    r = MAX (1, 2);\n}\n",
     "Syntax Error"},
    {"preprocessor.html", "write <code>MAX(a, b)</code>", "schreiben Sie <code>MAX(a, b)</code>",
     "tc",
     "#define MAX(a, b) ((a) > (b) ? (a) : (b))\nint r;\nvoid main(void)\n{\n"
     "    r = MAX(1, 2);\n}\n"},
    // A Union is closed with End Structure.
    {"tb_types.html", "<code>End Union</code> is a\nsyntax error",
     "<code>End Union</code> ist ein Syntaxfehler", "tbas",
     "Union U\n    Dim ua, ub As Integer\nEnd Union\nSub main()\nEnd Sub\n", "Syntax Error"},
    {"tb_types.html", "(a Union is closed with <code>End Structure</code> too",
     "(auch eine Union wird mit\n<code>End Structure</code> geschlossen", "tbas",
     "Union U\n    Dim ua, ub As Integer\nEnd Structure\nSub main()\n    ua = 1\nEnd Sub\n"},
    // The compiler's German words.
    {"messages.html", "<code>Syntax\nFehler</code>, <code>Semantik Fehler</code>",
     "<code>Datei(Zeile,Spalte): Syntax Fehler - Text</code>", "tc",
     "int total;\nvoid main(void)\n{\n    total = = 1;\n}\n", "Syntax Fehler - ", 1, true},
    {"messages.html", "<code>Syntax\nFehler</code>, <code>Semantik Fehler</code>",
     "<code>Semantik\nFehler</code>", "tc", "void main(void)\n{\n    nothere = 1;\n}\n",
     "Semantik Fehler - ", 1, true},
    // C's conversions with a 16-bit int, unsigned remainder and shift, switches on wide values.
    VALUE_CLAIM("first_steps.html", "<code>w / 300</code> is 200",
                "<code>w / 300</code> gleich 200", "tc",
                TC_MAIN("word r;", "    word w;\n    w = 60000;\n    r = w / 300;\n"), "200"),
    VALUE_CLAIM("first_steps.html", "<code>d / 70000</code> is 42857",
                "<code>d / 70000</code> gleich 42857", "tc",
                TC_MAIN("long r;", "    dword d;\n    d = 3000000000;\n    r = d / 70000;\n"),
                "42857"),
    VALUE_CLAIM(
        "first_steps.html", "<code>i &lt; w</code> is false (-1 counts as 65535)",
        "<code>i &lt; w</code> falsch (-1 zählt als 65535)", "tc",
        TC_MAIN("int r;", "    int i;\n    word w;\n    i = -1;\n    w = 1;\n    r = i < w;\n"),
        "0"),
    VALUE_CLAIM("first_steps.html", "<code>w % 7</code> is 0", "<code>w % 7</code> gleich 0", "tc",
                TC_MAIN("word r;", "    word w;\n    w = 65520;\n    r = w % 7;\n"), "0"),
    VALUE_CLAIM("first_steps.html", "<code>w &gt;&gt; 2</code>\nis 16380",
                "<code>w &gt;&gt; 2</code> gleich\n16380", "tc",
                TC_MAIN("word r;", "    word w;\n    w = 65520;\n    r = w >> 2;\n"), "16380"),
    VALUE_CLAIM("first_steps.html", "-1 becomes\n4294967295", "aus -1\nwird 4294967295", "tc",
                TC_MAIN("dword r;", "    int i;\n    i = -1;\n    r = i;\n"), "4294967295"),
    VALUE_CLAIM("first_steps.html", "<code>case 40000</code> on a\n<code>word</code>",
                "<code>case 40000</code> über ein <code>word</code>", "tc",
                TC_MAIN("int r;",
                        "    word w;\n    w = 40000;\n    switch (w) {\n"
                        "    case 40000: r = 1; break;\n    }\n"),
                "1"),
    VALUE_CLAIM("first_steps.html", "65537 does not take <code>case 1</code>",
                "65537 nimmt nicht <code>case 1</code>", "tc",
                TC_MAIN("int r;",
                        "    long l;\n    l = 65537;\n    switch (l) {\n"
                        "    case 1: r = 1; break;\n    default: r = 9;\n    }\n"),
                "9"),
    VALUE_CLAIM("first_steps.html", "<code>~0U</code> is 65535", "<code>~0U</code>\nist 65535",
                "tc", TC_MAIN("long r;", "    r = ~0U;\n"), "65535"),
    VALUE_CLAIM("first_steps.html", "<code>-1U / x</code> divides 65535\nunsigned",
                "<code>-1U / x</code>\nteilt 65535 ohne Vorzeichen", "tc",
                TC_MAIN("word r;", "    int x;\n    x = 9;\n    r = -1U / x;\n"), "7281"),
    VALUE_CLAIM("tc_statements.html", "(-1 is 65535 there)", "(-1 ist dort 65535)", "tc",
                TC_MAIN("int r;",
                        "    word w;\n    w = 65535;\n    switch (w) {\n"
                        "    case -1: r = 1; break;\n    }\n"),
                "1"),
    VALUE_CLAIM("tc_operators.html", "<code>++c</code> on a char of -128 is -127",
                "<code>++c</code> auf ein char von -128 ist -127", "tc",
                TC_MAIN("int r;", "    char c;\n    c = -128;\n    r = ++c;\n"), "-127"),
    VALUE_CLAIM("tc_operators.html", "(<code>-b</code> is -1 for <code>b = 1</code>)",
                "(<code>-b</code>\nist -1 für <code>b = 1</code>)", "tc",
                TC_MAIN("long r;", "    byte b;\n    b = 1;\n    r = -b;\n"), "-1"),
    VALUE_CLAIM(
        "tb_operators.html", "<code>w Mod 7</code> is 0", "<code>w Mod 7</code> gleich 0", "tbas",
        TBAS_MAIN("Dim r As Word", "    Dim w As Word\n    w = 65520\n    r = w Mod 7\n"), "0"),
    VALUE_CLAIM("tb_operators.html", "<code>i &lt; w</code> is 0", "<code>i &lt; w</code> gleich 0",
                "tbas",
                TBAS_MAIN("Dim r As Integer",
                          "    Dim i As Integer\n    Dim w As Word\n    i = -1\n"
                          "    w = 1\n    r = i < w\n"),
                "0"),
    VALUE_CLAIM("tb_statements.html", "up to 65535 for a Word", "bis 65535 für ein Word", "tbas",
                TBAS_MAIN("Dim r As Integer",
                          "    Dim w As Word\n    w = 40000\n    Select Case w\n"
                          "    Case 40000\n        r = 1\n    End Select\n"),
                "1"),
    VALUE_CLAIM("tb_statements.html", "65537 does not take <code>Case 1</code>",
                "65537 nimmt nicht <code>Case 1</code>", "tbas",
                TBAS_MAIN("Dim r As Integer",
                          "    Dim l As Long\n    l = 65537\n    Select Case l\n"
                          "    Case 1\n        r = 1\n    Else\n        r = 9\n"
                          "    End Select\n"),
                "9"),
    {"tb_statements.html", "<code>Switch</code> is an ordinary name there",
     "<code>Switch</code> ist dort ein gewöhnlicher\nName", "tbas",
     "Dim Switch As Integer\nSub main()\n    Switch = 1\nEnd Sub\n"},
    // Numbers and characters.
    {"first_steps.html", "There are no\noctal numbers: <code>010</code> is ten",
     "keine Oktalzahlen: <code>010</code> ist zehn", "tc",
     "int r;\nvoid main(void)\n{\n    switch (r) {\n    case 010: r = 1; break;\n"
     "    case 10: r = 2; break;\n    }\n}\n",
     "constant already used in case statement"},
    {"first_steps.html", "<code>'\\101'</code> and <code>'\\x41'</code> are 65",
     "<code>'\\101'</code> und <code>'\\x41'</code> sind 65", "tc",
     "char c[4];\nchar s[4];\nvoid main(void)\n{\n    c[0] = '\\0';\n    c[1] = '\\101';\n"
     "    c[2] = '\\x41';\n    c[3] = '\\'';\n    s = \"a\\0b\";\n}\n"},
    {"first_steps.html", "is the error \"escape sequence \\8 gives no\ncharacter\"",
     "ist der Fehler\n\"Escape-Sequenz \\8 ergibt kein Zeichen\"", "tc",
     "char c;\nvoid main(void)\n{\n    c = '\\8';\n}\n", "escape sequence \\8 gives no character"},
    {"first_steps.html", "is the error \"escape sequence \\8 gives no\ncharacter\"",
     "ist der Fehler\n\"Escape-Sequenz \\8 ergibt kein Zeichen\"", "tc",
     "char c;\nvoid main(void)\n{\n    c = '\\400';\n}\n",
     "escape sequence \\400 gives no character"},
    {"first_steps.html", "<code>for (;;)</code> is a syntax error",
     "<code>for (;;)</code> ist ein Syntaxfehler", "tc",
     "int r;\nvoid main(void)\n{\n    for (;;) r++;\n}\n", "Syntax Error"},
    {"first_steps.html", "write <code>while (1)</code>", "Sie <code>while (1)</code>", "tc",
     "int r;\nvoid main(void)\n{\n    while (1) r++;\n}\n"},
    // Locals of inner blocks and struct variables.
    {"tc_types.html", "it can be used before its declaration\nand after its block",
     "sie kann vor ihrer Deklaration und nach ihrem Block benutzt werden", "tc",
     "void main(void)\n{\n    x = 1;\n    {\n        int x;\n        x = 2;\n    }\n"
     "    x = 3;\n}\n"},
    {"tc_types.html", "two blocks of one function cannot declare the same name",
     "zwei Blöcke\neiner Funktion können nicht denselben Namen deklarieren", "tc",
     "void main(void)\n{\n    {\n        int x;\n        x = 2;\n    }\n    {\n"
     "        int x;\n        x = 3;\n    }\n}\n",
     "variable x already defined"},
    {"tc_types.html", "<code>struct point pt;</code> declares\n<code>pt</code> as an int",
     "<code>struct point pt;</code> deklariert <code>pt</code> als int", "tc",
     "struct point pt;\nvoid main(void)\n{\n    pt = 5;\n}\n"},
    // At least one further argument for "...".
    {"tc_functions.html", "a call\nmust give at least one",
     "ein Aufruf muss mindestens eines angeben", "tc",
     "void Str_Printf $opc(22) (char text[], char format[], ...);\nchar text[20];\n"
     "void main(void)\n{\n    Str_Printf(text, \"no items\");\n}\n",
     "not enough arguments for call of function Str_Printf"},
    {"tb_subs.html", "a call must\ngive at least one", "ein Aufruf\nmuss mindestens eines angeben",
     "tbas",
     "$Opc(22) Str_Printf(ByRef text As Char, ByRef format As Char, ...)\nDim text(20) As Char\n"
     "Sub main()\n    Str_Printf(text, \"no items\")\nEnd Sub\n",
     "not enough arguments for call of function Str_Printf"},
    // A reachable end of a function with a result, and a source's own #line.
    {"tc_functions.html", "returns 0 there, with the warning",
     "gibt dort 0 zurück, mit der Warnung", "tc",
     "int f(int x)\n{\n    if (x) return 1;\n}\nvoid main(void)\n{\n    f(0);\n}\n",
     "main.tc(4,1): Warning - function f can reach its end without return: it returns 0 there"},
    {"tb_subs.html", "returns 0 there, with a warning", "gibt dort 0 zurück, mit einer Warnung",
     "tbas",
     "Sub F(x As Integer) As Integer\n    If x Then\n        Return 1\n    End If\nEnd Sub\n"
     "Sub main()\n    F(0)\nEnd Sub\n",
     "can reach its end without return"},
    {"tc_functions.html",
     "is reached only through a <code>break</code> in it: without one there is\nno warning",
     "wird nur über ein <code>break</code> darin\nerreicht: ohne eines gibt es keine Warnung", "tc",
     "int f(int x)\n{\n    while (1) {\n        if (x) return 1;\n    }\n}\n"
     "int g(int x)\n{\n    do {\n        if (x) return 2;\n    } while (1);\n}\n"
     "void main(void)\n{\n    f(1);\n    g(1);\n}\n"},
    {"tc_functions.html",
     "is reached only through a <code>break</code> in it: without one there is\nno warning",
     "wird nur über ein <code>break</code> darin\nerreicht: ohne eines gibt es keine Warnung", "tc",
     "int f(int x)\n{\n    while (1) {\n        if (x) break;\n    }\n}\nvoid main(void)\n{\n"
     "    f(1);\n}\n",
     "main.tc(6,1): Warning - function f can reach its end without return"},
    {"tb_subs.html",
     "is reached only through an <code>Exit</code> in it: without one there is no warning",
     "wird nur über ein <code>Exit</code> darin erreicht:\nohne eines gibt es keine Warnung",
     "tbas",
     "Sub F(x As Integer) As Integer\n    Do While 1\n        If x Then\n            Return 1\n"
     "        End If\n    End While\nEnd Sub\nSub G(x As Integer) As Integer\n    Do\n"
     "        If x Then\n            Return 2\n        End If\n    Loop While 1\nEnd Sub\n"
     "Sub main()\n    F(1)\n    G(1)\nEnd Sub\n"},
    {"tb_subs.html",
     "is reached only through an <code>Exit</code> in it: without one there is no warning",
     "wird nur über ein <code>Exit</code> darin erreicht:\nohne eines gibt es keine Warnung",
     "tbas",
     "Sub F(x As Integer) As Integer\n    Do While 1\n        If x Then\n            Exit\n"
     "        End If\n    End While\nEnd Sub\nSub main()\n    F(1)\nEnd Sub\n",
     "can reach its end without return"},
    {"preprocessor.html", "so the messages after it name line 101 and\non of that file",
     "die\nMeldungen danach nennen Zeile 101 und folgende jener Datei", "tc",
     "#line 100 \"main.tc\"\nint r;\nvoid main(void)\n{\n    r = = 1;\n}\n", "main.tc(104,9)"},
    {"preprocessor.html", "A <code>#line</code> without a file name is an error",
     "Ein <code>#line</code> ohne Dateinamen\nist ein Fehler", "tc",
     "#line 100\nint r;\nvoid main(void)\n{\n}\n", "Syntax Error"},
    {"preprocessor.html", "\"thread value 70000 not in allowed range 0 to 65535\"",
     "(\"Thread-Wert 70000 nicht im erlaubten Bereich 0 bis 65535\")", "tc",
     "#thread 2, 70000, 2\nvoid main(void)\n{\n}\n",
     "thread value 70000 not in allowed range 0 to 65535"},
    {"tc_functions.html", "\"function f\nhas no body, it is only declared\"",
     "(\"Funktion f hat keinen Rumpf, sie ist nur deklariert\")", "tc",
     "int f(int a);\nint r;\nvoid main(void)\n{\n    r = f(1);\n}\n",
     "function f has no body, it is only declared"},
    // Declarations C refuses: parameters of main, "..." first or not last, arrays of no element.
    {"tc_functions.html",
     "<code>void main(int a)</code> is the error \"function main cannot have parameters\"",
     "<code>void main(int a)</code> ist der Fehler \"Funktion main kann keine Parameter haben\"",
     "tc", "void main(int a)\n{\n}\n", "function main cannot have parameters"},
    {"tb_subs.html",
     "main(x As Integer)</code> is the error \"function main cannot have parameters\"",
     "main(x As Integer)</code> ist der Fehler \"Funktion main kann keine Parameter haben\"",
     "tbas", "Sub main(x As Integer)\nEnd Sub\n", "function main cannot have parameters"},
    {"tc_functions.html", "<code>int f(...)</code> is the error '\"...\" needs a named\nparameter",
     "<code>int f(...)</code> ist der Fehler 'vor \"...\" muss ein benannter Parameter stehen'",
     "tc", "int f(...)\n{\n    return 1;\n}\nvoid main(void)\n{\n}\n",
     "\"...\" needs a named parameter before it"},
    {"tc_functions.html", "<code>int f(int a, ..., int b)</code> the error 'parameter b after",
     "<code>int f(int a, ..., int b)</code> der Fehler 'Parameter b nach", "tc",
     "int f(int a, ..., int b)\n{\n    return b;\n}\nvoid main(void)\n{\n}\n",
     "parameter b after \"...\": \"...\" must be the last parameter"},
    {"tc_types.html",
     "(<code>int a[0];</code> is the error \"array variable a must have at least one",
     "(<code>int a[0];</code> ist\nder Fehler \"Array-Variable a muss mindestens ein Element "
     "haben\")",
     "tc", "int a[0];\nvoid main(void)\n{\n}\n", "array variable a must have at least one element"},
    {"tb_types.html",
     "a(0) As Integer</code> is the error \"array variable a must have at least one",
     "<code>Dim a(0) As Integer</code> ist der Fehler \"Array-Variable a muss\nmindestens ein",
     "tbas", "Dim a(0) As Integer\nSub main()\nEnd Sub\n",
     "array variable a must have at least one element"},
    // What a KALDO holds: flash for the interpreter and the byte code, RAM for the variables.
    {"pins_kaldo.html", "past byte 28672 does not build, with the error \"byte code of",
     "hinter Byte 28672 endet, wird nicht erzeugt, mit dem Fehler \"Bytecode von", "tc",
     "int r;\nvoid main(void)\n{\n    r = 1;\n}\n",
     "from flash address 28600 does not fit into Tarnis KALDO", 1, false, nullptr, nullptr, nullptr,
     28600},
    {"pins_kaldo.html", "\"global variables of ... bytes do not fit into Tarnis KALDO\"",
     "\"globale Variablen von ... Bytes passen nicht in Tarnis KALDO\"", "tc",
     "int r;\nint big[500];\nvoid main(void)\n{\n    r = big[r];\n}\n",
     "global variables of 1002 bytes do not fit into Tarnis KALDO"},
    {"pins_kaldo.html", "and so are the globals together\nwith the locals of any one function",
     "ebenso die\nglobalen Variablen zusammen mit den lokalen Variablen einer Funktion", "tc",
     "int r;\nint table[400];\nvoid main(void)\n{\n    int buffer[100];\n    buffer[r] = r;\n"
     "    r = table[r] + buffer[0];\n}\n",
     "and the locals of function main (200 bytes) do not fit into Tarnis KALDO"},
    // SizeOf of an array is the size of one element: t(SizeOf(a)) has 2 elements, so t(2) is
    // past its end and t(1) is its last.
    {"tb_operators.html", "<code>SizeOf(t)</code> is 2), a constant",
     "<code>SizeOf(t)</code> 2), eine Konstante", "tbas",
     "Dim a(10) As Integer\nDim t(SizeOf(a)) = {1, 2, 3} As Integer\nSub main()\nEnd Sub\n",
     "too much initializers for array t"},
    {"tb_operators.html", "<code>SizeOf(t)</code> is 2), a constant",
     "<code>SizeOf(t)</code> 2), eine Konstante", "tbas",
     "Dim a(10) As Integer\nDim t(SizeOf(a)) = {1, 2} As Integer\nSub main()\nEnd Sub\n"},
    // The .def file holds each global's position: the first global int is 2.
    {"mixing.html", "(the first global int is 2)", "(das erste globale int hat 2)", "tc",
     "void led_on $asm(\"USE_LED\") (void);\nint level;\nlong big;\nvoid main(void)\n{\n"
     "    level = 1;\n    led_on();\n}\n",
     nullptr, 1, false, ".ifdef USE_LED\nled_on:\n  ret\n.endif\n", ".def", ".equ level = 2"},
};

#undef KEPT_IF
#undef DROPPED_IF
#undef VALUE_CLAIM
#undef TC_MAIN
#undef TBAS_MAIN

}  // namespace

// Checks the help from the index outwards: first that words and links lead to pages and anchors,
// then that samples and statements agree with the real tools, last that the main window opens the
// right page. The slots run in the order they are declared but pass nothing on to each other; each
// build gets a temporary folder of its own. The two building tests are skipped where the tools are
// missing, so a run without failures there says nothing about the samples.
class HelpTest : public QObject {
  Q_OBJECT

 private slots:
  // Every word the editor highlights or completes (keywords, library routines, constants) and
  // every directive opens a page of its own that holds the anchor it names.
  void everyListedWordHasItsPage() {
    // Checked in addition to the word lists and under both dialects, so each directive needs an
    // entry for "tc" and for "tbas". A new directive has to be added here by hand.
    QStringList directives = {"#include", "#define", "#undef", "#ifdef", "#ifndef",
                              "#if",      "#elif",   "#else",  "#endif", "#pragma",
                              "#thread",  "#line",   "#xline", "$opc",   "$asm"};
    // Each language has an index and a failure list of its own. The list is judged inside the
    // loop, so failures in German, which comes first, end the test before English is looked at.
    for (int language : {kLangGerman, kLangEnglish}) {
      const HelpIndex help(helpFile(language));
      QStringList failures;
      // Gathers the failures instead of stopping at the first, so that one run names all words of
      // a language that lack a page or an anchor. The dialect is put in front because a word can
      // be fine in one dialect and missing in the other.
      auto check = [&](const QStringList& words, const QString& dialect) {
        for (const QString& word : words)
          if (const QString failure = checkPage(help, typedWord(word), dialect); !failure.isEmpty())
            failures << dialect + ": " + failure;
      };
      check(tarn::syntax::keywords(Language::TarnC), "tc");
      check(tarn::syntax::keywords(Language::TarnBasic), "tbas");
      check(tarn::syntax::libraryNames(Language::TarnC), "tc");
      check(tarn::syntax::libraryNames(Language::TarnBasic), "tbas");
      // Lists 0 and 1 belong to one dialect each: 0 is checked as "tc" and 1 as "tbas". The lists
      // from 2 on are shared; this loop checks them as "tc", the next one as "tbas".
      for (int list = 0; list < tarn::syntax::kWordListCount; ++list)
        check(tarn::syntax::wordList(list), list == 1 ? "tbas" : "tc");
      // Starts at 2 because list 1 already had its turn as "tbas" and the words of list 0 need no
      // page in that dialect.
      for (int list = 2; list < tarn::syntax::kWordListCount; ++list)
        check(tarn::syntax::wordList(list), "tbas");
      check(directives, "tc");
      check(directives, "tbas");
      QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
      // These two pages are not covered by checkPage, which uses the index page just as the sign
      // that a word has no entry.
      QVERIFY(QFile::exists(help.contentsPage()));
      QVERIFY(QFile::exists(help.indexPage()));
    }
  }

  // A word both dialects know opens each dialect's page; library routines open the list.
  void wordsOfBothDialectsOpenTheirOwnPages() {
    // The expected targets are written out in full, since checkPage would also accept a page of
    // the wrong dialect as long as it holds the anchor.
    const HelpIndex help(helpFile(kLangEnglish));
    const QString folder = help.folder() + "/";
    QCOMPARE(help.pageFor("while", "tc"), folder + "tc_statements.html#while");
    // The anchor need not be the word itself: the While of TarnBasic is explained with the Do
    // loop, whereas the while of TarnC has an anchor of its own.
    QCOMPARE(help.pageFor("While", "tbas"), folder + "tb_statements.html#do");
    QCOMPARE(help.pageFor("char", "tc"), folder + "tc_types.html#types");
    QCOMPARE(help.pageFor("Char", "tbas"), folder + "tb_types.html#types");
    QCOMPARE(help.pageFor("Sleep", "tbas"), folder + "library.html#misc");
    QCOMPARE(help.pageFor("LCD_WriteText", "tc"), folder + "library.html#lcd");
    QCOMPARE(help.pageFor("#pragma", "tbas"), folder + "preprocessor.html#pragma");
    QCOMPARE(help.pageFor("PORT_ON", "tc"), folder + "library.html#const_port");
  }

  // Both languages have the same pages, and every link between pages reaches a page that exists
  // and holds the anchor it names.
  void bothLanguagesHaveThePagesTheLinksReach() {
    const QDir english(kHelpDir + "/Tarnis-Pro-Eng");
    const QDir german(kHelpDir + "/Tarnis-Pro-Ger");
    // Both lists are sorted by name so that they can be compared entry by entry; a page missing or
    // misspelled in either language makes them differ.
    QCOMPARE(german.entryList({"*.html"}, QDir::Files, QDir::Name),
             english.entryList({"*.html"}, QDir::Files, QDir::Name));
    // The file part excludes ":" so that addresses with a scheme are left out, and it must not be
    // empty, so a link to an anchor on the same page is not followed either. Capture 1 is the
    // page, 2 the anchor without "#", empty if the link names none.
    static const QRegularExpression link_re(
        QStringLiteral("href=\"([^\":#]+\\.html)(?:#([^\"]*))?\""));
    QStringList failures;
    // Links are resolved against the folder of the page that holds them, so an English page cannot
    // pass on the strength of a German target.
    for (const QDir& folder : {english, german}) {
      for (const QString& page : folder.entryList({"*.html"}, QDir::Files)) {
        const QString html = QString::fromUtf8(readAll(folder.filePath(page)));
        for (auto it = link_re.globalMatch(html); it.hasNext();) {
          const auto m = it.next();
          // The target is read again for each link. An empty result is reported as a missing page,
          // and the anchor is looked for only after that.
          const QByteArray target = readAll(folder.filePath(m.captured(1)));
          if (target.isEmpty())
            failures << folder.dirName() + "/" + page + ": no page " + m.captured(1);
          else if (!m.captured(2).isEmpty() &&
                   !target.contains(QStringLiteral("id=\"%1\"").arg(m.captured(2)).toUtf8()))
            failures << folder.dirName() + "/" + page + ": no anchor " + m.captured(0);
        }
      }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
  }

  // Every sample of the pages is a program that builds without a message of its own, on every
  // module family, both at the default options and with "Create Debug Code" on (which defines
  // DEBUG: samples that only go wrong under #ifdef DEBUG are found only so).
  void everySampleBuilds() {
    const tarn::build::BuildTools tools = tarn::build::RealTools();
    // QSKIP leaves the test function and reports it as skipped, neither passed nor failed, so
    // machines without the tools can still run the other tests.
    if (!tarn::build::HaveRealTools(tools)) QSKIP("gpp or avra missing");
    QList<HelpProgram> programs;
    // The set holds names and texts joined together, without the origin: a failure of a shared
    // sample names the page on which it was met first.
    QSet<QString> seen;  // the languages share most samples: each text is built once
    // Subdirectories takes in both language folders in one pass.
    QDirIterator pages(kHelpDir, {"*.html"}, QDir::Files, QDirIterator::Subdirectories);
    while (pages.hasNext()) {
      for (const HelpProgram& program : samplesOf(pages.next())) {
        QString key;
        // The file names are part of the key, so the same text as "sample.tc" and as "sample.tbas"
        // counts as two programs and is built in both dialects.
        for (const auto& [name, text] : program.files) key += name + '\n' + text;
        if (!seen.contains(key)) programs << program;
        seen.insert(key);
      }
    }
    // Guards against an empty pass: if the markup of the pages changed and the pattern in
    // samplesOf matched nothing, the loop below would have nothing to build and the test would
    // succeed.
    QVERIFY2(programs.size() >= 10, "the reference pages hold their samples");
    int index = 0;
    for (const HelpProgram& program : programs) {
      // Four module families with two option settings make eight builds for each program, so a
      // sample added to the help lengthens the test by eight builds, or sixteen if its text
      // differs between the languages.
      for (int chip = 1; chip <= 4; ++chip) {
        for (int options : {0, tarn::build::kOptDebug}) {
          // A new folder for each build keeps a .bc file or a header of an earlier one from hiding
          // a failure. It is removed at the end of the pass.
          QTemporaryDir dir;
          BuildOne(dir, program, tools, {++index, chip, options});
          // A failed QVERIFY inside BuildOne returns from BuildOne alone. Without this check the
          // loop would go on building after the first failure.
          if (QTest::currentTestFailed()) return;
        }
      }
    }
  }

  // What the pages say about the compiler and the preprocessor holds: each statement, found on
  // its page in both languages, is built with the real tools and gives the message the page
  // names (or builds without one, where the page says it is accepted).
  void statementsOfThePagesHold() {
    const tarn::build::BuildTools tools = tarn::build::RealTools();
    if (!tarn::build::HaveRealTools(tools)) QSKIP("gpp or avra missing");
    QStringList failures;
    int index = 0;
    for (const Statement& s : kStatements) {
      // Runs over the addresses of the two members rather than their texts, so that the comparison
      // with &s.english tells which language, and so which folder, the phrase belongs to.
      for (const char* const* phrase : {&s.english, &s.german}) {
        const QString folder = phrase == &s.english ? "/Tarnis-Pro-Eng/" : "/Tarnis-Pro-Ger/";
        const QString html = QString::fromUtf8(readAll(kHelpDir + folder + s.page));
        // A phrase that is gone is noted, and the program is built all the same. After a change to
        // the help this shows whether just the wording moved or the statement itself no longer
        // holds.
        if (!html.contains(QString::fromUtf8(*phrase)))
          failures << folder + s.page + " no longer says: " + QString::fromUtf8(*phrase);
      }
      QTemporaryDir dir;
      // The number counts the rows of the table from 1 and becomes part of the project's name: the
      // first row builds "claim1". The output files are found again below by the same number, so
      // it must not change until the row is done.
      const QString lines = BuildMessages(dir, s, tools, ++index);
      // The three texts are filled in by a single arg call, which replaces the markers in one
      // pass; a "%1" that happened to stand in a message would be left as it is.
      const QString where = QStringLiteral("%1 (%2):\n%3").arg(s.page, s.english, lines);
      // Without an expected message just these four words are forbidden, in any case, so that
      // ordinary progress lines do not fail the row. The German words are included because a row
      // can ask for German messages.
      if (s.message == nullptr) {
        static const QRegularExpression error_re(QStringLiteral("error|warning|fehler|warnung"),
                                                 QRegularExpression::CaseInsensitiveOption);
        if (lines.contains(error_re)) failures << "expected no message: " + where;
      } else if (!lines.contains(QString::fromUtf8(s.message))) {
        failures << QStringLiteral("expected \"%1\": ").arg(s.message) + where;
      }
      // Runs the program just built, so this has to come after BuildMessages and while dir still
      // exists. The .bc file is executed, and the .tcsym file beside it goes along so that the
      // global can be found by name.
      if (s.value_global != nullptr) {
        const std::string base = dir.filePath("prj/claim" + QString::number(index)).toStdString();
        const bc_program_run run = run_bc_program(base + ".bc", base + ".tcsym");
        const auto got = run.globals.find(s.value_global);
        // A run that failed is reported with its own error first, as the globals would then say
        // nothing about the statement. A global that is absent is told apart from one with a wrong
        // value by the word "nothing" in the text.
        if (!run.ok)
          failures << "the program does not run: " + QString::fromStdString(run.error) + "\n" +
                          where;
        else if (got == run.globals.end() || got->second != s.value)
          failures << QStringLiteral("expected %1 = %2, got %3: ")
                              .arg(s.value_global, s.value,
                                   got == run.globals.end() ? QStringLiteral("nothing")
                                                            : QString::fromStdString(got->second)) +
                          where;
      }
      // For statements about a file the build writes. In the "mixing.html" row the first global
      // int must get position 2, so claim<n>.def has to hold the line ".equ level = 2".
      if (s.output_line != nullptr) {
        const QString output = dir.filePath("prj/claim" + QString::number(index) + s.output);
        const QStringList got = QString::fromUtf8(readAll(output)).split('\n');
        if (!got.contains(QString::fromUtf8(s.output_line)))
          failures << QStringLiteral("%1 lacks \"%2\": ").arg(s.output, s.output_line) + where;
      }
    }
    // Judged after the last row, so that one run lists all statements that no longer hold, parted
    // by blank lines.
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n\n")));
  }

  // Context Help with Ctrl+F1 on words placed under the caret by mouse clicks and keys.
  void contextHelpOpensThePageOfTheWord() {
    ResetTestSettingsFolder();
    QTemporaryDir dir;
    // The main window looks for its help in "Help" below its program folder. A link there lets the
    // temporary folder act as that folder without a copy of the pages, and it is why the expected
    // paths below start in dir and not in kHelpDir.
    QVERIFY(QFile::link(kHelpDir, dir.filePath("Help")));
    const QString tc = dir.filePath("watch.tc");
    const QString tbas = dir.filePath("count.tbas");
    QVERIFY(writeFile(tc,
                      "#pragma Message \"x\"\nint n;\nvoid main(void)\n{\n"
                      "    while (n < 3) n++;\n    Sleep(5);\n}\n"));
    QVERIFY(writeFile(tbas,
                      "Dim k As Integer\nSub main()\n    Select Case k\n"
                      "    Case 1\n        k = 0\n    End Select\nEnd Sub\n"));
    // This and the recorder are created before the form and so destroyed after it: a message box
    // or a page opened while the window closes is still caught by them. The answer is there so
    // that an unexpected box cannot stall the test; the end of the test then checks that none
    // came.
    ScopedMessageBoxAnswer answer(mrOk);
    ScopedShellRecorder shell;
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, kWaitMs));
    // Set before the first Ctrl+F1, with the trailing slash.
    form.program_folder = dir.path() + "/";
    // Line and column count from 0, as getCursorPosition gives them. The page is relative to the
    // language folder, so one entry serves both languages.
    struct Word {
      QString file;
      int line;
      int column;
      QString page;
    };
    const QList<Word> words = {
        {tc, 1, 0, "tc_types.html#types"},          // int
        {tc, 4, 6, "tc_statements.html#while"},     // while
        {tc, 0, 3, "preprocessor.html#pragma"},     // #pragma, caret inside "pragma"
        {tc, 5, 6, "library.html#misc"},            // Sleep
        {tbas, 0, 1, "tb_types.html#dim"},          // Dim
        {tbas, 2, 7, "tb_statements.html#select"},  // Select
    };
    // Lives outside the language loop, so the German round uses the windows opened in the English
    // one and shows that an open editor follows a change of language.
    QMap<QString, TMDIChild*> children;
    for (int language : {kLangEnglish, kLangGerman}) {
      // The dispatcher is switched first and the form told afterwards, as the form has to apply
      // the language that is then active.
      LangDispatcher::instance().setActiveLanguage(language);
      form.ApplyLanguage();
      const QString folder =
          dir.filePath(language == kLangGerman ? "Help/Tarnis-Pro-Ger/" : "Help/Tarnis-Pro-Eng/");
      for (const Word& w : words) {
        // Each file is opened once; the click that places the caret brings its window forward.
        if (!children.contains(w.file)) children[w.file] = form.OpenEditor(w.file);
        TMDIChild* child = children[w.file];
        QVERIFY(child != nullptr);
        // Lets a window that was just opened be shown and laid out, since placeCaret asks the
        // editor for pixel positions right afterwards.
        QCoreApplication::processEvents();
        placeCaret(*child->SynMem1, w.line, w.column);
        // Checked before the key is pressed: if the click had not brought this window forward, the
        // help would be sought for a word in another file.
        QCOMPARE(form.active_child, child);
        int line = -1, column = -1;
        // Confirms that the caret is where the entry wants it, so that a wrong page below points
        // to the help lookup and not to the mouse and key steps.
        child->SynMem1->getCursorPosition(&line, &column);
        QCOMPARE(line, w.line);
        QCOMPARE(column, w.column);
        QTest::keyClick(child->SynMem1, Qt::Key_F1, Qt::ControlModifier);
        // Looks at the last page opened. If none was, the index is -1, for which value() gives an
        // empty string, and the comparison fails without reading past the list.
        QCOMPARE(shell.opened().value(shell.opened().size() - 1), folder + w.page);
      }
    }
    // Six words in two languages: one page for each key press, and none opened on the side, for
    // example by the change of language.
    QCOMPARE(shell.opened().size(), 12);
    QVERIFY(answer.requests().isEmpty());
    form.close();
  }

 private:
  // A mouse click puts the caret on the line; Home and Right keys take it to the column (Home
  // twice: the first may stop at the line's first non-blank).
  static void placeCaret(tarn::editor::EditorControl& editor, int line, int column) {
    // The click goes to pixels, so the start of the line is turned into a point first. Nothing is
    // scrolled here: the line has to be in view, as it is with these short files.
    const long position = editor.positionFromLineIndex(line, 0);
    const int x = int(editor.SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, position));
    const int y = int(editor.SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, position));
    const int height = int(editor.SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, line));
    // One pixel to the right of the line's start and half a line down, so the click falls inside
    // the first character's cell and not on the border to the margin or to the line above.
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, QPoint(x + 1, y + height / 2));
    int at_line = -1, at_column = -1;
    editor.getCursorPosition(&at_line, &at_column);
    // Pressed only when the caret is not at column 0 yet. At the line's start a further Home could
    // jump to the first non-blank instead, for "    while" to column 4, and the count of Right
    // keys would be off.
    if (at_column != 0) QTest::keyClick(&editor, Qt::Key_Home);
    editor.getCursorPosition(&at_line, &at_column);
    if (at_column != 0) QTest::keyClick(&editor, Qt::Key_Home);
    // One key press moves one character, so the column must not lie beyond the end of the line;
    // Right would go on into the next line there.
    for (int i = 0; i < column; ++i) QTest::keyClick(&editor, Qt::Key_Right);
  }

  // Builds the statement's files as a project of its own and returns the message lines.
  static QString BuildMessages(QTemporaryDir& dir, const Statement& s,
                               const tarn::build::BuildTools& tools, int index) {
    using namespace tarn::build;
    BuildProject project;
    project.chip = s.chip;
    // 1 gives German messages, 2 English ones.
    project.language = s.german_messages ? 1 : 2;
    // Sources and output files share "prj", while "prog" stands in for the program's own folder,
    // with the interpreter images below it.
    project.folder = dir.filePath("prj");
    project.name = QStringLiteral("claim%1").arg(index);
    project.program_folder = dir.filePath("prog");
    // The image is filler, as the program is not run on a module; its length is what counts,
    // because the byte code is placed behind it.
    writeFile(dir.filePath("prog/Interpreter/" + InterpreterFileName(s.chip)),
              QByteArray(s.interpreter_bytes, '\x5a'));
    // The main file is always called "main", so a row can expect a message such as "main.tc(4,1)"
    // whatever its number is. The number goes into the project's name instead.
    const QString main_file = dir.filePath(QStringLiteral("prj/main.") + s.dialect);
    writeFile(main_file, s.source);
    project.files << main_file;
    // The assembler file comes second in the project, behind the source that declares its routines
    // with $asm.
    if (s.assembler != nullptr) {
      writeFile(dir.filePath("prj/routines.asm"), s.assembler);
      project.files << dir.filePath("prj/routines.asm");
    }
    MessageLog log;
    BuildDriver driver(log, tools);
    const BuildResult result = driver.run(project);
    // The text of a message box is appended to the lines, so a statement finds its message whether
    // the build logs it or reports it in a box.
    return log.lines().join('\n') + result.box;
  }

  // The parts of a build that vary between the passes of everySampleBuilds, passed as one braced
  // list.
  struct BuildSetting {
    // Raised for each build, not for each program, so no two builds of a run share a project name.
    int index;
    int chip;
    // 0 for the defaults or kOptDebug, under which DEBUG is defined.
    int options;
  };

  // Returns nothing because QVERIFY leaves the function with a plain return; the caller learns of
  // a failure from QTest::currentTestFailed().
  static void BuildOne(QTemporaryDir& dir, const HelpProgram& program,
                       const tarn::build::BuildTools& tools, const BuildSetting& setting) {
    using namespace tarn::build;
    QVERIFY(dir.isValid());
    BuildProject project;
    project.chip = setting.chip;
    project.options = setting.options;
    project.language = 2;
    project.folder = dir.filePath("prj");
    project.name = QStringLiteral("sample%1").arg(setting.index);
    project.program_folder = dir.filePath("prog");
    QVERIFY(writeFile(dir.filePath("prog/Interpreter/" + InterpreterFileName(setting.chip)),
                      QByteArray(16384, '\x5a')));
    for (const auto& [name, text] : program.files) {
      const QString path = dir.filePath("prj/" + name);
      QVERIFY(writeFile(path, text.toUtf8()));
      // A header is written next to the sources, where #include finds it, but is not listed in the
      // project, as it is not to be compiled by itself.
      if (!name.endsWith(".h")) project.files << path;
    }
    MessageLog log;
    BuildDriver driver(log, tools);
    const BuildResult result = driver.run(project);
    const QString lines = log.lines().join('\n');
    // Names page, module family and options together with the full log, since the same sample is
    // built eight times and may fail in just one of the settings.
    const QString where =
        QStringLiteral("%1 (module family %2, options %3):\n")
            .arg(program.origin, QString::number(setting.chip), QString::number(setting.options)) +
        lines;
    // A build can end with a box instead of a logged line, so both are asked for: that it ran to
    // its end, and that it had nothing to show.
    QVERIFY2(result.finished && result.box.isEmpty(), qPrintable(where + result.box));
    QVERIFY2(result.first_location < 0, qPrintable(where));
    // The English words are enough here, because the project's language is fixed to 2 above.
    static const QRegularExpression error_re(QStringLiteral("error|warning"),
                                             QRegularExpression::CaseInsensitiveOption);
    QVERIFY2(!lines.contains(error_re), qPrintable(where));
    // A build that stays silent but writes no byte code must not pass either.
    QVERIFY2(QFile::exists(dir.filePath("prj/" + project.name + ".bc")), qPrintable(where));
  }
};

// Supplies main() with the application object that the window test needs and runs the private
// slots. The moc file has to be included below because the class with Q_OBJECT is defined in this
// source and not in a header.
QTEST_MAIN(HelpTest)
#include "help_test.moc"
