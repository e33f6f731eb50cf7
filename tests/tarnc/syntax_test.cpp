// Syntax of declarations, functions, statements and expressions: inputs the grammar accepts
// and inputs it rejects, with the place of the error and the recovery after it.
#include "parse_harness.hpp"

#include <gtest/gtest.h>

namespace {

using tarnc_test::callsStartingWith;
using tarnc_test::parseProgram;

struct SyntaxCase {
  const char* name;
  std::string body;      // statements and declarations inside "void f(void) {" ... "}"
  std::string expected;  // the first error as "line:column 'found'", or "" for none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SyntaxCase. The suites pass no name generator and their tests are merely numbered, so this
// output is what tells which case failed.
void PrintTo(const SyntaxCase& c, std::ostream* os) {
  *os << c.name;
}

// "syntax_error(2:5 'x')" -> "2:5 'x'"
std::string place(const std::string& call) {
  // The length leaves out the text before the first parenthesis, that parenthesis and the closing
  // one. For "syntax_error(2:3 '(')" the find gives 12 and the size is 21, so 21 - 12 - 2 = 7
  // characters remain, "2:3 '('"; a parenthesis inside the quotes survives because only the first
  // one is searched for.
  return call.substr(call.find('(') + 1, call.size() - call.find('(') - 2);
}

// The first error reported in a function body. What follows it depends on the recovery sets
// (checked on their own): an error inside an inner rule often skips further than the
// statement, so later errors are not part of these cases.
std::string firstErrorIn(const std::string& body) {
  // The line end after the opening brace makes the columns of the body's first line independent of
  // the wrapper. The one before the closing brace keeps that brace off a line that the body ends
  // with.
  auto run = parseProgram("void f(void) {\n" + body + "\n}\n");
  auto errors = callsStartingWith(run, {"syntax_error", "report("});
  return errors.empty() ? std::string() : place(errors.front());
}

// Carries only the parameter type, so that the accepted and the rejected cases run through the
// same test body.
class BodySyntaxTest : public ::testing::TestWithParam<SyntaxCase> {};

// An empty expected string demands that the body parses without an error; otherwise the position
// and the found text must both match.
TEST_P(BodySyntaxTest, ReportsTheFirstErrorHere) {
  EXPECT_EQ(firstErrorIn(GetParam().body), GetParam().expected);
}

// These cases check acceptance alone, not the calls made: NestedIfElse, for instance, does not
// show which "if" takes the "else". The loop "for (; i;)" leaves out the first and last part, but
// the condition has to be there, as ForWithoutCondition among the rejected cases shows.
INSTANTIATE_TEST_SUITE_P(
    Accepted, BodySyntaxTest,
    ::testing::Values(
        SyntaxCase{"Declarations",
                   "static int a[2] = {1, 2}, b; unsigned char c; flash byte t[2] = {1, 2}; ptr p; "
                   "struct S v;",
                   ""},
        SyntaxCase{"MixedOrder", "x = 1; int y; y = x;", ""},
        SyntaxCase{
            "AllStatementForms",
            "goto l; l: ; break; continue; return; return x + 1; if (a) x = 1; else { x = 2; }"
            " while (a) a = a - 1; do { a++; } while (a < 3); for (i = 0; i < 10; i = i + 1) s = s "
            "+ i;"
            " for (; i;) ; switch (k) { case 1: a = 1; case 2: { a = 2; } break; default: a = 0; }",
            ""},
        SyntaxCase{"LabelBeforeClosingBrace", "{ x = 1; lab: }", ""},
        SyntaxCase{"NestedIfElse", "if (a) if (b) x = 1; else x = 2;", ""},
        SyntaxCase{
            "Expressions",
            "x = a ? b : c ? d : e; y = -~!x; y = x++; y = --a[i][j].k; z = sizeof(a) + f(g(1), 2);"
            " z = a[(i ? 1 : 2)]; f(); s.a = 1; z = \"s\"\"t\"; z = 'c' + 1.5e3 + 0x1F + 0b1 + "
            "true;"
            " z = __LINE__ + __FILE__ + __FUNCTION__; z = a || b && c | d ^ e & f == g < h << i + "
            "j * k;",
            ""},
        SyntaxCase{"ConstantExpressions",
                   "int a[2*3], b[(1+1)*2], v[3] = {1, 2+1, 4>>1}, w[sizeof(b)] = {-1, !0, ~1};"
                   " switch (k) { case 1+1: case -1: case true: ; }",
                   ""},
        SyntaxCase{"LineMarker", "#line 3 \"x.tc\"\n x = 1;", ""}));

// The place is that of the token at which parsing fails: in "int x = 5;" the 5 is the ninth
// character, hence "2:9 '5'". The two empty dimensions differ because "[]" is a single token,
// reported at column 6, whereas "[ ]" is two tokens, and the fault shows only at the closing one
// in column 8.
INSTANTIATE_TEST_SUITE_P(
    Rejected, BodySyntaxTest,
    ::testing::Values(SyntaxCase{"ScalarInitialValueWithoutBraces", "int x = 5;", "2:9 '5'"},
                      SyntaxCase{"EmptyInitialValueList", "int a[2] = {};", "2:13 '}'"},
                      SyntaxCase{"CommaBeforeClosingBrace", "int a[2] = {1,};", "2:15 '}'"},
                      SyntaxCase{"NestedBraces", "int a[2] = {{1}};", "2:13 '{'"},
                      SyntaxCase{"EmptyDimension", "int a[];", "2:6 '[]'"},
                      SyntaxCase{"EmptyDimensionApart", "int a[ ];", "2:8 ']'"},
                      SyntaxCase{"UnsignedAlone", "unsigned x;", "2:10 'x'"},
                      SyntaxCase{"VoidVariable", "void x;", "2:1 'void'"},
                      SyntaxCase{"StaticAndFlash", "static flash int x;", "2:8 'flash'"},
                      SyntaxCase{"ForWithoutCondition", "for (i = 0;; i++) x = 1;", "2:12 ';'"},
                      SyntaxCase{"CaseAfterDefault",
                                 "switch (k) { default: x = 0; case 1: x = 1; }", "2:30 'case'"},
                      SyntaxCase{"CaseOutsideSwitch", "case 1: x = 1;", "2:1 'case'"},
                      SyntaxCase{"CompoundAssignment", "x += 1; y = 2;", "2:3 '+='"},
                      SyntaxCase{"ChainedAssignment", "a = b = 1;", "2:7 '='"},
                      SyntaxCase{"IncrementOfParentheses", "++(x);", "2:3 '('"},
                      SyntaxCase{"SizeofOfElement", "x = sizeof(a[1]);", "2:13 '['"},
                      SyntaxCase{"SizeofOfType", "x = sizeof(int);", "2:12 'int'"},
                      SyntaxCase{"ConditionalAsIndex", "x = a[i ? 1 : 2];", "2:9 '?'"},
                      SyntaxCase{"ArgumentMissing", "f(1,);", "2:5 ')'"},
                      SyntaxCase{"ConditionalInCaseLabel", "switch (k) { case 1 ? 2 : 3: ; }",
                                 "2:21 '?'"},
                      SyntaxCase{"VariableAsDimension", "int a[n];", "2:7 'n'"},
                      SyntaxCase{"VariableAsCaseLabel", "switch (k) { case x: ; }", "2:19 'x'"},
                      SyntaxCase{"CallAsCaseLabel", "switch (k) { case f(): ; }", "2:19 'f'"},
                      SyntaxCase{"AssignmentInParentheses", "a = (b = 1);", "2:8 '='"},
                      SyntaxCase{"AssignmentAsCondition", "if (a = 1) x = 1;", "2:7 '='"},
                      SyntaxCase{"ReturnFollowedByKeyword", "return else;", "2:8 'else'"},
                      SyntaxCase{"ElseWithoutIf", "else x = 1;", "2:1 'else'"},
                      SyntaxCase{"ScopeOperator", "a::b;", "2:2 '::'"}));

TEST(FunctionSyntax, DefinitionsAndPrototypes) {
  struct {
    const char* source;
    const char* errors;  // the first one
  } cases[] = {
      {"void main() {}", "1:11 ')'"},
      {"void f(int a[ ]) {}", "1:13 '['"},
      {"void f(int a[3]) {}", "1:13 '['"},
      {"void f(void, int a) {}", "1:12 ','"},
      {"void f(int a, ..., byte b[]);", ""},
      {"extern f(void);", ""},
      {"int g $ opc(20) (void);", ""},
      {"void h $ asm(\"r\") (int a);", ""},
      {"void h $ call(1) (int a);", "1:10 'call'"},
      {"void h $ opc('a') (int a);", "1:14 ''a''"},
      {"void f(static int a) {}", "1:8 'static'"},
      {"void f(void) {", "1:15 ''"},
      {"void f(void) { x = 1; } void g(void) { else }", "1:40 'else'"},
  };
  // EXPECT_EQ lets the remaining sources run after a mismatch, and the source is appended to the
  // message because the cases have no names.
  for (const auto& c : cases) {
    auto run = parseProgram(c.source);
    // Collects only calls that begin with "syntax_error"; firstErrorIn also takes those that begin
    // with "report(".
    auto errors = callsStartingWith(run, {"syntax_error"});
    EXPECT_EQ(errors.empty() ? std::string() : place(errors.front()), c.errors) << c.source;
  }
}

}  // namespace
