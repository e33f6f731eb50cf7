// The shell commands' computations: pin keywords, terminal rows, parameter hints, the
// completion list, tool entries and their parameters, and the help index.
#include "active_language.hpp"
#include "shell_commands.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using tarn::editor::CompletionWord;

namespace {

// Leave dims out for a plain variable; an array has one size for each dimension.
TSymVar var(const char* name, uint16_t type, uint32_t flags, std::vector<uint16_t> dims = {}) {
  TSymVar v;
  v.name = name;
  v.type = type;
  v.flags = flags;
  v.dims = std::move(dims);
  return v;
}

// Bits to be combined with |. Only variables with kParam appear in a hint. kRef puts "ByRef"
// before a name in a .tbas file and "[]" after it in a .tc file; kArray adds the sizes.
constexpr uint32_t kParam = 0x400, kRef = 0x20, kArray = 0x8;

}  // namespace

// Without an open project the chip argument has no effect: chips 1 and 2 both give ORSKA. A
// language that is neither German nor English gives an empty keyword, with or without a project.
TEST(PinAssignment, KeywordByLanguageProjectAndChip) {
  struct Case {
    int language;
    bool open;
    int chip;
    const char* keyword;
  };
  const Case cases[] = {
      {kLangGerman, true, 1, "Pinzuordnung Kaldo"},
      {kLangGerman, true, 2, "Pinzuordnung Virna"},
      {kLangGerman, true, 3, "Pinzuordnung VirnaNet"},
      {kLangGerman, true, 4, "Pinzuordnung ORSKA"},
      {kLangEnglish, true, 1, "Pin Assignment Kaldo"},
      {kLangEnglish, true, 3, "Pin Assignment VirnaNet"},
      {kLangEnglish, false, 1, "Pin Assignment ORSKA"},  // no project: model 4
      {kLangGerman, false, 2, "Pinzuordnung ORSKA"},
      {kLangEnglish, true, 0, "Pin Assignment ORSKA"},  // outside 1 to 4: 4
      {kLangEnglish, true, 5, "Pin Assignment ORSKA"},
      {kLangEnglish, true, -1, "Pin Assignment ORSKA"},
      {3, true, 1, ""},
      {0, false, 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PinAssignmentKeyword(c.language, c.open, c.chip), QString::fromUtf8(c.keyword))
        << c.language << " " << c.open << " " << c.chip;
}

// The expected values fit (height - 33) / 13 rounded down, with anything under two rows counted as
// 0. So 58 gives 25 / 13 = 1 and thus 0, 59 gives 26 / 13 = 2, and 190 gives 157 / 13 = 12.
TEST(Panel2Resize, RowsOfTheOutputTerminal) {
  const std::pair<int, int> cases[] = {{0, 0},  {33, 0}, {40, 0}, {46, 0},   {58, 0},
                                       {59, 2}, {71, 2}, {72, 3}, {190, 12}, {-5, 0}};
  for (auto [height, rows] : cases) EXPECT_EQ(TerminalRows(height), rows) << height;
}

TEST(ParameterHint, BothLanguages) {
  TSymScope basic;
  basic.name = "Fill";
  // The last variable has no kParam and must be missing from the hint: it is a local, not a
  // parameter.
  basic.vars = {var("count", 33, kParam | kRef), var("buffer", 34, kParam | kArray, {10}),
                var("i", 33, 0)};
  EXPECT_EQ(BuildParameterHint(basic, "/p/main.tbas", "*no Parameter*"),
            "ByRef count As Integer, buffer(10) As Byte");
  // The extension chooses the dialect in upper case too. The last argument is used only when there
  // are no parameters, so changing it makes no difference here.
  EXPECT_EQ(BuildParameterHint(basic, "/p/MAIN.TBAS", "x"),
            "ByRef count As Integer, buffer(10) As Byte");

  TSymScope c;
  c.vars = {var("values", 33, kParam | kArray, {5})};
  EXPECT_EQ(BuildParameterHint(c, "a.tc", "-"), "int values[5]");

  TSymScope both;
  // Each dimension gets its own pair of brackets, so {2, 3} becomes m[2][3] in one dialect and
  // m(2)(3) in the other.
  both.vars = {var("p", 40, kParam | kRef), var("m", 41, kParam | kArray, {2, 3}),
               var("d", 37, kParam)};
  EXPECT_EQ(BuildParameterHint(both, "a.tc", "-"), "string p[], float m[2][3], dword d");
  EXPECT_EQ(BuildParameterHint(both, "a.tbas", "-"),
            "ByRef p As String, m(2)(3) As Single, d As ULong");
}

// A parameter whose type code has no name still appears, by its name alone. The .tbas form then
// drops "As" as well, while ByRef and [] stay. Code 42 does have a name, void, and 43 is already
// outside.
TEST(ParameterHint, TypeCodesOutsideTheTableHaveNoName) {
  TSymScope scope;
  scope.vars = {var("a", 31, kParam), var("b", 43, kParam), var("c", 46, kParam | kRef),
                var("e", 42, kParam)};
  EXPECT_EQ(BuildParameterHint(scope, "x.tc", "-"), "a, b, c[], void e");
  EXPECT_EQ(BuildParameterHint(scope, "x.tbas", "-"), "a, b, ByRef c, e As void");
}

// Two outcomes must stay apart: a source file whose function has no parameters returns the
// caller's text, while a file of another kind returns no hint at all.
TEST(ParameterHint, NoParametersAndOtherFiles) {
  TSymScope locals_only;
  locals_only.vars = {var("i", 33, 0), var("s", 40, kArray, {4})};
  EXPECT_EQ(BuildParameterHint(locals_only, "a.tc", "*no Parameter*"), "*no Parameter*");
  EXPECT_EQ(BuildParameterHint(TSymScope{}, "a.tbas", "*keine Parameter*"), "*keine Parameter*");
  // The whole extension of the file name has to match: "a.tcx" only begins like one, "tc" has no
  // dot, and in "dir.tc/file.txt" the matching part belongs to the folder.
  for (const char* name : {"a.asm", "a.tcx", "a", "", "tc", "dir.tc/file.txt"})
    EXPECT_FALSE(BuildParameterHint(locals_only, name, "-")) << name;
}

TEST(Completion, SortedWithoutDuplicatesFirstOneStays) {
  // The same word comes in two spellings and once more exactly repeated, so this list alone holds
  // three entries that must become one.
  const QList<CompletionWord> words = {
      {"CAN_125K", 2}, {"while", 1}, {"can_125k", 2}, {"Abs( )", 3}, {"CAN_125K", 2}};
  // The ten entries of the three lists shrink to six. Words are compared without regard to case
  // and the earliest spelling wins, also across lists: "Abs( )" from the first list stays and
  // "abs( )" from the second goes.
  const auto list = BuildCompletionList(words, {{"abs( )", 3}, {"main( )", 3}},
                                        {{"Counter", 4}, {"counter", 4}, {"x", 4}});
  QStringList got;
  for (const CompletionWord& w : list) got << QStringLiteral("%1/%2").arg(w.word).arg(w.kind);
  // Sorting ignores case as well; otherwise "Counter" and the other capitals would not mix with
  // the small letters by rule but stand before them all.
  EXPECT_EQ(got,
            (QStringList{"Abs( )/3", "CAN_125K/2", "Counter/4", "main( )/3", "while/1", "x/4"}));
}

// The column counts the characters before the caret, and text after it is ignored. The name
// belongs to the innermost call still open there: in "f(g(1), " g is already closed and f is
// found, while in "f(g(1" it is g. Spaces between name and bracket don't matter.
TEST(Completion, FunctionBeforeTheCaret) {
  struct Case {
    const char* line;
    int column;
    const char* name;
  };
  const Case cases[] = {
      {"  x = Max( )", 11, "Max"}, {"Max(a, b)", 7, "Max"}, {"f(g(1), ", 8, "f"},
      {"f(g(1", 5, "g"},           {"Sub  (x", 7, "Sub"},   {"no call", 7, ""},
      {"Max( )", 0, ""},           {"done(1) + 2", 11, ""}, {"a_b2(", 5, "a_b2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FunctionBeforeCaret(c.line, c.column), QString::fromLatin1(c.name))
        << c.line << " @" << c.column;
}

TEST(Tools, OnlyCompleteEntries) {
  // The list is read in threes: name, program, parameters. The second group has no name, the third
  // no program, and the last lacks its third string, so two tools of five remain. Empty parameters
  // are allowed, as Term shows.
  const QStringList list = {"Edit", "/usr/bin/ed",   "-s", "",     "/bin/x",   "", "Calc", "", "",
                            "Term", "/usr/bin/term", "",   "Half", "/bin/half"};
  const auto tools = ToolsFromList(list);
  ASSERT_EQ(tools.size(), 2);
  EXPECT_EQ(tools[0].name, "Edit");
  EXPECT_EQ(tools[0].program, "/usr/bin/ed");
  EXPECT_EQ(tools[0].parameters, "-s");
  EXPECT_EQ(tools[1].name, "Term");
  EXPECT_TRUE(ToolsFromList({}).isEmpty());
  EXPECT_TRUE(ToolsFromList({"a", "b"}).isEmpty());
}

TEST(Tools, ParametersSplitAsAShellWouldWithoutExpanding) {
  struct Case {
    const char* text;
    QStringList args;
  };
  // Quoted and unquoted pieces that touch form one argument, and an empty pair of quotes is an
  // argument too. Outside quotes a backslash keeps the next character as it is; within double
  // quotes it stays when what follows is an ordinary letter, so \n remains two characters.
  // Variables, wildcards and command signs come through as plain text.
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"-a  -b\tc", {"-a", "-b", "c"}},
      {"'one two' \"three four\"", {"one two", "three four"}},
      {"a'b c'd", {"ab cd"}},
      {"\"\" ''", {"", ""}},
      {"\"say \\\"hi\\\"\" \\$HOME", {"say \"hi\"", "$HOME"}},
      {"'$HOME' ~ * `id` ; rm", {"$HOME", "~", "*", "`id`", ";", "rm"}},
      {"a\\ b", {"a b"}},
      {"\"a\\nb\"", {"a\\nb"}},
      {"'it''s'", {"its"}},
  };
  for (const Case& c : cases) {
    const auto args = SplitToolParameters(QString::fromUtf8(c.text));
    // An empty list is a valid result, for blank text. Only a quote left open gives no result, so
    // this must be checked before the value is read.
    ASSERT_TRUE(args) << c.text;
    EXPECT_EQ(*args, c.args) << c.text;
  }
  for (const char* open : {"'abc", "\"abc", "a \"b\" 'c"})
    EXPECT_FALSE(SplitToolParameters(QString::fromUtf8(open))) << open;
}

TEST(Tools, StartFailuresAreReported) {
  QString error;
  // Two different causes: here the program does not exist, and below the program is given as
  // /bin/true but its parameters have an open quote.
  EXPECT_FALSE(StartExternalTool({"x", "/nonexistent/tool", ""}, &error));
  EXPECT_FALSE(error.isEmpty());
  // Cleared so that the second check can't pass on the text left by the first failure.
  error.clear();
  EXPECT_FALSE(StartExternalTool({"x", "/bin/true", "'open"}, &error));
  EXPECT_FALSE(error.isEmpty());
}

// Writes the English help's keyword index with `text` below `dir`; returns the help folder.
static QString writeKeywordIndex(const QTemporaryDir& dir, const QByteArray& text) {
  // The folder has to be named like the .chm file without its extension, as HelpIndex derives it
  // from that name.
  const QString folder = dir.filePath("Help/Tarnis-Pro-Eng");
  QDir().mkpath(folder);
  QFile index(folder + "/keywords.txt");
  // A failed open is not reported here; the tests check that the file exists before they use the
  // index.
  if (index.open(QIODevice::WriteOnly)) index.write(text);
  return folder;
}

TEST(Help, KeywordsOpenTheirPagesAndUnknownOnesTheIndex) {
  QTemporaryDir dir;
  // Blanks around "=" are dropped, and a page may carry an anchor after "#". Evil and Abs name
  // pages outside the help folder, and the last line has no "=", so none of the three counts as an
  // entry.
  const QString folder =
      writeKeywordIndex(dir,
                        "# keyword=page\nASCII=ascii.html\nLCD Matrix = lcd.html#matrix\n"
                        "Pin Assignment ORSKA=pins.html#orska\nEvil=../../etc/passwd\nAbs=/etc/x\n"
                        "broken line\n");
  ASSERT_TRUE(QFile::exists(folder + "/keywords.txt"));
  // Only the name of the .chm file is used: the test never creates such a file, just the folder
  // beside it.
  const HelpIndex help(dir.filePath("Help/Tarnis-Pro-Eng.chm"));
  EXPECT_EQ(help.folder(), folder);
  EXPECT_EQ(help.contentsPage(), folder + "/index.html");
  EXPECT_EQ(help.pageFor("ASCII"), folder + "/ascii.html");
  EXPECT_EQ(help.pageFor("ascii"), folder + "/ascii.html");
  EXPECT_EQ(help.pageFor("LCD Matrix"), folder + "/lcd.html#matrix");
  EXPECT_EQ(help.pageFor("Pin Assignment ORSKA"), folder + "/pins.html#orska");
  // The fallback is the page that lists the keywords, not the contents page.
  for (const char* unknown : {"nothing", "", "Evil", "Abs", "broken line"})
    EXPECT_EQ(help.pageFor(unknown), folder + "/keywords.html") << unknown;
  // Without an index file every keyword opens the index page.
  const HelpIndex none(dir.filePath("Help/Tarnis-Pro-Ger.chm"));
  EXPECT_EQ(none.pageFor("ASCII"), dir.filePath("Help/Tarnis-Pro-Ger/keywords.html"));
}

// A word that is a keyword of both dialects opens each dialect's own page; a directive keeps
// its "#" (a line that starts with "# " is a comment, "#pragma" is a keyword).
TEST(Help, DialectEntriesComeBeforeTheOnesForAll) {
  QTemporaryDir dir;
  const QString folder =
      writeKeywordIndex(dir,
                        "# comment=nothing.html\ntc:while=tc.html#loops\ntbas:While=tb.html#loops\n"
                        "while=general.html\n#pragma=pre.html#pragma\ntbas:Case=tb.html#select\n"
                        "tc: =empty.html\nxx:int=x.html\n");
  ASSERT_TRUE(QFile::exists(folder + "/keywords.txt"));
  const HelpIndex help(dir.filePath("Help/Tarnis-Pro-Eng.chm"));
  struct Case {
    const char* keyword;
    const char* dialect;
    const char* page;
  };
  // The lookup tries the entry for the given dialect first and then the one without a dialect,
  // ignoring case in both. "case" exists for tbas only, so tc and an empty dialect both end at the
  // index page. A prefix that is no known dialect, as in "xx:int", is simply part of the keyword.
  for (const Case& c :
       {Case{"while", "tc", "tc.html#loops"}, Case{"WHILE", "tbas", "tb.html#loops"},
        Case{"while", "", "general.html"}, Case{"#pragma", "tc", "pre.html#pragma"},
        Case{"#PRAGMA", "tbas", "pre.html#pragma"}, Case{"case", "tbas", "tb.html#select"},
        Case{"case", "tc", "keywords.html"}, Case{"case", "", "keywords.html"},
        Case{"comment", "", "keywords.html"}, Case{"pragma", "tc", "keywords.html"},
        Case{"xx:int", "", "x.html"}})
    EXPECT_EQ(help.pageFor(c.keyword, c.dialect), folder + "/" + c.page)
        << c.keyword << " " << c.dialect;
}

// The second argument is the character just before the word. "#" and "$" are put in front, but not
// twice when the word already has the sign; other characters are ignored, and an empty word stays
// empty. The dialect comes from the file's extension in lower case, and is empty for other files
// or a name without one.
TEST(Help, KeywordTakesTheSignBeforeTheWordAndTheFileItsDialect) {
  EXPECT_EQ(HelpKeyword("pragma", '#'), "#pragma");
  EXPECT_EQ(HelpKeyword("opc", '$'), "$opc");
  EXPECT_EQ(HelpKeyword("#pragma", '#'), "#pragma");
  EXPECT_EQ(HelpKeyword("while", ' '), "while");
  EXPECT_EQ(HelpKeyword("Sleep", '('), "Sleep");
  EXPECT_EQ(HelpKeyword("", '#'), "");
  EXPECT_EQ(HelpDialect("/p/a.TC"), "tc");
  EXPECT_EQ(HelpDialect("/p/b.tbas"), "tbas");
  EXPECT_EQ(HelpDialect("/p/c.asm"), "");
  EXPECT_EQ(HelpDialect("Unbenannt"), "");
}

// The help that ships: every keyword a command asks for has a page of its own in both
// languages (an unknown keyword would open the index instead).
TEST(HelpIndex, ShippedHelpHasAPageForEveryCommandKeyword) {
  for (int language : {kLangGerman, kLangEnglish}) {
    const QString chm = language == kLangGerman ? "Tarnis-Pro-Ger.chm" : "Tarnis-Pro-Eng.chm";
    const HelpIndex help(QStringLiteral(TARN_HELP_DIR "/") + chm);
    QStringList keywords = {"ASCII", "LCD Matrix"};
    // The keywords come from the same function the command uses, so a changed chip name with no
    // matching help entry fails here.
    for (int chip = 1; chip <= 4; ++chip) keywords << PinAssignmentKeyword(language, true, chip);
    for (const QString& keyword : keywords) {
      const QString page = help.pageFor(keyword);
      EXPECT_NE(page, help.indexPage()) << chm.toStdString() << ": " << keyword.toStdString();
      // The anchor after "#" is cut off, as it is not part of the file's name on disk.
      EXPECT_TRUE(QFile::exists(page.section(QLatin1Char('#'), 0, 0))) << page.toStdString();
    }
    EXPECT_TRUE(QFile::exists(help.contentsPage()));
    EXPECT_TRUE(QFile::exists(help.indexPage()));
  }
}

TEST(Demos, StartFolderFallsBackToTheShippedExamples) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString demos = dir.filePath("Demos");
  const QString program = dir.filePath("program") + "/";
  const QString examples = dir.filePath("program/Examples");
  // The order of the steps matters, as each one creates the folder that changes the next answer.
  // With neither folder there, the demo folder is returned even though it does not exist.
  EXPECT_EQ(DemoStartFolder(demos, program), demos);  // neither exists
  ASSERT_TRUE(QDir().mkpath(examples));
  EXPECT_EQ(DemoStartFolder(demos, program), examples);
  // An empty program folder means there are no examples to fall back to, even though the examples
  // folder exists by now.
  EXPECT_EQ(DemoStartFolder(demos, QString()), demos);
  ASSERT_TRUE(QDir().mkpath(demos));
  // Once the demo folder exists it wins over the examples.
  EXPECT_EQ(DemoStartFolder(demos, program), demos);
}

TEST(Demos, FolderInTheDocuments) {
  // Only the end of the path is compared, because the documents folder it starts with differs from
  // one user to another.
  EXPECT_TRUE(DemoFolder().endsWith("/Tarnis Pro Demos/Demos Ver 2.31"));
  EXPECT_TRUE(ProductWebPage().startsWith("https://"));
}
