// The code-generator calls of the TarnC parser's actions, in order, as the recording stand-in
// sees them: declarations, functions, statements, expressions, calls in pass 2, and that a
// trial parse calls nothing.
#include "parse_harness.hpp"
#include "recording_codegen.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using tarnc_test::callsStartingWith;
using tarnc_test::parseProgram;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The body starts on a line of its own, so a #line marker at the front of it also stands at the
// start of a line.
std::string inFunction(const std::string& body) {
  return "void f(void) {\n" + body + "\n}\n";
}

// The calls whose names are listed, from a run.
std::vector<std::string> only(const tarnc_test::ParseRun& run, const std::set<std::string>& names) {
  // The order of the run is kept and repeated calls stay repeated, so the result can be compared
  // as a sequence.
  std::vector<std::string> result;
  for (const std::string& call : run.calls) {
    // The whole name before the parenthesis must match, so gen_goto does not let gen_goto_new
    // through. That differs from callsStartingWith, where the prefix getval also finds
    // getval_token. The full text is kept, including a result such as "-> L1".
    if (names.count(call.substr(0, call.find('(')))) result.push_back(call);
  }
  return result;
}

// The calls of one function body, without the frame calls of "void f(void) { }".
std::vector<std::string> bodyCalls(const std::string& body, int emit = 0) {
  // With emit left at 0 this is the first pass, in which function calls in the body leave no
  // begin_call or end_call.
  auto run = parseProgram(inFunction(body), emit);
  EXPECT_EQ(run.errors, 0) << body;
  std::vector<std::string> calls = run.calls;
  // reset_decl(0) set_type(42) begin_function(f) open_scope() ... close_scope() end_function(})
  EXPECT_GE(calls.size(), 6u);
  // EXPECT_GE reports a short list but does not stop, so this return keeps begin() + 4 and end() -
  // 2 from crossing. With exactly six calls the body list is empty.
  if (calls.size() < 6) return {};
  return std::vector<std::string>(calls.begin() + 4, calls.end() - 2);
}

// Sizes and initial values also cause getval_token and binop_c calls; leaving those names out
// makes the lists show only the steps of the declaration itself.
const std::set<std::string> kDeclarationCalls = {
    "reset_decl",    "set_type",        "add_modifier",  "declare_var",
    "add_dimension", "add_initializer", "end_declarator"};

// Both declarators share one reset_decl, add_modifier and set_type, because those words are read
// once before the list. Only what follows a name is repeated: a gets its dimension and two initial
// values between declare_var and end_declarator, b gets nothing between them.
TEST(Declarations, StaticArrayWithInitialValuesAndASecondDeclarator) {
  auto run = parseProgram("static int a[2] = {1, 2}, b;");
  EXPECT_EQ(run.errors, 0);
  // The declaration is tried once without actions, then read with them: every call once.
  EXPECT_THAT(only(run, kDeclarationCalls),
              ElementsAre("reset_decl(0)", "add_modifier(4)", "set_type(33)", "declare_var(a)",
                          "add_dimension(a, 2)", "add_initializer(a, 1)", "add_initializer(a, 2)",
                          "end_declarator(a)", "declare_var(b)", "end_declarator(b)"));
}

// Pins which words are passed as a modifier and which as a type. unsigned char gives modifier 1
// and type 32, while signed long gives only type 36, so signed leaves no modifier. struct S leaves
// no set_type either. Three declarations in a row each start with their own reset_decl, so nothing
// carries over from one to the next.
TEST(Declarations, TypeWordsAndModifiers) {
  struct {
    const char* source;
    std::vector<std::string> calls;
  } cases[] = {
      {"unsigned char c;",
       {"reset_decl(0)", "add_modifier(1)", "set_type(32)", "declare_var(c)", "end_declarator(c)"}},
      {"signed long l;", {"reset_decl(0)", "set_type(36)", "declare_var(l)", "end_declarator(l)"}},
      {"flash word w[1] = {7};",
       {"reset_decl(0)", "add_modifier(1048576)", "set_type(35)", "declare_var(w)",
        "add_dimension(w, 1)", "add_initializer(w, 7)", "end_declarator(w)"}},
      {"struct S v;", {"reset_decl(0)", "declare_var(v)", "end_declarator(v)"}},
      {"ptr p;", {"reset_decl(0)", "set_type(46)", "declare_var(p)", "end_declarator(p)"}},
      {"byte b; dword d; float x;",
       {"reset_decl(0)", "set_type(34)", "declare_var(b)", "end_declarator(b)", "reset_decl(0)",
        "set_type(37)", "declare_var(d)", "end_declarator(d)", "reset_decl(0)", "set_type(41)",
        "declare_var(x)", "end_declarator(x)"}},
  };
  // The sources are wrapped in a function, so these are local declarations and the calls for "void
  // f" come first in the list.
  for (const auto& c : cases) {
    auto run = parseProgram(inFunction(c.source));
    EXPECT_EQ(run.errors, 0) << c.source;
    auto calls = only(run, kDeclarationCalls);
    // drop the function's own reset_decl(0) and set_type(42)
    ASSERT_GE(calls.size(), 2u);
    // The ASSERT above keeps begin() + 2 inside the vector.
    calls.erase(calls.begin(), calls.begin() + 2);
    EXPECT_THAT(calls, ElementsAreArray(c.calls)) << c.source;
  }
}

TEST(Declarations, ConstantExpressionsFoldThroughTheOperators) {
  auto run = parseProgram("int v[3] = {1, 2+1, 4>>1}, w[(1+1)*2];");
  EXPECT_THAT(
      only(run, {"add_dimension", "add_initializer", "binop_c"}),
      ElementsAre("add_dimension(v, 3)", "add_initializer(v, 1)", "binop_c(2 + 1)",
                  "add_initializer(v, (2 + 1))", "binop_c(4 >> 1)", "add_initializer(v, (4 >> 1))",
                  "binop_c(1 + 1)", "binop_c((1 + 1) * 2)", "add_dimension(w, ((1 + 1) * 2))"));
}

// An array takes its initial values in braces, so "= 5" breaks off the declarator of a after
// declare_var. Parsing picks up again behind the semicolon, and b is declared and ended as usual.
TEST(Declarations, DeclaratorEndsWithoutEndDeclaratorAfterAnError) {
  auto run = parseProgram(inFunction("int a[2] = 5; int b;"));
  EXPECT_THAT(only(run, {"declare_var", "end_declarator"}),
              ElementsAre("declare_var(a)", "declare_var(b)", "end_declarator(b)"));
}

// Each kind of literal reaches getval_token with its own number and its text unchanged, so 0x2
// stays 0x2. true and false go through getval instead, with the kind of a decimal number, 10, and
// the values 1 and 0.
TEST(Literals, EveryKindAndTheNamedConstants) {
  // One long sum holds all of them, so a single run also shows that the operands are read from
  // left to right.
  auto run =
      parseProgram(inFunction("x = 1 + 0x2 + 0b1 + 'c' + \"s\" + 1.5 + true + false + __LINE__ + "
                              "__FILE__ + __FUNCTION__;"));
  // The prefix getval finds both getval_token and getval, which keeps the two kinds of call in one
  // ordered list.
  EXPECT_THAT(
      callsStartingWith(run, {"getval", "predefined_value"}),
      ElementsAre("getval_token(10, 1)", "getval_token(6, 0x2)", "getval_token(9, 0b1)",
                  "getval_token(1, 'c')", "getval_token(5, \"s\")", "getval_token(4, 1.5)",
                  "getval(10, 1, true)", "getval(10, 0, false)", "predefined_value(1, __LINE__)",
                  "predefined_value(2, __FILE__)", "predefined_value(3, __FUNCTION__)"));
}

// reset_decl, set_type and add_modifier serve the function's own head and each of its parameters,
// so they can appear several times in one list. Calls for statements in a body are left out.
const std::set<std::string> kFunctionCalls = {"reset_decl",    "set_type",     "add_modifier",
                                              "set_opc",       "set_asm",      "begin_function",
                                              "add_parameter", "add_ellipsis", "open_scope",
                                              "close_scope",   "end_function", "end_prototype"};

// A head followed by a body ends in end_function, one followed by a semicolon in end_prototype.
// The $ part is written after the name, yet set_opc and set_asm come before begin_function, so the
// name is held back until that part is read. Each named parameter has its own reset_decl; (void)
// gives none. For int a[] the modifier 32 follows the type, as the brackets are read last, and the
// ellipsis may stand between two parameters.
TEST(Functions, CallsInOrder) {
  struct {
    const char* source;
    std::vector<std::string> calls;
  } cases[] = {
      {"void main(void) {}",
       {"reset_decl(0)", "set_type(42)", "begin_function(main)", "open_scope()", "close_scope()",
        "end_function(})"}},
      {"extern f(void);",
       {"reset_decl(0)", "set_type(16)", "begin_function(f)", "end_prototype()"}},
      {"g(void);", {"reset_decl(0)", "begin_function(g)", "end_prototype()"}},
      {"unsigned int h(void);",
       {"reset_decl(0)", "add_modifier(1)", "set_type(33)", "begin_function(h)",
        "end_prototype()"}},
      {"int g $ opc(20) (void);",
       {"reset_decl(0)", "set_type(33)", "set_opc(20)", "begin_function(g)", "end_prototype()"}},
      {"void h $ asm(\"r\") (int a);",
       {"reset_decl(0)", "set_type(42)", "set_asm(5 \"r\")", "begin_function(h)", "reset_decl(0)",
        "set_type(33)", "add_parameter(a)", "end_prototype()"}},
      {"void h $ asm(5) (void);",
       {"reset_decl(0)", "set_type(42)", "set_asm(2 5)", "begin_function(h)", "end_prototype()"}},
      {"void k(int a[], ..., byte b) {}",
       {"reset_decl(0)", "set_type(42)", "begin_function(k)", "reset_decl(0)", "set_type(33)",
        "add_modifier(32)", "add_parameter(a)", "add_ellipsis(...)", "reset_decl(0)",
        "set_type(34)", "add_parameter(b)", "open_scope()", "close_scope()", "end_function(})"}},
      {"void n(void) { { } { { } } }",
       {"reset_decl(0)", "set_type(42)", "begin_function(n)", "open_scope()", "open_scope()",
        "close_scope()", "open_scope()", "open_scope()", "close_scope()", "close_scope()",
        "close_scope()", "end_function(})"}},
      // A body not closed before the end: end_function gets the null token, no close_scope.
      {"void u(void) { x = 1;",
       {"reset_decl(0)", "set_type(42)", "begin_function(u)", "open_scope()",
        "end_function(null)"}},
  };
  // Scopes pair up by nesting: the body of n opens four in all, its own and three inner ones, and
  // the filter shows each close_scope in the place where its brace is read.
  for (const auto& c : cases) {
    auto run = parseProgram(c.source);
    EXPECT_THAT(only(run, kFunctionCalls), ElementsAreArray(c.calls)) << c.source;
  }
}

// The complete lists are compared, not a filtered part. This holds for a source without function
// calls; f(1) would add set_emit, begin_call and end_call in the second pass only.
TEST(Functions, SameCallsInBothPasses) {
  const char* source = "int a; void f(int p) { int l; l = p + a; }";
  auto pass1 = parseProgram(source, 0);
  auto pass2 = parseProgram(source, 1);
  EXPECT_EQ(pass1.calls, pass2.calls);
}

// The branch with 0 is taken when the condition is false, so L1 stands behind the guarded
// statement. The inner statement has its own begin and end inside those of the if, and the label
// is placed before the outer end_statement.
TEST(Statements, IfWithAndWithoutElse) {
  EXPECT_THAT(bodyCalls("if (a) x = 1;"),
              ElementsAre("begin_statement()", "getvar(a)", "end_var_access(a)", "load_var(a, 0)",
                          "unop_c(a)", "load_const(a)", "gen_branch_new(a, 0) -> L1",
                          "begin_statement()", "getvar(x)", "end_var_access(x)",
                          "getval_token(10, 1)", "unop_c(1)", "load_const(1)", "assign(x, 1)",
                          "end_statement()", "place_label(L1)", "end_statement()"));
  // With an else the first part must jump over the second: the goto to L2 comes before L1 is
  // placed. Without it, control would run from the first part into the else part. An empty
  // statement still gives a begin and an end.
  auto withElse = bodyCalls("if (a) ; else ;");
  EXPECT_THAT(
      withElse,
      ElementsAre("begin_statement()", "getvar(a)", "end_var_access(a)", "load_var(a, 0)",
                  "unop_c(a)", "load_const(a)", "gen_branch_new(a, 0) -> L1", "begin_statement()",
                  "end_statement()", "gen_goto_new() -> L2", "place_label(L1)", "begin_statement()",
                  "end_statement()", "place_label(L2)", "end_statement()"));
}

// assign is in the set so that the bodies leave a visible mark between labels and jumps. Loads and
// operand calls are left out, as they would only blur the order of control.
const std::set<std::string> kFlowCalls = {
    "begin_loop",   "end_loop",     "place_label",      "place_new_label",    "gen_goto",
    "gen_goto_new", "gen_branch",   "gen_branch_new",   "gen_loop_condition", "redirect_code",
    "append_code",  "drop_stack",   "begin_breakable",  "end_breakable",      "gen_switch",
    "gen_case",     "gen_default",  "gen_switch_table", "gen_break",          "gen_continue",
    "goto_label",   "define_label", "void_value",       "gen_return",         "assign"};

// Traced: a false goes to L1 at the very end and skips both assignments, while b false goes to L2
// just before x = 2. Had the else belonged to the outer if, x = 2 would follow L1 instead.
TEST(Statements, ElseBindsToTheNearestIf) {
  auto calls = tarnc_test::parseProgram(inFunction("if (a) if (b) x = 1; else x = 2;"));
  EXPECT_THAT(only(calls, kFlowCalls),
              ElementsAre("gen_branch_new(a, 0) -> L1", "gen_branch_new(b, 0) -> L2",
                          "assign(x, 1)", "gen_goto_new() -> L3", "place_label(L2)", "assign(x, 2)",
                          "place_label(L3)", "place_label(L1)"));
}

// begin_loop hands out two labels, first the one for break, then the one for continue. Where each
// loop places the second one decides what continue does, and that is what differs between the
// three forms.
TEST(Statements, Loops) {
  // In a while loop the continue label stands before the condition and is also the target of the
  // jump back. The condition with 0 leaves for L1 when it is false.
  EXPECT_THAT(
      only(parseProgram(inFunction("while (a) x = 1;")), kFlowCalls),
      ElementsAre("begin_loop(while) -> L1 L2", "place_label(L2)", "gen_loop_condition(a, 0, L1)",
                  "assign(x, 1)", "gen_goto(L2)", "place_label(L1)", "end_loop(while)"));
  // A do loop needs a third label, L3, for the start of its body. Its condition is passed with 1
  // instead of 0, as it jumps back to L3 when true and falls out to the break label when false.
  EXPECT_THAT(
      only(parseProgram(inFunction("do { if (x) continue; y = 1; } while (c);")), kFlowCalls),
      // continue reaches the condition (the loop's continue label stands before it)
      ElementsAre("begin_loop(do) -> L1 L2", "place_new_label() -> L3",
                  "gen_branch_new(x, 0) -> L4", "gen_continue(continue)", "place_label(L4)",
                  "assign(y, 1)", "place_label(L2)", "gen_loop_condition(c, 1, L3)",
                  "place_label(L1)", "end_loop(do)"));
  // The step is written before the body but must run after it. It is therefore redirected while it
  // is parsed and appended behind the body. The continue label L2 is placed inside the redirected
  // code, so continue still runs the step. L3, in front of the condition, is where each round
  // returns, and the start assignment stays outside the loop.
  EXPECT_THAT(
      only(parseProgram(inFunction("for (i = 0; i < 10; i = i + 1) s = s + i;")), kFlowCalls),
      ElementsAre("assign(i, 0)", "begin_loop(for) -> L1 L2", "place_new_label() -> L3",
                  "gen_loop_condition((i < 10), 0, L1)", "redirect_code(step)", "place_label(L2)",
                  "assign(i, (i + 1))", "drop_stack()", "redirect_code(none)", "assign(s, (s + i))",
                  "append_code(step)", "gen_goto(L3)", "place_label(L1)", "end_loop(for)"));
  // The post-increment's value is dropped inside the step code.
  EXPECT_THAT(only(parseProgram(inFunction("for (; i < n; i++) ;")),
                   {"redirect_code", "load_var", "drop_stack"}),
              ElementsAre("load_var(i, 0)", "load_var(n, 0)", "redirect_code(step)",
                          "load_var(i, 16384)", "drop_stack()", "redirect_code(none)"));
}

// The jump to the cases is made first, to L1, and the table only at the end, when all case values
// and the default label are known. Nothing is called between a = 1 and gen_case(-2), so case 1
// falls through. The value -2 arrives as one constant. The break label L2 comes behind the table,
// so break skips it.
TEST(Statements, SwitchCasesDefaultAndBreak) {
  EXPECT_THAT(only(parseProgram(inFunction(
                       "switch (k) { case 1: a = 1; case -2: a = 2; break; default: a = 0; }")),
                   kFlowCalls),
              ElementsAre("gen_switch(k) -> L1", "begin_breakable(switch) -> L2", "gen_case(1)",
                          "assign(a, 1)", "gen_case(-2)", "assign(a, 2)", "gen_break(break)",
                          "gen_default() -> L3", "assign(a, 0)", "gen_switch_table(L1, L3)",
                          "place_label(L2)", "end_breakable(switch)"));
  // Without a default part the default label is the break label.
  EXPECT_THAT(only(parseProgram(inFunction("switch (k) { }")), kFlowCalls),
              ElementsAre("gen_switch(k) -> L1", "begin_breakable(switch) -> L2",
                          "gen_switch_table(L1, L2)", "place_label(L2)", "end_breakable(switch)"));
}

// A label is passed by name, so goto lab can come before lab is defined. void_value comes ahead of
// either form of return; gen_return then gets void or the value. The parser also passes on a break
// that stands in no loop or switch.
TEST(Statements, JumpsLabelsAndReturns) {
  EXPECT_THAT(
      only(parseProgram(inFunction("goto lab; lab: return; return x; break;")), kFlowCalls),
      ElementsAre("goto_label(lab)", "define_label(lab)", "void_value(return)", "gen_return(void)",
                  "void_value(return)", "gen_return(x)", "gen_break(break)"));
  // A constant is not on the stack by itself, so it must be loaded before gen_return takes it.
  auto run = parseProgram(inFunction("return 5;"));
  EXPECT_THAT(callsStartingWith(run, {"load_const", "gen_return"}),
              ElementsAre("load_const(5)", "gen_return(5)"));
}

// A block in braces is marked by open_scope and close_scope alone and gets no begin_statement of
// its own, while the lone semicolon counts as a statement. The first and last entries are the
// scope of the function itself.
TEST(Statements, EveryStatementIsBracketed) {
  auto run = parseProgram(inFunction("f(1); { x = 1; } ;"));
  EXPECT_THAT(
      callsStartingWith(run, {"begin_statement", "end_statement", "open_scope", "close_scope"}),
      ElementsAre("open_scope()", "begin_statement()", "end_statement()", "open_scope()",
                  "begin_statement()", "end_statement()", "close_scope()", "begin_statement()",
                  "end_statement()", "close_scope()"));
}

TEST(Statements, LineMarkerInsideAFunction) {
  auto run = parseProgram(inFunction("#line 12 \"g.tc\"\nx = 1;"));
  EXPECT_THAT(
      callsStartingWith(run,
                        {"set_marker_line", "set_source_file", "begin_statement", "end_statement"}),
      ElementsAre("begin_statement()", "set_marker_line(12)", "set_source_file(\"g.tc\"@11)",
                  "end_statement()", "begin_statement()", "end_statement()"));
}

// The recorded value puts each binary operation in parentheses, so the text shows how the operands
// were grouped. Equal operators group from the left, as in ((a - b) - c). Comparison binds tighter
// than a single &, so a & b == c compares first. Unary operators add no parentheses: "- a * b"
// gives (-a * b), where the minus belongs to a alone.
TEST(Expressions, OperatorGrouping) {
  struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"a - b - c", "((a - b) - c)"},
      {"1 + 2 * 3", "(1 + (2 * 3))"},
      {"(1 + 2) * 3", "((1 + 2) * 3)"},
      {"a < b == c < d", "((a < b) == (c < d))"},
      {"a & b == c", "(a & (b == c))"},
      {"a || b && c | d ^ e & f", "(a || (b && (c | (d ^ (e & f)))))"},
      {"a << 1 + 2 % 3", "(a << (1 + (2 % 3)))"},
      {"-~!x", "-~!x"},
      {"- a * b", "(-a * b)"},
  };
  // Each expression is assigned to y, so its finished text can be read from the second argument of
  // assign.
  for (const auto& c : cases) {
    auto run = parseProgram(inFunction(std::string("y = ") + c.expression + ";"));
    EXPECT_EQ(run.errors, 0) << c.expression;
    EXPECT_THAT(callsStartingWith(run, {"assign"}),
                ElementsAre(std::string("assign(y, ") + c.value + ")"))
        << c.expression;
  }
}

// The operators are pushed in reading order but have to be applied from the last to the first: !
// works on x, then ~, then -. One unop_c at the end takes the whole row, and its text shows that
// none was lost.
TEST(Expressions, PrefixOperatorsApplyNearestFirst) {
  auto run = parseProgram(inFunction("y = -~!x;"));
  EXPECT_THAT(callsStartingWith(run, {"push_unop", "unop_c(-"}),
              ElementsAre("push_unop(-)", "push_unop(~)", "push_unop(!)", "unop_c(-~!x)"));
}

// Increment and decrement are not separate calls; they travel as the mode of load_var. x++ gives
// 16384, ++x gives 4096, x-- gives 32768 and a leading -- gives 8192, while a plain read gives 0.
// For --a[1].b the mode is applied to the last part, b, and not to a. The target y is never
// loaded.
TEST(Expressions, IncrementAndDecrementModes) {
  auto run = parseProgram(inFunction("y = x++; y = ++x; y = x--; y = --a[1].b; y = x;"));
  EXPECT_THAT(callsStartingWith(run, {"load_var"}),
              ElementsAre("load_var(x, 16384)", "load_var(x, 4096)", "load_var(x, 32768)",
                          "load_var(b, 8192)", "load_var(x, 0)"));
}

// A dot closes the access to s before a is looked up. An index is a full expression of its own, so
// the access to i begins and ends while the one to a is still open, and only then does index_var
// join them. The indices are applied one at a time, from left to right.
TEST(Expressions, VariableAccessWithIndicesAndDots) {
  auto run = parseProgram(inFunction("s.a[i][2] = 1;"));
  EXPECT_THAT(callsStartingWith(run, {"getvar", "index_var", "end_var_access", "assign"}),
              ElementsAre("getvar(s)", "end_var_access(s)", "getvar(a)", "getvar(i)",
                          "end_var_access(i)", "index_var(a, i)", "index_var(a[i], 2)",
                          "end_var_access(a[i][2])", "assign(a[i][2], 1)"));
}

// The name goes to size_of as a whole, and the result is a value that can be assigned like any
// other.
TEST(Expressions, SizeofOfOneName) {
  auto run = parseProgram(inFunction("y = sizeof(a);"));
  EXPECT_THAT(callsStartingWith(run, {"size_of", "assign"}),
              ElementsAre("size_of(a)", "assign(y, sizeof(a))"));
}

// The second conditional lies entirely in the last arm of the first, so its labels L3 and L4 are
// used up before L2 is placed. Both joins then stand at the end, the inner one first.
TEST(Expressions, ConditionalExpression) {
  auto run = parseProgram(inFunction("y = c ? 1 : d ? 2 : 3;"));
  // Each arm is counted from the depth before the condition; the whole leaves one value.
  EXPECT_THAT(
      only(run, {"gen_branch_new", "gen_goto_new", "place_label", "set_stack_depth"}),
      ElementsAre("gen_branch_new(c, 0) -> L1", "gen_goto_new() -> L2", "place_label(L1)",
                  "set_stack_depth(0)", "gen_branch_new(d, 0) -> L3", "gen_goto_new() -> L4",
                  "place_label(L3)", "set_stack_depth(0)", "place_label(L4)", "set_stack_depth(1)",
                  "place_label(L2)", "set_stack_depth(1)"));
  // A constant condition is loaded before the branch.
  auto constant = parseProgram(inFunction("y = 1 ? a : b;"));
  // The prefix names the constant 1 alone, so the loads of a and b do not appear.
  EXPECT_THAT(callsStartingWith(constant, {"load_const(1)", "gen_branch_new"}),
              ElementsAre("load_const(1)", "gen_branch_new(1, 0) -> L1"));
}

// The depth set is relative to what was there, not fixed: a conditional at the start of a value
// gives 0 and 1, as in the test above.
TEST(Expressions, ConditionalLeavesTheDepthBeforeItPlusOne) {
  auto run = parseProgram(inFunction("y = x + (c ? 1 : 2);"));
  // x is on the stack before the condition: one entry before, two after.
  EXPECT_THAT(callsStartingWith(run, {"set_stack_depth"}),
              ElementsAre("set_stack_depth(1)", "set_stack_depth(2)"));
}

// Type 33 is that of x and 41 that of the floating constant, the numbers that int and float have
// in the declaration tests. Which arm needs widening is known only after the second has been read,
// when the code of the first is already out.
TEST(Expressions, ConditionalArmsJoinInTheWiderType) {
  // A wider second arm stays as it is; the first arm's value is widened behind it, where
  // the first arm's Goto arrives, and both meet at a new join label.
  auto constantSecond = parseProgram(inFunction("y = c ? x : 2.5;"));
  // Traced: the first arm loads x and jumps to L2. The second starts at L1, loads 2.5 and jumps on
  // to L3, past the conversion. Only the first arm passes through gen_convert from 33 to 41.
  // Without the jump to L3, the value 2.5 would be converted as if it were of type 33.
  EXPECT_THAT(
      only(constantSecond, {"load_const", "load_const_as", "gen_convert", "gen_goto_new",
                            "place_label", "set_stack_depth"}),
      ElementsAre("load_const(c)", "load_const(x)", "gen_goto_new() -> L2", "place_label(L1)",
                  "set_stack_depth(0)", "load_const(2.5)", "gen_goto_new() -> L3",
                  "place_label(L2)", "set_stack_depth(1)", "gen_convert(33, 41, 0)",
                  "place_label(L3)", "set_stack_depth(1)", "load_const(2.5)"));
  // A narrower second arm is brought to the first arm's type.
  auto narrowConstant = parseProgram(inFunction("y = c ? 2.5 : 1;"));
  // A constant can be loaded in the wider type right away, so no conversion is needed.
  EXPECT_THAT(callsStartingWith(narrowConstant, {"load_const_as", "gen_convert"}),
              ElementsAre("load_const_as(1, 41)"));
  auto variableSecond = parseProgram(inFunction("y = c ? 2.5 : x;"));
  // A variable has to be loaded in its own type first and converted afterwards. It is the arm
  // being read, so this conversion can follow directly.
  EXPECT_THAT(callsStartingWith(variableSecond, {"load_const_as", "gen_convert"}),
              ElementsAre("gen_convert(33, 41, 0)"));
  auto sameType = parseProgram(inFunction("y = c ? x : z;"));
  // Equal types leave both arms as they are, which also saves the extra join label.
  EXPECT_THAT(callsStartingWith(sameType, {"load_const_as", "gen_convert"}), IsEmpty());
}

// The nested call in the source shows that this holds for inner calls as well. Tests that run with
// the default pass can therefore use calls without these entries in their lists.
TEST(Calls, FirstPassOnlyRecognisesCalls) {
  auto run = parseProgram(inFunction("f(g(1), 2);"));
  EXPECT_THAT(callsStartingWith(
                  run, {"set_emit", "begin_call", "next_argument", "pass_argument", "end_call"}),
              IsEmpty());
}

// Output is switched off with set_emit(0) for the dry run and back on before the real one, so the
// arguments are parsed twice. The inner call g is not begun in the dry run of f; it gets its own
// dry and real run inside the real run of f.
TEST(Calls, SecondPassDryRunThenRealRunOfEveryCall) {
  auto run = parseProgram(inFunction("f(g(1), 2);"), 1);
  EXPECT_THAT(callsStartingWith(run, {"set_emit", "begin_call", "next_argument", "end_call"}),
              ElementsAre("set_emit(0)", "begin_call(f)", "end_call(f())", "set_emit(1)",
                          "begin_call(f)", "next_argument(f())", "set_emit(0)", "begin_call(g)",
                          "end_call(g())", "set_emit(1)", "begin_call(g)", "next_argument(g())",
                          "end_call(g())", "next_argument(f())", "end_call(f())"));
  // Every argument is loaded and passed in both runs of its own call.
  EXPECT_THAT(
      callsStartingWith(run, {"pass_argument"}),
      ElementsAre("pass_argument(?, f())", "pass_argument(2, f())", "pass_argument(1, g())",
                  "pass_argument(1, g())", "pass_argument(g(), f())", "pass_argument(2, f())"));
}

// Both runs take place even with nothing to pass, and next_argument is then never called. The
// statement ends only after the real run.
TEST(Calls, CallWithoutArgumentsAndAsStatementValue) {
  auto run = parseProgram(inFunction("f();"), 1);
  EXPECT_THAT(callsStartingWith(
                  run, {"set_emit", "begin_call", "next_argument", "end_call", "end_statement"}),
              ElementsAre("set_emit(0)", "begin_call(f)", "end_call(f())", "set_emit(1)",
                          "begin_call(f)", "end_call(f())", "end_statement()"));
}

// An action that ran during the trial would show up as a second copy of the same call, so each
// list is checked for its exact length as well as its content.
TEST(TrialParses, CallNothing) {
  // Each of these is decided by a trial parse that reads the same tokens first.
  auto assignment = parseProgram(inFunction("x[1] = 2;"));
  // The brackets have to be read before the equals sign shows that this is an assignment, so x is
  // passed over twice but looked up once.
  EXPECT_THAT(callsStartingWith(assignment, {"getvar"}), ElementsAre("getvar(x)"));
  auto label = parseProgram(inFunction("lab: x;"));
  // lab is first a name like any other and becomes a label only at the colon. No getvar(lab) may
  // be left from the attempt.
  EXPECT_THAT(callsStartingWith(label, {"define_label", "getvar"}),
              ElementsAre("define_label(lab)", "getvar(x)"));
  auto declaration = parseProgram("int a[2] = {1, 2};");
  // The three literals are the size 2 and the initial values 1 and 2, in source order.
  EXPECT_THAT(callsStartingWith(declaration, {"reset_decl", "getval_token"}),
              ElementsAre("reset_decl(0)", "getval_token(10, 2)", "getval_token(10, 1)",
                          "getval_token(10, 2)"));
  auto failedTrial = parseProgram("int g(void) { }");
  // Here the trial as a variable declaration fails at the parenthesis. The single reset_decl
  // belongs to the function that is then read, and g must not have been declared as a variable.
  EXPECT_THAT(callsStartingWith(failedTrial, {"reset_decl", "declare_var"}),
              ElementsAre("reset_decl(0)"));
}

}  // namespace
