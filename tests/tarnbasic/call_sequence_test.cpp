// The calls the TarnBasic parser makes of the code generator, in order, recorded by the
// stand-in: declarations, Subs and prototypes, every statement form, expressions with their
// precedence, names in both passes, calls with their dry run, and constant expressions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tbas_harness.hpp"

namespace {

using calls = std::vector<std::string>;
using tbas_test::callsStartingWith;
using tbas_test::parse;

// The body of "Sub s()" ... "End Sub" in pass emit, with the frame calls of the Sub left out.
calls body(const std::string& statements, int emit = 1, std::set<std::string> functions = {}) {
  // The statements are pasted between the two Sub lines as they are, so the text must bring its
  // own line ends: without the last "\n" the "End Sub" would run into the final statement.
  const auto run = parse("Sub s()\n" + statements + "End Sub\n", emit, std::move(functions));
  // A non-fatal check: after an unexpected syntax error the recorded calls are still returned, so
  // the caller's comparison shows how far the parser got.
  EXPECT_EQ(run.errors, 0) << statements;
  calls result;
  for (const std::string& c : run.calls) {
    // rfind(prefix, 0) looks at position 0 only, which makes it a starts-with test. set_type is
    // matched with its 42, the call each Sub begins with, so other type codes stay in the result.
    // Because begin_statement and end_statement are dropped too, a test about those has to call
    // parse() itself.
    if (c.rfind("reset_decl", 0) == 0 || c.rfind("set_type(42)", 0) == 0 ||
        c.rfind("begin_function", 0) == 0 || c.rfind("open_scope", 0) == 0 ||
        c.rfind("close_scope", 0) == 0 || c.rfind("end_function", 0) == 0 ||
        c.rfind("begin_statement", 0) == 0 || c.rfind("end_statement", 0) == 0)
      continue;
    result.push_back(c);
  }
  return result;
}

// The type stands behind the names, so it is unknown when a and b(4) are first met. The first
// reading only evaluates the 4 and reaches "As Byte", giving set_type(34); the second declares
// both names with that type. This is why getval_token(10, 4) and set_type(34) each appear twice
// while each declare_var appears once.
TEST(TbasCalls, DeclarationReadsItsNamesTwice) {
  const auto run = parse("Dim a, b(4) As Byte\n");
  EXPECT_EQ(run.calls,
            (calls{"reset_decl(0)", "getval_token(10, 4)", "set_type(34)", "declare_var(a)",
                   "end_declarator(a)", "declare_var(b)", "getval_token(10, 4)",
                   "add_dimension(b, 4)", "end_declarator(b)", "set_type(34)"}));
}

// Each declaration starts with its own reset_decl(0), so the modifier of Flash cannot carry over
// to the Static line. A modifier is passed once, before the names are read twice. Dimensions and
// initial values come between declare_var and end_declarator of their variable; the recorder keeps
// "2 * 8" as the text (2 * 8) instead of working out 16.
TEST(TbasCalls, DeclarationModifiersDimensionsAndInitialValues) {
  const auto run = parse("Flash t(3) = {1, 2 * 8, 3} As Byte\nStatic n As Integer\n");
  EXPECT_EQ(callsStartingWith(run, {"reset_decl", "add_modifier", "declare_var", "add_",
                                    "end_declarator", "set_type"}),
            (calls{"reset_decl(0)", "add_modifier(1048576)", "set_type(34)", "declare_var(t)",
                   "add_dimension(t, 3)", "add_initializer(t, 1)", "add_initializer(t, (2 * 8))",
                   "add_initializer(t, 3)", "end_declarator(t)", "set_type(34)", "reset_decl(0)",
                   "add_modifier(4)", "set_type(33)", "declare_var(n)", "end_declarator(n)",
                   "set_type(33)"}));
}

// Two spellings may share a code: UInteger and Word both give 35. Structure and Union give 38 and
// 39 without passing on the tag name.
TEST(TbasCalls, TypeNamesSetTheirCodes) {
  const struct {
    const char* type;
    const char* call;
  } types[] = {
      {"Char", "set_type(32)"},        {"Byte", "set_type(34)"},   {"Integer", "set_type(33)"},
      {"UInteger", "set_type(35)"},    {"Word", "set_type(35)"},   {"Long", "set_type(36)"},
      {"ULong", "set_type(37)"},       {"Single", "set_type(41)"}, {"Pointer", "set_type(46)"},
      {"Structure P", "set_type(38)"}, {"Union U", "set_type(39)"}};
  for (const auto& t : types) {
    SCOPED_TRACE(t.type);
    const auto run = parse(std::string("Typedef ") + t.type + " name\n");
    EXPECT_EQ(run.errors, 0);
    // The whole list is compared, not a filtered part, so this also shows that the new name in a
    // Typedef causes no call of its own.
    EXPECT_EQ(run.calls, (calls{t.call}));
  }
}

// Members go through the same declare_var call as ordinary variables. The Union here is closed by
// "End Structure", which the grammar accepts for both.
TEST(TbasCalls, StructureMembersAreTopLevelVariables) {
  const auto run = parse(
      "Structure P\n  Dim x As Integer\n  Dim y As Long\nEnd Structure\n"
      "Union U\n  Dim z As Byte\nEnd Structure\n");
  EXPECT_EQ(run.errors, 0);
  EXPECT_EQ(callsStartingWith(run, {"declare_var"}),
            (calls{"declare_var(x)", "declare_var(y)", "declare_var(z)"}));
}

// The Sub begins with type 42, and only an "As" after the parameter list replaces it, through
// set_type(36) and set_return_type(). Each parameter resets the declaration state first, so the
// modifier 32 that ByRef adds to p does not reach q. ByVal adds no modifier, the same as writing
// neither word.
TEST(TbasCalls, SubWithParametersAndResultType) {
  const auto run =
      parse("Sub f(ByRef p As Integer, q As Single, ByVal r As Word) As Long\nEnd Sub\n");
  EXPECT_EQ(run.errors, 0);
  EXPECT_EQ(run.calls,
            (calls{"reset_decl(0)", "set_type(42)", "begin_function(f)", "reset_decl(0)",
                   "add_modifier(32)", "set_type(33)", "add_parameter(p)", "reset_decl(0)",
                   "set_type(41)", "add_parameter(q)", "reset_decl(0)", "set_type(35)",
                   "add_parameter(r)", "set_type(36)", "set_return_type()", "open_scope()",
                   "close_scope()", "end_function(Sub)"}));
}

// The name P must be consumed by the parser, or it would be a syntax error, but set_type(38) is
// the same call that any other structure would give.
TEST(TbasCalls, AStructureResultTypeDropsItsName) {
  const auto run = parse("Sub f() As Structure P\nEnd Sub\n");
  EXPECT_EQ(run.errors, 0);
  EXPECT_EQ(callsStartingWith(run, {"set_type", "set_return_type"}),
            (calls{"set_type(42)", "set_type(38)", "set_return_type()"}));
}

// Both Dim and Static locals are declared while the function is open but its scope is not;
// open_scope() follows the last of them, and only then does the first statement begin.
TEST(TbasCalls, LocalsComeBeforeTheScopeOfTheBody) {
  const auto run = parse("Sub f()\nDim i As Integer\nStatic k As Byte\ni = 1\nEnd Sub\n");
  EXPECT_EQ(callsStartingWith(run, {"declare_var", "open_scope", "begin_statement"}),
            (calls{"declare_var(i)", "declare_var(k)", "open_scope()", "begin_statement()"}));
}

TEST(TbasCalls, EllipsisEndsTheParameterList) {
  const auto run = parse("Sub g(a As Integer, ...)\nEnd Sub\n");
  EXPECT_EQ(run.errors, 0);
  EXPECT_EQ(callsStartingWith(run, {"add_"}), (calls{"add_parameter(a)", "add_ellipsis(...)"}));
  // Column 24 is the second comma: "Sub g(a As Integer, " fills columns 1 to 20 and the dots 21 to
  // 23. Only the first error is compared, since what recovery reports afterwards is not the point
  // here.
  const auto more = parse("Sub g(a As Integer, ..., b As Integer)\nEnd Sub\n");
  // The list ends at "...": the comma after it is where ")" was expected.
  EXPECT_EQ(callsStartingWith(more, {"syntax_error"}).front(), "syntax_error(1:24 ',')");
}

// The prefix is handled before begin_function, so the opcode or assembler name is known when the
// function starts. A prototype ends with end_prototype() and opens no scope. Delay has no "As", so
// set_return_type() is missing for it and its type stays the 42 set at the start.
TEST(TbasCalls, Prototypes) {
  const auto run = parse("$Opc(12) Delay(ms As Word)\n$Asm(\"lcd_put\") Put(c As Char) As Byte\n");
  EXPECT_EQ(run.errors, 0);
  EXPECT_EQ(run.calls, (calls{"reset_decl(0)",          "set_type(42)",
                              "getval_token(10, 12)",   "set_opc(12)",
                              "begin_function(Delay)",  "reset_decl(0)",
                              "set_type(35)",           "add_parameter(ms)",
                              "end_prototype()",        "reset_decl(0)",
                              "set_type(42)",           "getval_token(5, \"lcd_put\")",
                              "set_asm(5 \"lcd_put\")", "begin_function(Put)",
                              "reset_decl(0)",          "set_type(32)",
                              "add_parameter(c)",       "set_type(34)",
                              "set_return_type()",      "end_prototype()"}));
}

// A false condition branches to a label placed behind the block, here L1. Two labels are placed at
// End If: the pending false label and the common end label. L0 means that no jump made that label;
// without ElseIf or Else nothing jumps to the end, so the end label is still 0.
TEST(TbasCalls, IfElseIfElse) {
  EXPECT_EQ(
      body("If a Then\nx = 1\nEnd If\n"),
      (calls{"is_function(a)", "getvar(a)", "end_var_access(a)", "load_var(a, 0)", "load_const(a)",
             "gen_branch_new(a, 0) -> L1", "getvar(x)", "end_var_access(x)", "getval_token(10, 1)",
             "load_const(1)", "assign(x, 1)", "place_label(L1)", "place_label(L0)"}));
  // Both branches leave through gen_goto_once(), which returns L2 each time, so the chain has a
  // single end. L1 and L3 are the false targets of the two conditions. Else has already placed L3,
  // so the false label placed at End If is L0, followed by L2.
  const auto chain = body("If a Then : ElseIf b Then\nElse\nEnd If\n");
  EXPECT_EQ(chain, (calls{"is_function(a)", "getvar(a)", "end_var_access(a)", "load_var(a, 0)",
                          "load_const(a)", "gen_branch_new(a, 0) -> L1", "gen_goto_once() -> L2",
                          "place_label(L1)", "is_function(b)", "getvar(b)", "end_var_access(b)",
                          "load_var(b, 0)", "load_const(b)", "gen_branch_new(b, 0) -> L3",
                          "gen_goto_once() -> L2", "place_label(L3)", "place_label(L0)",
                          "place_label(L2)"}));
}

// begin_loop returns the exit label L1 and the head label L2. With the test on top, a false
// condition (second argument 0) leaves to L1 and gen_goto(L2) closes the loop. In this pass n is
// not looked up and shows as "?".
TEST(TbasCalls, DoLoops) {
  EXPECT_EQ(body("Do While n < 10\nExit\nEnd While\n", 0),
            (calls{"begin_loop(While) -> L1 L2", "place_label(L2)", "getval_token(10, 10)",
                   "binop_basic(? < 10)", "gen_loop_condition((? < 10), 0, L1)", "gen_break(Exit)",
                   "gen_goto(L2)", "place_label(L1)", "end_loop(While)"}));
  // With the test at the bottom, a true condition (second argument 1) jumps back to L2 itself, so
  // no separate gen_goto is needed.
  EXPECT_EQ(body("Do\nLoop While 1\n", 0),
            (calls{"begin_loop(Do) -> L1 L2", "place_label(L2)", "getval_token(10, 1)",
                   "gen_loop_condition(1, 1, L2)", "place_label(L1)", "end_loop(Do)"}));
}

// The hidden local starts at offset 8 and takes three 16-bit places: 8 is filled from the counter
// variable, 10 holds the end value and 12 the step. They are filled before gen_for_check(L1, 8),
// which stands ahead of the loop label L2, so the check comes before the first round.
// gen_for_jump(L2, 8) then closes each round. Both calls are given only the offset 8, so the order
// of the three places matters.
TEST(TbasCalls, ForWithItsHiddenLocal) {
  EXPECT_EQ(body("For i = 1 To 10\nNext\n"), (calls{"getvar(i)",
                                                    "end_var_access(i)",
                                                    "begin_loop(For) -> L1 L2",
                                                    "alloc_hidden_local(35, 3) -> 8",
                                                    "load_var(i, 262144)",
                                                    "gen_op(72)",
                                                    "gen_store_local16(8)",
                                                    "getval_token(10, 1)",
                                                    "load_for_value(1)",
                                                    "gen_op(66)",
                                                    "getval_token(10, 10)",
                                                    "load_for_value(10)",
                                                    "gen_store_local16(10)",
                                                    "gen_load_word(1)",
                                                    "gen_store_local16(12)",
                                                    "gen_for_check(L1, 8)",
                                                    "place_label(L2)",
                                                    "gen_for_jump(L2, 8)",
                                                    "place_label(L1)",
                                                    "end_loop(For)"}));
  // Without Step the value 1 is loaded directly by gen_load_word(1); a written Step goes through
  // load_for_value like the start and end values, and the direct load disappears.
  EXPECT_EQ(callsStartingWith(parse("Sub s()\nFor i = 1 To 10 Step 2\nNext\nEnd Sub\n"),
                              {"load_for_value", "gen_load_word"}),
            (calls{"load_for_value(1)", "load_for_value(10)", "load_for_value(2)"}));
}

// The table comes after the cases: gen_switch gives L1 first, and gen_switch_table(L1, L3) fills
// it in once the default label L3 is known. In gen_case_rel the relation comes first and the value
// after it, so "Case < 0" is (3, 0), a plain "Case 7" is (0, 7) and a range is 16 with both
// bounds.
TEST(TbasCalls, SelectCase) {
  const auto run = parse(
      "Sub s()\nSelect Case x\nCase 1 To 3\nCase 7\nCase < 0\nElse\nEnd Select\nEnd Sub\n", 1);
  EXPECT_EQ(run.errors, 0);
  EXPECT_EQ(callsStartingWith(run, {"gen_", "begin_breakable", "end_breakable", "place_label"}),
            (calls{"gen_switch(x) -> L1", "begin_breakable(Select) -> L2", "gen_case_rel(16, 1, 3)",
                   "gen_case_exit()", "gen_case_rel(0, 7)", "gen_case_exit()", "gen_case_rel(3, 0)",
                   "gen_case_exit()", "gen_default() -> L3", "gen_switch_table(L1, L3)",
                   "place_label(L2)", "end_breakable(Select)"}));
  // "End Case" closes it too; without cases the default is the break label.
  const auto empty = parse("Sub s()\nSelect Case x\nEnd Case\nEnd Sub\n", 1);
  EXPECT_EQ(empty.errors, 0);
  EXPECT_EQ(callsStartingWith(empty, {"gen_switch_table"}), (calls{"gen_switch_table(L1, L2)"}));
  // Every relation.
  const auto relations = parse(
      "Sub s()\nSelect Case x\nCase = 1\nCase <> 2\nCase <= 3\n"
      "Case > 4\nCase >= 5\nCase True\nEnd Select\nEnd Sub\n",
      1);
  // "Case = 1" and "Case True" give the same call: a value without a relation counts as equality,
  // and True has the value 1. The sixth ordering relation, "<" with code 3, is covered by the
  // first source above.
  EXPECT_EQ(callsStartingWith(relations, {"gen_case_rel"}),
            (calls{"gen_case_rel(0, 1)", "gen_case_rel(2, 2)", "gen_case_rel(4, 3)",
                   "gen_case_rel(5, 4)", "gen_case_rel(6, 5)", "gen_case_rel(0, 1)"}));
}

// The Goto comes before its Lab and is passed on without an error, so forward jumps are left to
// the code generator. Both forms of Return begin with void_value(Return); an expression, when
// there is one, then takes the place of that void value.
TEST(TbasCalls, GotoLabelExitReturn) {
  EXPECT_EQ(
      body("Goto done\nLab done\nReturn\nReturn x + 1\n", 0),
      (calls{"goto_label(done)", "define_label(done)", "void_value(Return)", "load_const(void)",
             "gen_return(void)", "void_value(Return)", "getval_token(10, 1)", "binop_basic(? + 1)",
             "load_const((? + 1))", "gen_return((? + 1))"}));
}

// The file name token carries the marker's number less one, 41 - 1 = 40, because the line end of
// the marker line itself still counts up by one. The marker stands between statements and does not
// end the Sub.
TEST(TbasCalls, LineMarkerInsideABody) {
  const auto run = parse("Sub s()\n#line 41 \"b.tbas\"\n\nx = 1\nEnd Sub\n");
  EXPECT_EQ(run.errors, 0);
  EXPECT_EQ(callsStartingWith(run, {"set_marker_line", "set_source_file"}),
            (calls{"set_marker_line(41)", "set_source_file(\"b.tbas\"@40)"}));
}

// The recorder puts brackets around each operation, so the text shows the grouping. In "1 + 2 Mod
// 3 * 4" the product is formed first, then Mod, then the sum. Shifts bind more loosely than "+",
// and Not more loosely than "=". The space in "- -5" is needed, as "--" is the decrement operator.
TEST(TbasCalls, PrecedenceOfTheOperators) {
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"1 - 2 - 3", "((1 - 2) - 3)"},
      {"1 + 2 Mod 3 * 4", "(1 + (2 Mod (3 * 4)))"},
      {"1 Or 2 And 3", "(1 Or (2 And 3))"},
      {"1 Xor 2 Or 3", "((1 Xor 2) Or 3)"},
      {"Not 1 = 2", "(Not (1 = 2))"},
      {"1 And Not 2", "(1 And (Not 2))"},
      {"- -5", "(-(-5))"},
      {"-(-5)", "(-(-5))"},
      {"1 << 2 + 3", "(1 << (2 + 3))"},
      {"1 < 2 < 3", "((1 < 2) < 3)"},
      {"+1", "(+1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    const auto calls = body(std::string("Return ") + c.expression + "\n", 0);
    // Fatal on purpose: back() on an empty vector is undefined, so the loop must not go on to the
    // next line.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::string("gen_return(") + c.value + ")");
  }
}

// Pass one is emit 0. The assignment target is still looked up, but names inside the value become
// "?", without is_function or begin_call even for the known function f. Arguments and indices are
// read all the same, which is why 1, "a" and 2 appear, and SizeOf still gives its value.
TEST(TbasCalls, NamesAreOnlyRecognisedInPassOne) {
  EXPECT_EQ(body("x = f(1, \"a\") + y(2).z + SizeOf(q)\n", 0, {"f"}),
            (calls{"getvar(x)", "end_var_access(x)", "getval_token(10, 1)",
                   "getval_token(5, \"a\")", "getval_token(10, 2)", "binop_basic(? + ?)",
                   "size_of(q)", "binop_basic((? + ?) + sizeof(q))",
                   "load_const(((? + ?) + sizeof(q)))", "assign(x, ((? + ?) + sizeof(q)))"}));
}

// Pass two is emit 1. The arguments are first read with emission off, then the parser goes back
// and reads them again with it on. In the dry run x is only "?" and next_argument is not called;
// the real run looks x up and announces each argument before reading it.
TEST(TbasCalls, ACallIsReadTwiceInPassTwo) {
  EXPECT_EQ(body("f(\"abc\", x)\n", 1, {"f"}), (calls{"is_function(f)",
                                                      "set_emit(0)",
                                                      "begin_call(f)",
                                                      "getval_token(5, \"abc\")",
                                                      "load_const(\"abc\")",
                                                      "pass_argument(\"abc\", f())",
                                                      "load_const(?)",
                                                      "pass_argument(?, f())",
                                                      "end_call(f())",
                                                      "set_emit(1)",
                                                      "begin_call(f)",
                                                      "next_argument(f())",
                                                      "getval_token(5, \"abc\")",
                                                      "load_const(\"abc\")",
                                                      "pass_argument(\"abc\", f())",
                                                      "next_argument(f())",
                                                      "is_function(x)",
                                                      "getvar(x)",
                                                      "end_var_access(x)",
                                                      "load_var(x, 0)",
                                                      "load_const(x)",
                                                      "pass_argument(x, f())",
                                                      "end_call(f())"}));
}

// During the dry run of f emission is off, so g is not recognised there and causes no begin_call.
// g is therefore begun twice, not four times. Its own dry run must end with set_emit(1), or the
// rest of the call of f would produce no code.
TEST(TbasCalls, ANestedCallGetsItsOwnDryRunDuringTheRealRun) {
  const auto run = body("f(g(\"x\"))\n", 1, {"f", "g"});
  // body() returns a bare list, so it is wrapped in the result type of parse() for the filter.
  EXPECT_EQ(callsStartingWith({run, "", 0, 0}, {"set_emit", "begin_call", "end_call"}),
            (calls{"set_emit(0)", "begin_call(f)", "end_call(f())", "set_emit(1)", "begin_call(f)",
                   "set_emit(0)", "begin_call(g)", "end_call(g())", "set_emit(1)", "begin_call(g)",
                   "end_call(g())", "end_call(f())"}));
}

TEST(TbasCalls, NamesInPassTwo) {
  // A function name without "(" is a reference; a name that is no function is a
  // variable even with "(".
  EXPECT_EQ(body("x = h\n", 1, {"h"}),
            (calls{"getvar(x)", "end_var_access(x)", "is_function(h)", "getvar(h)",
                   "end_var_access(h)", "load_var(h, 0)", "load_const(h)", "assign(x, h)"}));
  // The index is evaluated before index_var uses it, and end_var_access follows the last index. As
  // a statement of its own the element is still loaded, though nothing is assigned.
  EXPECT_EQ(body("q(1)\n", 1),
            (calls{"is_function(q)", "getvar(q)", "getval_token(10, 1)", "index_var(q, 1)",
                   "end_var_access(q[1])", "load_var(q[1], 0)"}));
}

// The form is passed as a separate bit in the second argument of load_var: 4096 for ++z, 8192 for
// --y, 16384 for x++ and 32768 for w--. A plain read passes 0.
TEST(TbasCalls, IncrementsAndDecrements) {
  EXPECT_EQ(callsStartingWith(parse("Sub s()\nx++\n--y\n++z\nw--\nEnd Sub\n", 1), {"load_var"}),
            (calls{"load_var(x, 16384)", "load_var(y, 8192)", "load_var(z, 4096)",
                   "load_var(w, 32768)"}));
  // Both forms at once exist only in pass 1's recognition.
  EXPECT_EQ(parse("Sub s()\n++x++\nEnd Sub\n", 0).errors, 0);
  EXPECT_EQ(parse("Sub s()\n++x++\nEnd Sub\n", 1).errors, 1);
}

// Both indices of the target are evaluated, and the access is finished, before v is looked at.
// Code generated for the value therefore comes after the code for the target's address, and assign
// comes last with both.
TEST(TbasCalls, AssignmentTargetIndicesComeBeforeTheValue) {
  EXPECT_EQ(body("a(i, 2) = v + 1\n", 1),
            (calls{"getvar(a)", "is_function(i)", "getvar(i)", "end_var_access(i)",
                   "load_var(i, 0)", "index_var(a, i)", "getval_token(10, 2)", "index_var(a[i], 2)",
                   "end_var_access(a[i][2])", "is_function(v)", "getvar(v)", "end_var_access(v)",
                   "load_var(v, 0)", "getval_token(10, 1)", "binop_basic(v + 1)",
                   "load_const((v + 1))", "assign(a[i][2], (v + 1))"}));
  // Only the first "=" assigns; the second is a comparison inside the value.
  EXPECT_EQ(body("x = 1 = 2\n", 1).back(), "assign(x, (1 = 2))");
}

// s is looked up as a variable and then dropped by discard_component(), so the value that goes on
// is just a. Only the first name of the chain is checked with is_function.
TEST(TbasCalls, MemberChainsTakeTheLastComponent) {
  EXPECT_EQ(body("x = s.a + 1\n", 1),
            (calls{"getvar(x)", "end_var_access(x)", "is_function(s)", "getvar(s)",
                   "end_var_access(s)", "discard_component()", "getvar(a)", "end_var_access(a)",
                   "load_var(a, 0)", "getval_token(10, 1)", "binop_basic(a + 1)",
                   "load_const((a + 1))", "assign(x, (a + 1))"}));
}

TEST(TbasCalls, LiteralsAndPredefinedNames) {
  // Each literal reaches the code generator with its kind; the sum shows the order.
  const struct {
    // A literal as written in the source; the next two fields are the call it must cause and the
    // text of its value inside the sum.
    const char* text;
    const char* call;
    const char* value;
  } literals[] = {
      {"&\"A\"", "getval_token(1, &\"A\")", "&\"A\""},
      {"0x1F", "getval_token(6, 0x1F)", "0x1F"},
      {"&H1F", "getval_token(8, &H1F)", "&H1F"},
      {"0b1", "getval_token(9, 0b1)", "0b1"},
      {"12", "getval_token(10, 12)", "12"},
      {"\"s\"", "getval_token(5, \"s\")", "\"s\""},
      {"True", "getval(10, 1, True)", "1"},
      {"False", "getval(10, 0, False)", "0"},
      {"__LINE__", "predefined_value(1, __LINE__)", "__LINE__"},
      {"__FILE__", "predefined_value(2, __FILE__)", "__FILE__"},
      {"__FUNCTION__", "predefined_value(3, __FUNCTION__)", "__FUNCTION__"},
  };
  // The sum starts with a Single literal, so each table entry can be added with " + " in front.
  std::string source = "Return 1.5";
  calls expected{"void_value(Return)", "getval_token(4, 1.5)"};
  std::string sum = "1.5";
  for (const auto& l : literals) {
    source += std::string(" + ") + l.text;
    expected.push_back(l.call);
    // The sum groups from the left, so each round wraps the text so far: 1.5 becomes (1.5 + &"A"),
    // then ((1.5 + &"A") + 0x1F). The outer brackets also serve as the brackets of the binop_basic
    // call.
    sum = "(" + sum + " + " + l.value + ")";
    expected.push_back("binop_basic" + sum);
  }
  expected.push_back("load_const(" + sum + ")");
  expected.push_back("gen_return(" + sum + ")");
  EXPECT_EQ(body(source + "\n", 0), expected);
}

// One declarator with five dimensions, each a constant expression. They use the same precedence as
// ordinary expressions, so "1 + 7 Mod 3" gives (1 + (7 Mod 3)). The recorder shows the operations,
// not their results: the first dimension stays ((2 + 3) * 4), not 20.
TEST(TbasCalls, ConstantExpressionsFoldThroughTheOperatorEntries) {
  const auto run = parse("Dim a((2 + 3) * 4, 1 + 7 Mod 3, - -3, Not 0, SizeOf(x)) As Byte\n");
  EXPECT_EQ(run.errors, 0);
  EXPECT_EQ(callsStartingWith(run, {"add_dimension"}),
            (calls{"add_dimension(a, ((2 + 3) * 4))", "add_dimension(a, (1 + (7 Mod 3)))",
                   "add_dimension(a, (-(-3)))", "add_dimension(a, (Not 0))",
                   "add_dimension(a, sizeof(x))"}));
}

// The leading string causes no call. The three thread numbers are each converted according to
// their notation before thread_setup gets them together. Both line markers make the same pair of
// calls, with the file name again one line below the marker's number: 0 gives -1 and 7 gives 6.
TEST(TbasCalls, DirectivesAtTheTopLevel) {
  const auto run = parse(
      "\"null\"\n\n#pragma Options \"5\"\n#thread 1, 0x10, 0b11\n"
      "#xline 0 \"/p/m.tbas\"\n#line 7 \"q.tbas\"\n");
  EXPECT_EQ(run.errors, 0);
  EXPECT_EQ(run.calls,
            (calls{"pragma(Options, \"5\")", "getval_token(10, 1)", "getval_token(6, 0x10)",
                   "getval_token(9, 0b11)", "thread_setup(1, 0x10, 0b11)", "set_marker_line(0)",
                   "set_source_file(\"/p/m.tbas\"@-1)", "set_marker_line(7)",
                   "set_source_file(\"q.tbas\"@6)"}));
}

}  // namespace
