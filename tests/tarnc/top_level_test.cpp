// The start rule, the top-level decisions and the directive lines of the TarnC parser.
#include "parse_harness.hpp"
#include "recording_codegen.hpp"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

namespace {

using tarnc_test::callsStartingWith;
using tarnc_test::parseProgram;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> errorsOf(const tarnc_test::ParseRun& run) {
  return callsStartingWith(run, {"syntax_error", "report("});
}

TEST(TopLevel, EmptyInputCallsNothing) {
  auto run = parseProgram("");
  EXPECT_THAT(run.calls, IsEmpty());
  EXPECT_EQ(run.errors, 0);
}

TEST(TopLevel, LineMarkerSetsTheLineBeforeTheFileNameIsRead) {
  auto run = parseProgram("#xline 0 \"a.tc\"\nvoid f(void) {\n}\n");
  EXPECT_THAT(callsStartingWith(run, {"set_marker_line", "set_source_file", "end_function"}),
              ElementsAre("set_marker_line(0)", "set_source_file(\"a.tc\"@-1)", "end_function(})"));
  // The line after the marker is line 0, the closing brace one further.
  EXPECT_THAT(callsStartingWith(run, {"begin_function"}), ElementsAre("begin_function(f)"));
}

TEST(TopLevel, MarkerSplitOverTwoLinesCountsTheLineEndBetween) {
  auto run = parseProgram("#line 12\n\"b.tc\"\nvoid g(void) { x; }\n");
  EXPECT_THAT(callsStartingWith(run, {"set_marker_line", "set_source_file"}),
              ElementsAre("set_marker_line(12)", "set_source_file(\"b.tc\"@12)"));
  EXPECT_EQ(run.errors, 0);
}

TEST(TopLevel, PragmaHandsNameAndQuotedValue) {
  auto run = parseProgram("#pragma Options \"5\"\n#pragma Chip \"ORSKA\" int x;");
  EXPECT_THAT(callsStartingWith(run, {"pragma"}),
              ElementsAre("pragma(Options, \"5\")", "pragma(Chip, \"ORSKA\")"));
  EXPECT_THAT(callsStartingWith(run, {"declare_var"}), ElementsAre("declare_var(x)"));
}

TEST(TopLevel, SecondWordAfterPragmaValueSkipsTheRest) {
  auto run = parseProgram("#pragma Options \"5\" \"x\"\nint a;\nvoid f(void) {}\n");
  EXPECT_THAT(errorsOf(run), ElementsAre("syntax_error(1:21 '\"x\"')"));
  EXPECT_THAT(callsStartingWith(run, {"declare_var", "begin_function"}), IsEmpty());
}

TEST(TopLevel, ThreadDirectiveTakesThreeIntegerLiterals) {
  auto run = parseProgram("#thread 1, 0x10, 0b11\n");
  EXPECT_THAT(run.calls, ElementsAre("getval_token(10, 1)", "getval_token(6, 0x10)",
                                     "getval_token(9, 0b11)", "thread_setup(1, 0x10, 0b11)"));
}

TEST(TopLevel, ThreadValueMustBeAnIntegerLiteral) {
  for (const char* source : {"#thread 1, -5, 2\n", "#thread 1, 'a', 2\n", "#thread 1, 2+3, 4\n"}) {
    // The literal rule reports and recovers; the directive then goes on as if it had
    // read a value (pass 2, where it would act, does not run after an error).
    auto run = parseProgram(source);
    EXPECT_EQ(errorsOf(run).size(), 1u) << source;
  }
}

TEST(TopLevel, UnknownDirectiveWordSkipsToTheNextTopLevelItem) {
  auto run = parseProgram("#include 1 2\nint x;\n");
  EXPECT_THAT(errorsOf(run), ElementsAre("syntax_error(1:2 'include')"));
  EXPECT_THAT(callsStartingWith(run, {"declare_var"}), ElementsAre("declare_var(x)"));
}

TEST(TopLevel, TypedefDeclaresNothingAndItsNameIsNoType) {
  auto run = parseProgram("typedef int T;\nT x;\n");
  EXPECT_THAT(callsStartingWith(run, {"declare_var"}), IsEmpty());
  // The item beginning with T is read as a function definition named T.
  EXPECT_THAT(errorsOf(run), ElementsAre("syntax_error(2:3 'x')"));
}

TEST(TopLevel, StructMembersBecomeTopLevelVariables) {
  auto run = parseProgram("struct S { int a; int b; };");
  EXPECT_THAT(
      callsStartingWith(run, {"declare_var", "end_declarator"}),
      ElementsAre("declare_var(a)", "end_declarator(a)", "declare_var(b)", "end_declarator(b)"));
  EXPECT_EQ(run.errors, 0);
}

TEST(TopLevel, UnionAndStructTypedVariable) {
  auto run = parseProgram("union U { byte a; }; struct S v;");
  EXPECT_THAT(callsStartingWith(run, {"declare_var"}),
              ElementsAre("declare_var(a)", "declare_var(v)"));
  EXPECT_EQ(run.errors, 0);
}

TEST(TopLevel, StaticBeforeAFunctionIsReportedAndTheFunctionCompiled) {
  auto run = parseProgram("static void f(void) {}");
  EXPECT_THAT(errorsOf(run), ElementsAre("syntax_error(1:1 'static')"));
  EXPECT_THAT(callsStartingWith(run, {"begin_function", "end_function"}),
              ElementsAre("begin_function(f)", "end_function(})"));
}

TEST(TopLevel, StraySemicolonEndsTheProgram) {
  auto run = parseProgram("void f(void) {}\n;\nint x;\nvoid g(void) {}\n");
  EXPECT_THAT(errorsOf(run), ElementsAre("syntax_error(2:1 ';')"));
  EXPECT_THAT(callsStartingWith(run, {"declare_var", "begin_function"}),
              ElementsAre("begin_function(f)"));
}

TEST(TopLevel, UserTypeNameChoosesTheTypedDeclaration) {
  auto typed = parseProgram("Word a, b[2];", 0, {"Word"});
  EXPECT_EQ(typed.errors, 0);
  EXPECT_THAT(callsStartingWith(typed, {"declare_var"}),
              ElementsAre("declare_var(a)", "declare_var(b)"));
  // The code generator knows no type names: the same item is a function definition then.
  auto plain = parseProgram("Word a, b[2];");
  EXPECT_THAT(errorsOf(plain), ElementsAre("syntax_error(1:6 'a')", "syntax_error(1:10 '[')"));
}

TEST(TopLevel, OneLeadingStringIsDropped) {
  auto run = parseProgram("\"null\" int x;");
  EXPECT_EQ(run.errors, 0);
  EXPECT_THAT(callsStartingWith(run, {"declare_var"}), ElementsAre("declare_var(x)"));

  auto two = parseProgram("\"a\" \"b\" int x;");
  EXPECT_THAT(errorsOf(two), ElementsAre("syntax_error(1:5 '\"b\"')"));

  auto later = parseProgram("int x; \"a\" int y;");
  EXPECT_EQ(errorsOf(later).size(), 1u);
  EXPECT_THAT(callsStartingWith(later, {"declare_var"}), ElementsAre("declare_var(x)"));
}

TEST(TopLevel, FunctionBodyTakesLineButNotXline) {
  auto run = parseProgram("void f(void) {\n#line 7 \"c.tc\"\nx = 1;\n}\n");
  EXPECT_EQ(run.errors, 0);
  EXPECT_THAT(callsStartingWith(run, {"set_marker_line", "set_source_file"}),
              ElementsAre("set_marker_line(7)", "set_source_file(\"c.tc\"@6)"));

  // "#xline" starts the next source file, also inside a body: the body's file ends there
  // too early (reported behind its last token), and the next file is read from its top.
  auto bad = parseProgram("void f(void) {\n#xline 7 \"c.tc\"\n}\n");
  EXPECT_THAT(errorsOf(bad),
              ElementsAre("syntax_error_at_input_end(1:15)", "syntax_error(7:1 '}')"));
  EXPECT_THAT(callsStartingWith(bad, {"set_source_file"}),
              ElementsAre("set_source_file(\"c.tc\"@6)"));
}

TEST(TopLevel, LexicalErrorsGoToStandardErrorAndCountNothing) {
  auto run = parseProgram("int x;\xE9 int y;");
  EXPECT_EQ(run.errors, 0);
  EXPECT_THAT(errorsOf(run), IsEmpty());
  EXPECT_NE(run.err.find("0xE9"), std::string::npos) << run.err;
  EXPECT_THAT(callsStartingWith(run, {"declare_var"}),
              ElementsAre("declare_var(x)", "declare_var(y)"));
}

// A type, a name and "=" begin a declaration for certain: its fault is reported where the
// declaration's reading fails, as inside a function, not where a function's would.
TEST(TopLevel, FaultyGlobalDeclarationIsReportedAsInsideAFunction) {
  auto run = parseProgram("int x = 5;");
  EXPECT_THAT(errorsOf(run), ElementsAre("syntax_error(1:9 '5')"));
  auto local = parseProgram("void f(void) { int x = 5; }");
  EXPECT_THAT(errorsOf(local), ElementsAre("syntax_error(1:24 '5')"));
}

}  // namespace
