// Deep input must not exhaust the stack: nesting of statements and of expressions beyond
// the parser's limits is one semantic error, and parsing goes on. Also: a for statement left
// through a syntax error does not leave the code redirected into its step buffer.
#include "parse_harness.hpp"
#include "recording_codegen.hpp"
#include "tc_parser_support.hpp"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>

namespace {

using tarnc_test::callsStartingWith;
using tarnc_test::parseProgram;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

std::string repeat(const std::string& s, int n) {
  std::string r;
  r.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

std::string function(const std::string& body) {
  return "void f(void) {\n" + body + "\n}\n";
}

std::string nestedParentheses(int depth) {
  return "x = " + repeat("(", depth) + "1" + repeat(")", depth) + ";";
}

std::string nestedBlocks(int depth) {
  return repeat("{", depth) + "x = 1;" + repeat("}", depth);
}

TEST(Nesting, ExpressionAtTheLimitIsAccepted) {
  // x = ( ... ): the assignment's value is one expression level, each parenthesis one more.
  auto run = parseProgram(function(nestedParentheses(TC_MAX_EXPRESSION_NESTING - 1)));
  EXPECT_EQ(run.errors, 0);
}

TEST(Nesting, ExpressionBeyondTheLimitIsOneSemanticError) {
  auto run = parseProgram(function(nestedParentheses(TC_MAX_EXPRESSION_NESTING)));
  auto reports = callsStartingWith(run, {"report(0", "syntax_error"});
  ASSERT_THAT(reports, SizeIs(1));
  // At the token after the parenthesis that opens the level beyond the limit.
  EXPECT_THAT(reports[0], HasSubstr("@2:" + std::to_string(5 + TC_MAX_EXPRESSION_NESTING)));
  EXPECT_THAT(reports[0],
              HasSubstr("nested deeper than " + std::to_string(TC_MAX_EXPRESSION_NESTING)));
}

TEST(Nesting, HundredThousandParenthesesDoNotCrash) {
  auto run = parseProgram(function(nestedParentheses(100000) + " y = 2;"));
  auto reports = callsStartingWith(run, {"report(0"});
  EXPECT_THAT(reports, SizeIs(1));
  // The statement after the deep one is parsed again.
  EXPECT_THAT(callsStartingWith(run, {"getvar(y)"}), SizeIs(1));
}

TEST(Nesting, ConstantExpressionsIndicesArmsAndArgumentsAreLimitedToo) {
  // Recovery after the limit may split such a chain into several statements, each of which
  // nests beyond the limit again: one report per outermost construct, far fewer than levels.
  for (const std::string& body : {"int a[" + repeat("(", 100000) + "1" + repeat(")", 100000) + "];",
                                  "x = " + repeat("a[", 100000) + "0" + repeat("]", 100000) + ";",
                                  "x = " + repeat("c ? 1 : ", 100000) + "0;",
                                  "x = " + repeat("f(", 100000) + repeat(")", 100000) + ";"}) {
    auto run = parseProgram(function(body));
    auto reports = callsStartingWith(run, {"report(0"});
    EXPECT_GE(reports.size(), 1u) << body.substr(0, 20);
    EXPECT_LE(reports.size(), 100000u / TC_MAX_EXPRESSION_NESTING + 1) << body.substr(0, 20);
  }
}

TEST(Nesting, StatementsAtTheLimitAreAccepted) {
  // The function body's statements are at level 1; every block adds one.
  auto run = parseProgram(function(nestedBlocks(TC_MAX_STATEMENT_NESTING - 1)));
  EXPECT_EQ(run.errors, 0);
}

TEST(Nesting, HundredThousandBlocksDoNotCrash) {
  auto run = parseProgram(function(nestedBlocks(100000)));
  auto reports = callsStartingWith(run, {"report(0"});
  ASSERT_THAT(reports, SizeIs(1));
  EXPECT_THAT(reports[0], HasSubstr("statements nested deeper than " +
                                    std::to_string(TC_MAX_STATEMENT_NESTING)));
}

TEST(Nesting, NestedLoopsBeyondTheLimit) {
  auto run = parseProgram(function(repeat("while (a) ", 100000) + "x = 1;"));
  auto reports = callsStartingWith(run, {"report(0"});
  EXPECT_GE(reports.size(), 1u);
  EXPECT_LE(reports.size(), 100000u / TC_MAX_STATEMENT_NESTING + 1);
}

TEST(Nesting, EveryOutermostConstructReportsOnce) {
  auto run = parseProgram(function(nestedParentheses(100000) + "\n" + nestedParentheses(100000)));
  EXPECT_THAT(callsStartingWith(run, {"report(0"}), SizeIs(2));
}

TEST(ForStatement, SyntaxErrorInTheStepPartEndsTheRedirection) {
  auto run = parseProgram(function("for (i = 0; i < 1; ] ) x = 1;\ny = 2;"));
  auto relevant = callsStartingWith(run, {"redirect_code", "syntax_error", "append_code"});
  EXPECT_THAT(relevant,
              ElementsAre("redirect_code(step)", "syntax_error(2:20 ']')", "redirect_code(none)"));
}

TEST(ForStatement, EveryRedirectionEndsWhateverTheError) {
  for (const char* body : {"for (i = 0; i < 1 x = 1;", "for (i = 0; i < 1; i = ) x = 1;",
                           "for (i = 0; i < 1; i++ x = 1;", "for (i = 0; i < 1; i++) }",
                           "for (i = 0; i < 1; i++) for (j = 0; j < 1; ] ) x = 1;"}) {
    auto run = parseProgram(function(body));
    auto redirections = callsStartingWith(run, {"redirect_code"});
    ASSERT_EQ(redirections.size() % 2, 0u) << body;
    for (std::size_t i = 0; i < redirections.size(); ++i)
      EXPECT_EQ(redirections[i], i % 2 ? "redirect_code(none)" : "redirect_code(step)") << body;
  }
}

TEST(ForStatement, NormalEndRedirectsOnce) {
  auto run = parseProgram(function("for (i = 0; i < 1; i++) x = 1;"));
  EXPECT_THAT(callsStartingWith(run, {"redirect_code", "append_code"}),
              ElementsAre("redirect_code(step)", "redirect_code(none)", "append_code(step)"));
}

}  // namespace
