// F9's build with the real preprocessor and compiler at the edges of the project's files: what a
// file leaves open ends with it and is reported where it opens, without touching the files after
// it; text that the preprocessor skips gives no message; a comment that spans lines means to the
// build what it means to the compiler; and a source's #line reaches the compiler. Every project
// that builds is checked for the values its program stores.
#include "build_edges_fixture.hpp"

#include <gtest/gtest.h>

namespace tarn::build {
namespace {

// Most faults here have a closed twin, so a refusal comes from the missing end and not from the
// rest of the text. The faulty projects list no stored values, because one open file fails the
// whole build. Even then later.tc must add no message of its own, which it would if the open
// comment, conditional or string ran on into it.
TEST_F(BuildEdgesTest, WhatAFileLeavesOpenEndsWithItWithOneError) {
  check({
      {"a header guard without its #endif",
       {{"a.tc", "#include \"g.h\"\nint a;\n"},
        {"g.h", "#ifndef G_H\n#define G_H\nint g;\n"},
        kLater},
       {"a.tc", "later.tc"},
       {"g.h(1,1): Syntax Error - #ifndef without #endif before the end of the file"},
       {}},
      {"the same header closed",
       {{"a.tc", "#include \"g.h\"\nint a;\n"},
        {"g.h", "#ifndef G_H\n#define G_H\nint g;\n#endif\n"},
        kLater},
       {"a.tc", "later.tc"},
       {},
       kLaterValues},
      {"#ifdef DEBUG as a file's last lines",
       {{"a.tc", "int a;\n  #ifdef DEBUG\nint dbg;\n"}, kLater},
       {"a.tc", "later.tc"},
       {"a.tc(2,3): Syntax Error - #ifdef without #endif before the end of the file"},
       {}},
      {"nested conditionals: the outer one is named",
       {{"a.tc", "int a;\n#if 0\n#ifdef X\n#endif\n#ifndef Y\n"}, kLater},
       {"a.tc", "later.tc"},
       {"a.tc(2,1): Syntax Error - #if without #endif before the end of the file"},
       {}},
      {"the conditionals closed",
       {{"a.tc", "int a;\n#ifdef DEBUG\nint dbg;\n#endif\n"}, kLater},
       {"a.tc", "later.tc"},
       {},
       kLaterValues},
      {"a comment without its end",
       {{"a.tc", "int a;\nvoid f(void) {\n}\n\t/* open\nvoid g(void) {\n}\n"}, kLater},
       {"a.tc", "later.tc"},
       {"a.tc(4,9): Syntax Error - comment not closed before the end of the file"},
       {}},
      {"the comment closed",
       {{"a.tc", "int a;\nvoid f(void) {\n}\n\t/* open */\nvoid g(void) {\n}\n"}, kLater},
       {"a.tc", "later.tc"},
       {},
       kLaterValues},
      {"a string without its end",
       {{"a.tc",
         "int a;\nint length(char t[]) { return 0; }\nvoid f(void) {\n  a = length(\"abc);\n}\n"},
        kLater},
       {"a.tc", "later.tc"},
       {"a.tc(4,14): Syntax Error - string not closed on its line"},
       {}},
      {"a character without its end",
       {{"a.tc", "int a;\nvoid f(void) {\n  a = 'x;\n}\n"}, kLater},
       {"a.tc", "later.tc"},
       {"a.tc(3,7): Syntax Error - character constant not closed on its line"},
       {}},
      {"a TarnBasic string without its end",
       {{"a.tbas",
         "Sub f(ByRef t As Char) As Integer\n    Return 0\nEnd Sub\nSub g()\n    f(\"abc)\n"
         "End Sub\n"},
        {"later.tc", "int a;\nint b;\nvoid main(void) {\n  a = 1;\n  b = 7;\n}\n"}},
       {"a.tbas", "later.tc"},
       {"a.tbas(5,7): Syntax Error - string not closed on its line"},
       {}},
      {"the literals closed",
       {{"a.tc",
         "int a;\nint length(char t[]) { return 0; }\nvoid f(void) {\n  a = length(\"abc\");\n"
         "  a = 'x';\n}\n"},
        kLater},
       {"a.tc", "later.tc"},
       {},
       kLaterValues},
      {"each file's own fault, and the file after them read as it stands",
       {{"a.tc", "int a;\n/* open\n"},
        {"b.tc", "#include \"g.h\"\nint c;\n#ifdef DEBUG\n"},
        {"g.h", "int g;\n"},
        {"c.tc", "int d;\n#include \"nowhere.h\"\n"},
        kLater},
       {"a.tc", "b.tc", "c.tc", "later.tc"},
       {"a.tc(2,1): Syntax Error - comment not closed before the end of the file",
        "b.tc(3,1): Syntax Error - #ifdef without #endif before the end of the file",
        "c.tc(2) : error: Requested include file not found: nowhere.h"},
       {}},
  });
}

// An empty message list is half of the check; the stored values show that the code after the
// skipped text was still compiled.
TEST_F(BuildEdgesTest, TextThePreprocessorSkipsGivesNoMessage) {
  // The macro case is the one whose text is not skipped. An apostrophe opens a comment in
  // TarnBasic, so one taken that way inside MSG would cut off the closing quote and break the call
  // of put. It checks b alone, which is set after that call.
  check({
      {"#error with an apostrophe in a false #ifdef",
       {{"a.tc", "int a;\n#ifdef NOT_THERE\n#error This program doesn't fit\n#endif\n"}, kLater},
       {"a.tc", "later.tc"},
       {},
       kLaterValues},
      {"an apostrophe and an open string in #if 0",
       {{"a.tc", "int a;\n#if 0\nit's not built\n\"nor this\n#endif\n"}, kLater},
       {"a.tc", "later.tc"},
       {},
       kLaterValues},
      {"the same in a header",
       {{"a.tc", "#include \"g.h\"\n"}, {"g.h", "int a;\n#if 0\nit's not built\n#endif\n"}, kLater},
       {"a.tc", "later.tc"},
       {},
       kLaterValues},
      {"a TarnBasic macro whose string holds an apostrophe",
       {{"a.tbas",
         "#define MSG \"it's\"\nDim a As Integer\nDim b As Integer\n"
         "Sub put(ByRef t As Char) As Integer\n    Return 0\nEnd Sub\n"
         "Sub main()\n    a = put(MSG)\n    b = 7\nEnd Sub\n"}},
       {"a.tbas"},
       {},
       {{"b", 7}}},
      {"an open TarnBasic string in #if 0",
       {{"a.tbas", "Dim a As Integer\n#if 0\n    s = \"open\n#endif\n"}, kLater},
       {"a.tbas", "later.tc"},
       {},
       kLaterValues},
  });
}

// A comment counts as one blank even across line ends, so the statement or directive it began in
// goes on after it.
TEST_F(BuildEdgesTest, ACommentSpanningLinesMeansWhatItMeansToTheCompiler) {
  check({
      {"a TarnBasic statement goes on after a comment",
       {{"a.tbas",
         "Dim a As Integer\nDim b As Integer\nSub main()\n    a = 40 /* mid-line\n"
         "    comment */ + 2\n    b = 40/* one\n\n  three */ + 3\nEnd Sub\n"}},
       {"a.tbas"},
       {},
       {{"a", 42}, {"b", 43}}},
      {"a TarnC #define ends after a comment",
       {{"a.tc",
         "#define SEVEN 3 /* three\n   lines\n   and more */ + 4\nint a;\nint b;\n"
         "void main(void) {\n  a = SEVEN * 2;\n  b = 7;\n}\n"}},
       {"a.tc"},
       {},
       {{"a", 11}, {"b", 7}}},
      {"a TarnBasic #define ends after a comment",
       {{"a.tbas",
         "#define SEVEN 3 /* … \n … */ + 4\nDim a As Integer\nSub main()\n    a = SEVEN * 2\n"
         "End Sub\n"}},
       {"a.tbas"},
       {},
       {{"a", 11}}},
      {"text after a comment on an #ifdef line is refused",
       {{"a.tc", "int a;\n#ifdef TARNC /* a\n   b */ int y;\n#endif\n"}, kLater},
       {"a.tc", "later.tc"},
       {"a.tc(3,9): Syntax Error - text after a comment spanning lines belongs to the #ifdef "
        "line: close the comment on its line or put the text on a line of its own"},
       {}},
  });
}

// The projects that build name files that do not exist in them, so the name in a #line serves for
// locations and need not lead to a file.
TEST_F(BuildEdgesTest, ASourcesLineDirectiveReachesTheCompiler) {
  check({
      {"#line with a file name",
       {{"a.tc", "int a;\n#line 100 \"hello.tc\"\nvoid main(void) {\n  a = 5;\n}\n"}},
       {"a.tc"},
       {},
       {{"a", 5}}},
      {"#line with blanks after the #",
       {{"a.tc", "int a;\n#  line 100 \"hello.tc\"\nvoid main(void) {\n  a = 6;\n}\n"}},
       {"a.tc"},
       {},
       {{"a", 6}}},
      {"messages after it count from it",
       {{"a.tc", "int a;\n#line 100 \"a.tc\"\nvoid main(void) {\n  a = = 5;\n}\n"}},
       {"a.tc"},
       {"a.tc(102,7): Syntax Error - unexpected symbol: '='"},
       {}},
      {"without a file name the compiler wants one, as it does on its own",
       {{"a.tc", "int a;\n#line 100\nvoid main(void) {\n  a = 5;\n}\n"}},
       {"a.tc"},
       {"a.tc(101,1): Syntax Error - expected 'STRING_LITERAL'  , found 'void'"},
       {}},
      {"in TarnBasic",
       {{"a.tbas", "Dim a As Integer\n#line 50 \"b.tbas\"\nSub main()\n    a = 9\nEnd Sub\n"}},
       {"a.tbas"},
       {},
       {{"a", 9}}},
  });
}

// The expected lists are complete, so a follow-on error in the includer fails a case just as a
// wrong location does.
TEST_F(BuildEdgesTest, OneFaultGivesOneMessageOnARealLine) {
  // A function whose error on line 8 of 9 makes the compiler's recovery skip its closing brace:
  // the rest of the build is read from the includer's line again, not as the function's body.
  const QByteArray header =
      "#include \"h2.h\"\nint h1;\nint h3;\nint h4;\nint h5;\n"
      "int twice(int y) {\n  int z;\n    return y + 1 +;\n}\n";
  const std::pair<QString, QByteArray> kInner{"h2.h", "int h2;\n"};
  // The TarnBasic cases put the fault right beside a change of file, where it could be charged to
  // the wrong side. A statement outside a Sub is refused at its first word, hence column 1 and not
  // the second equals sign.
  check({
      {"an error in a header's function",
       {{"a.tc", "#include \"h.h\"\nint a;\nvoid main(void) {\n  a = 1;\n}\n"},
        {"h.h", header},
        kInner},
       {"a.tc"},
       {"h.h(8,19): Syntax Error - unexpected symbol: ';'"},
       {}},
      {"another header right after it",
       {{"a.tc", "#include \"h.h\"\n#include \"k.h\"\nint a;\nvoid main(void) {\n  a = k;\n}\n"},
        {"h.h", header},
        {"k.h", "int k;\n"},
        kInner},
       {"a.tc"},
       {"h.h(8,19): Syntax Error - unexpected symbol: ';'"},
       {}},
      {"a TarnBasic error just before an include",
       {{"a.tbas", "Dim a As Integer\na = = 1\n#include \"g.tbas\"\n"},
        {"g.tbas", "Dim g As Integer\n"}},
       {"a.tbas"},
       {"a.tbas(2,1): Syntax Error - expected 'EOF'  , found 'a'"},
       {}},
      {"a TarnBasic error just after an include's return",
       {{"a.tbas", "#include \"g.tbas\"\na = = 1\n"}, {"g.tbas", "Dim g As Integer\n"}},
       {"a.tbas"},
       {"a.tbas(2,1): Syntax Error - expected 'EOF'  , found 'a'"},
       {}},
      {"a TarnBasic error at a header's end",
       {{"a.tbas", "#include \"g.tbas\"\nDim a As Integer\n"}, {"g.tbas", "g = = 1\n"}},
       {"a.tbas"},
       {"g.tbas(1,1): Syntax Error - expected 'EOF'  , found 'g'"},
       {}},
  });
}

// The $ stands after the macros in each case, so its column is right only if the change in length
// from expansion is taken back out.
TEST_F(BuildEdgesTest, ColumnsAfterAMacroCountOnTheLineAsWritten) {
  const QByteArray macros = "#define TWICE(x) ((x) + (x))\n#define K 10\nint a;\n";
  // In the first case $ is written at column 22 but would stand at 26 once both macros are
  // expanded. In the header the tab puts a at column 9, and the comment keeps its full seven
  // characters, which brings $ to 30.
  check({
      {"after two expansions",
       {{"a.tc", macros + "void main(void) {\n\n    a = TWICE(3) + K $ 1;\n}\n"}},
       {"a.tc"},
       {"a.tc(6,22): Syntax Error - unexpected symbol: '$'"},
       {}},
      {"after a tab and a comment, in a header",
       {{"a.tc", "#include \"h.h\"\n"},
        {"h.h", macros + "void main(void) {\n\ta = /* c */ TWICE(K) $ 1;\n}\n"}},
       {"a.tc"},
       {"h.h(5,30): Syntax Error - unexpected symbol: '$'"},
       {}},
      {"in TarnBasic",
       {{"a.tbas",
         "#define TWICE(x) ((x) + (x))\nDim a As Integer\nSub main()\n    a = TWICE(3) $ 1\n"
         "End Sub\n"}},
       {"a.tbas"},
       {"a.tbas(4,18): Syntax Error - unexpected symbol: '$'"},
       {}},
  });
}

}  // namespace
}  // namespace tarn::build
