// F9's build with the real preprocessor and compiler at the edges that each file of a project
// has: control bytes in its text, conditionals that its end closes, literals that its lines leave
// open, text that the preprocessor skips, and headers that only the project holds.
#include "build_edges_fixture.hpp"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace tarn::build {
namespace {

using FileEdgesTest = BuildEdgesTest;

// A file after the one under test that the preprocessor must read: its #error is seen.
const std::pair<QString, QByteArray> kNextError{"next.tc",
                                                "int n;\n#error the next file is read\n"};

// A 0x1A byte is reported at its own line and column: after "  a = 1;", which is eight characters
// long, it stands in column 9. One that comes out of a macro is reported where the macro is used,
// so a.tc(4,7) is the place of EOT and not its #define in h.h. Bytes in skipped text or in a
// comment never reach the compiler and give no message.
TEST_F(FileEdgesTest, ControlBytesAreToldWhereTheyStandOrKeptAsTheyWere) {
  // A row holds its description, the files with their texts, the project files in build order, the
  // messages expected and the variables' expected values. Rows that expect a message leave the
  // values empty. In the first row main.tc still assigns to the a that a.tc declares above the
  // byte, and no message about main.tc is expected.
  check({
      {"0x1A in a source: the files after it are compiled and their faults told",
       {{"a.tc", "int a;\nvoid f(void) {\n  a = 1;\x1a\n}\n"},
        {"b.tbas", "Dim b As Integer\nb = = 1\n"},
        {"main.tc", "void main(void) {\n  a = 2;\n}\n"}},
       {"a.tc", "b.tbas", "main.tc"},
       {"a.tc(3,9): Syntax Error - the byte 0x1A ends the text for the compiler: it is not "
        "allowed here",
        "b.tbas(2,1): Syntax Error - expected 'EOF'  , found 'b'"},
       {}},
      {"0x1A before main: one message, and no byte code",
       {{"a.tc", "int a;\x1a\n"}, kLater},
       {"a.tc", "later.tc"},
       {"a.tc(1,7): Syntax Error - the byte 0x1A ends the text for the compiler: it is not "
        "allowed here"},
       {}},
      {"0x1A in a header's string, and in a macro used elsewhere",
       {{"a.tc", "#include \"h.h\"\nint a;\nvoid main(void) {\n  a = EOT;\n}\n"},
        {"h.h", "char s[4];\n#define EOT 1 +\x1a 2\nvoid g(void) {\n  s = \"x\x1a\";\n}\n"}},
       {"a.tc"},
       {"h.h(4,9): Syntax Error - the byte 0x1A ends the text for the compiler: it is not "
        "allowed here",
        "a.tc(4,7): Syntax Error - the byte 0x1A ends the text for the compiler: it is not "
        "allowed here"},
       {}},
      {"0x1A in skipped text and in a comment",
       {{"a.tc", "int a;\n#if 0\n\x1a\n#endif\n/* \x1a */\n"}, kLater},
       {"a.tc", "later.tc"},
       {},
       kLaterValues},
      {"0x1C and 0x1D in characters and strings stay what they were",
       {{"a.tc",
         "int a;\nint b;\nint c;\nchar s[5];\nvoid main(void) {\n  a = '\x1c';\n  b = '\x1d';\n"
         "  s = \"\x1c\x1d\";\n  c = 5;\n}\n"}},
       {"a.tc"},
       {},
       {{"a", 28}, {"b", 29}, {"c", 5}}},
      {"the same beside an open literal",
       {{"a.tc", "int a;\nvoid f(void) {\n  a = '\x1c\x01;\n}\n"}, kLater},
       {"a.tc", "later.tc"},
       {"a.tc(3,7): Syntax Error - character constant not closed on its line"},
       {}},
  });
}

// The compiler alone reads the same text to the same values as the build.
TEST_F(FileEdgesTest, ControlBytesMeanToTheBuildWhatTheyMeanToTheCompilerAlone) {
  // The C++ escapes put the raw bytes 0x1C and 0x1D between the apostrophes, so the TarnC source
  // holds the control characters themselves and not escape sequences.
  const QByteArray text =
      "int a;\nint b;\nint c;\nvoid main(void) {\n  a = '\x1c';\n  b = '\x1d';\n  c = 7;\n}\n";
  // A character constant has the value of its byte: 0x1C is 28 and 0x1D is 29. The plain 7 shows
  // that the statements after them are still compiled.
  const Values values{{"a", 28}, {"b", 29}, {"c", 7}};
  const BuildResult built = build({{"demo.tc", text}}, {"demo.tc"});
  ASSERT_TRUE(built.succeeded) << dump().toStdString();
  EXPECT_EQ(stored(values), values);

  // The lines the build writes before a source, which the compiler alone needs too.
  QFile source(QDir(prj()).filePath("demo.tc"));
  // WriteOnly truncates, so this replaces the demo.tc that the build has just read with the
  // prefixed text.
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write("#pragma Chip \"KALDO\"\n#pragma IPLen \"4096\"\n#xline 0 \"demo.tc\"\n" + text);
  // Closing flushes the text to disk before another process reads it.
  source.close();
  // The byte code of the build above must go first. Otherwise the last check could read the old
  // demo.bc and pass although the compiler alone wrote nothing.
  QFile::remove(QDir(prj()).filePath("demo.bc"));
  QProcess alone;
  // The compiler gets the bare name demo.tc, which is looked up in its working directory.
  alone.setWorkingDirectory(prj());
  alone.start(tools_.tarncomp, {"-lang_eng", "demo.tc"});
  // The wait is bounded at 60 seconds and also fails when the compiler could not be started, so
  // the exit code is looked at only after a real end.
  ASSERT_TRUE(alone.waitForFinished(60000));
  ASSERT_EQ(alone.exitCode(), 0) << alone.readAllStandardOutput().toStdString();
  EXPECT_EQ(stored(values), values);
}

// F9 on the command line: the files after a 0x1A byte are compiled, and the build fails.
TEST_F(FileEdgesTest, TheProgramsBuildFailsAtAnEndOfTextByte) {
  // The numbered entries under Files set the order: the file with the byte comes first, so that
  // faults reported from b.tbas prove that reading went on past it.
  write("prj/p.tprj",
        "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Projects>\n<Proj1>\n<PrjName value=\"p\"/>\n"
        "<Files>\n<0 value=\"a.tc\"/>\n<1 value=\"b.tbas\"/>\n<2 value=\"main.tc\"/>\n"
        "</Files>\n</Proj1>\n</Projects>\n</DOCUMENT>\n");
  // The byte follows the six characters of "int a;", hence column 7 in the message expected below.
  write("prj/a.tc", "int a;\x1a\n");
  write("prj/b.tbas", "Dim b As Integer\nb = = 1\n");
  write("prj/main.tc", "void main(void) {\n  a = 2;\n}\n");
  QProcess build;
  build.setWorkingDirectory(prj());
  // The project is named relative to the working directory set above, but the messages checked
  // below carry the full path of each file.
  build.start(QStringLiteral(TARN_BUILD_PROJECT_PATH), {"p.tprj"});
  ASSERT_TRUE(build.waitForFinished(120000));
  const QString out = QString::fromUtf8(build.readAllStandardOutput());
  EXPECT_EQ(build.exitCode(), 1) << out.toStdString();
  // Only the start of the message is compared; the table test above holds its full wording.
  EXPECT_TRUE(out.contains(prj() + "/a.tc(1,7): Syntax Error - the byte 0x1A"))
      << out.toStdString();
  EXPECT_TRUE(out.contains(prj() + "/b.tbas(2,1): Syntax Error")) << out.toStdString();
  // The output would take its name from PrjName, so p.bc is the file that a failed build must not
  // leave.
  EXPECT_FALSE(QFileInfo::exists(QDir(prj()).filePath("p.bc")));
}

TEST_F(FileEdgesTest, AConditionalsDirectiveEndsWhereItsFileEnds) {
  // The header is included inside an open #if 1. Were the texts simply joined, a stray #else in
  // h.h would drop "a = 2;", and a stray #endif would leave the includer's own #endif without an
  // #if. The balanced header must leave that branch alone, so a ends as 2 and not 1.
  const QByteArray includer =
      "int a;\nvoid main(void) {\n  a = 1;\n#if 1\n#include \"h.h\"\n  a = 2;\n#endif\n}\n";
  check({
      {"a stray #else in a header does not switch the includer's branch",
       {{"a.tc", includer}, {"h.h", "int h;\n#else\n"}},
       {"a.tc"},
       {"h.h(2,1): Syntax Error - #else without #if in its file"},
       {}},
      {"a stray #elif",
       {{"a.tc", includer}, {"h.h", "  #elif 1\n"}},
       {"a.tc"},
       {"h.h(1,3): Syntax Error - #elif without #if in its file"},
       {}},
      {"a stray #endif is the header's, not the includer's",
       {{"a.tc", includer}, {"h.h", "#ifdef X\n#endif\nint h;\n#endif\n"}},
       {"a.tc"},
       {"h.h(4,1): Syntax Error - #endif without #if in its file"},
       {}},
      {"in a source",
       {{"a.tc", "int a;\n#endif\n"}, kLater},
       {"a.tc", "later.tc"},
       {"a.tc(2,1): Syntax Error - #endif without #if in its file"},
       {}},
      {"a header in skipped text is not read",
       {{"a.tc", "int a;\n#if 0\n#include \"h.h\"\n#endif\n"}, {"h.h", "#endif\n"}, kLater},
       {"a.tc", "later.tc"},
       {},
       kLaterValues},
      {"balanced conditionals in a header",
       {{"a.tc", includer}, {"h.h", "#ifdef X\nint x;\n#else\nint h;\n#endif\n"}},
       {"a.tc"},
       {},
       {{"a", 2}}},
  });
}

// The message points at the quote that opens the literal, and whatever follows on the line (an
// apostrophe, a quote, a comment's start) must not open anything that runs on into the next file.
// The #error in next.tc proves this, as it would go unseen if it were swallowed by a literal or
// comment.
TEST_F(FileEdgesTest, AnOpenLiteralOfAnyShapeGivesOneMessageAndTheNextFileIsRead) {
  check({
      {"a string holding an apostrophe",
       {{"a.tc", "char s[8];\nvoid f(void) {\n  s = \"it's;\n}\n"}, kNextError},
       {"a.tc", "next.tc"},
       {"a.tc(3,7): Syntax Error - string not closed on its line",
        "next.tc(2) : error: the next file is read"},
       {}},
      {"a character holding a quote",
       {{"a.tc", "char c;\nvoid f(void) {\n  c = '\";\n}\n"}, kNextError},
       {"a.tc", "next.tc"},
       {"a.tc(3,7): Syntax Error - character constant not closed on its line",
        "next.tc(2) : error: the next file is read"},
       {}},
      {"a string holding a comment's start",
       {{"a.tc", "char s[8];\nvoid f(void) {\n  s = \"a /* b;\n}\n"}, kNextError},
       {"a.tc", "next.tc"},
       {"a.tc(3,7): Syntax Error - string not closed on its line",
        "next.tc(2) : error: the next file is read"},
       {}},
      {"a header's #define ending in a quoted quote",
       {{"a.tc", "#include \"q.h\"\nchar s[8];\nvoid f(void) {\n  s = Q;\n}\n"},
        {"q.h", "#define Q \"a\\\"\n"},
        kNextError},
       {"a.tc", "next.tc"},
       {"q.h(1,11): Syntax Error - string not closed on its line",
        "next.tc(2) : error: the next file is read"},
       {}},
  });
}

// Text under a false condition need not be valid TarnC, so loose quotes and comment starts in it
// are no faults, and the #endif after them must still be found. Its includes must not be opened
// either: reading /dev/zero would never end. The last row includes the same folder outside a
// conditional and does get a message.
TEST_F(FileEdgesTest, SkippedTextGivesNoMessageAndOpensNothing) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath("prj"));
  QByteArray chain;
  // Only c1.h is named in the skipped part; the other headers would be reached by following it.
  Files deep{{"a.tc", "int a;\n#if 0\n#include \"c1.h\"\n#endif\n"}, kLater};
  // Each header includes the next one, and c260.h names a c261.h that is not among the files.
  // Following the chain would therefore pass the limit of 40 include levels, so a build without
  // messages shows that it was not followed.
  for (int i = 1; i <= 260; ++i)
    deep.push_back({QString("c%1.h").arg(i), QString("#include \"c%1.h\"\n").arg(i + 1).toUtf8()});
  check({
      {"an apostrophe before a quote",
       {{"a.tc", "int a;\n#if 0\nWe don't say \"hello\n#endif\n"}, kLater},
       {"a.tc", "later.tc"},
       {},
       kLaterValues},
      {"a quote before an apostrophe, in a false #ifdef",
       {{"a.tc", "int a;\n#ifdef NOT_THERE\n\"don't\n#endif\n"}, kLater},
       {"a.tc", "later.tc"},
       {},
       kLaterValues},
      {"an apostrophe before a comment's start",
       {{"a.tc", "int a;\n#if 0\ndon't /* x\n#endif\n"}, kLater},
       {"a.tc", "later.tc"},
       {},
       kLaterValues},
      {"text after a comment spanning lines on a directive's line",
       {{"a.tc", "int a;\n#if 0\n#undef X /* a\n  b */ Y\n#endif\n"}, kLater},
       {"a.tc", "later.tc"},
       {},
       kLaterValues},
      {"includes of a folder and a device",
       {{"a.tc", "int a;\n#if 0\n#include \"sub\"\n#include \"/dev/zero\"\n#endif\n"},
        {"sub/x.h", ""},
        kLater},
       {"a.tc", "later.tc"},
       {},
       kLaterValues},
      {"a chain of 260 headers", deep, {"a.tc", "later.tc"}, {}, kLaterValues},
      {"the same includes read are refused where they stand",
       {{"a.tc", "int a;\n#include \"sub\"\n"}, {"sub/x.h", ""}, kLater},
       {"a.tc", "later.tc"},
       {"a.tc(2): Error - #include names sub, which is not a file"},
       {}},
  });
}

// An include is looked up beside its includer, then in the project's folder, and nowhere else. In
// the near.h row the copy in sub declares a while the one in the project's folder declares wrong,
// so taking the wrong copy would leave a undeclared. The quoted and the bracketed form are both
// tested with names of system headers.
TEST_F(FileEdgesTest, HeadersComeFromTheProjectAlone) {
  Files chain{{"a.tc", "#include \"h1.h\"\n"}, kLater};
  // h1.h to h60.h each include the next, so the chain is longer than the limit: h40.h stands at
  // level 40 and its include of h41.h is the one refused.
  for (int i = 1; i <= 60; ++i)
    chain.push_back({QString("h%1.h").arg(i), QString("#include \"h%1.h\"\n").arg(i + 1).toUtf8()});
  chain.push_back({"h61.h", "int a;\n"});
  Files nested{{"a.tc", "#include \"d1.h\"\n"}, kLater};
  // The loop stops at d39.h, which includes d40.h. That header is thus at level 40, the deepest
  // still allowed, and the fault must come from what it holds.
  for (int i = 1; i < 40; ++i)
    nested.push_back(
        {QString("d%1.h").arg(i), QString("#include \"d%1.h\"\n").arg(i + 1).toUtf8()});
  QByteArray deepest =
      "#define F(x) [x]\n#define G(x) F(F(x))\n#define H(x) G(G(x))\n#define I(x) H(H(x))\n";
  for (int i = 0; i < 20; ++i) deepest += "#if 1\n";
  deepest += "int a = I(I(I(1)));\n";
  // As many #endif as #if keep the header balanced, so that depth is its only fault.
  for (int i = 0; i < 20; ++i) deepest += "#endif\n";
  nested.push_back({"d40.h", deepest});
  const QString kTooDeepForGpp =
      "nested deeper than the preprocessor reads (48 levels of includes, with the #if and macro "
      "calls inside them)";
  check({
      {"a system header the project does not hold",
       {{"a.tc", "#include <cpio.h>\nint a;\n"}, kLater},
       {"a.tc", "later.tc"},
       {"a.tc(1) : error: Requested include file not found: cpio.h"},
       {}},
      {"the same in quotes, in a header",
       {{"a.tc", "#include \"h.h\"\n"}, {"h.h", "int a;\n#include \"stdio.h\"\n"}, kLater},
       {"a.tc", "later.tc"},
       {"h.h(2) : error: Requested include file not found: stdio.h"},
       {}},
      {"beside the includer first, then in the project's folder",
       {{"a.tc", "#include \"sub/inner.h\"\n"},
        {"sub/inner.h", "#include \"near.h\"\n#include \"far.h\"\n"},
        {"sub/near.h", "int a;\n"},
        {"near.h", "int wrong;\n"},
        {"far.h", "int b;\nvoid main(void) {\n  a = 3;\n  b = 4;\n}\n"}},
       {"a.tc"},
       {},
       {{"a", 3}, {"b", 4}}},
      {"a project's header named like a system one",
       {{"a.tc", "#include <cpio.h>\n"}, {"cpio.h", "int a;\n"}, kLater},
       {"a.tc", "later.tc"},
       {},
       kLaterValues},
      {"a header that includes itself without a guard",
       {{"a.tc", "#include \"self.h\"\n"}, {"self.h", "int s;\n#include \"self.h\"\n"}, kLater},
       {"a.tc", "later.tc"},
       {"self.h(2): Error - " + kTooDeepForGpp},
       {}},
      {"conditionals and macro calls in a header as deep as the build allows",
       nested,
       {"a.tc", "later.tc"},
       {"d40.h(25): Error - " + kTooDeepForGpp},
       {}},
      {"a chain deeper than the preprocessor's limit",
       chain,
       {"a.tc", "later.tc"},
       {"h40.h(1): Error - #include \"h41.h\": includes nest deeper than 40 levels"},
       {}},
  });
}

}  // namespace
}  // namespace tarn::build
