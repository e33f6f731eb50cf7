// Syntax errors of the TarnBasic parser: where each is reported (line:column and the token
// found, as the recording stand-in notes them) and how far recovery skips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tbas_harness.hpp"

namespace {

using calls = std::vector<std::string>;
using tbas_test::callsStartingWith;
using tbas_test::parse;

struct error_case {
  const char* what;
  const char* source;
  calls errors;     // the syntax errors, in order
  calls survivors;  // declare_var / begin_function calls made despite the errors
};

const error_case kCases[] = {
    {"a statement at the top level ends the program",
     "x = 1\nDim a As Byte\n",
     {"syntax_error(1:1 'x')"},
     {}},
    {"a stray End", "End Sub\nDim a As Byte\n", {"syntax_error(1:1 'End')"}, {}},
    {"a preprocessor line recovers at the next top-level item",
     "#define X 1\nDim a As Byte\n",
     {"syntax_error(1:2 'define')"},
     {"declare_var(a)"}},
    {"a thread directive with semicolons",
     "#thread 1; 100; 2\nDim a As Byte\n",
     {"syntax_error(1:10 ';')"},
     {"declare_var(a)"}},
    {"a signed thread value",
     "#thread 1, -5, 2\nDim a As Byte\n",
     {"syntax_error(1:12 '-')"},
     {"declare_var(a)"}},
    {"xline without its number",
     "#xline \"n.tbas\"\nDim a As Byte\n",
     {"syntax_error(1:8 '\"n.tbas\"')"},
     {"declare_var(a)"}},
    {"xline inside a body: the body's file ends there, the next one starts",
     "Sub f()\n#xline 1 \"a\"\nEnd Sub\n",
     {"syntax_error_at_input_end(1:8)", "syntax_error(1:1 'End')"},
     {"begin_function(f)"}},
    {"a type missing: reported once, though the names are read twice",
     "Dim x As\nDim y As Byte\n",
     {"syntax_error(1:9 '\n')"},
     {"declare_var(x)"}},
    {"an error inside a declarator recovers at the next comma",
     "Dim a(n), b As Byte\n",
     {"syntax_error(1:7 'n')"},
     {"declare_var(a)", "declare_var(b)"}},
    {"End Union",
     "Union U\nDim x As Byte\nEnd Union\nDim y As Byte\n",
     {"syntax_error(3:5 'Union')"},
     {"declare_var(x)", "declare_var(y)"}},
    {"a declaration after the first statement",
     "Sub f()\nx = 1\nDim y As Byte\nEnd Sub\n",
     {"syntax_error(3:1 'Dim')", "syntax_error(4:8 '\n')"},
     {"begin_function(f)"}},
    {"an End Sub after a prototype",
     "$Opc(12) Delay(ms As Word)\nEnd Sub\n",
     {"syntax_error(2:1 'End')"},
     {"begin_function(Delay)"}},
    {"Next with a name",
     "Sub f()\nFor i = 1 To 2\nNext i\nEnd Sub\n",
     {"syntax_error(3:6 'i')"},
     {"begin_function(f)"}},
    {"Case Else",
     "Sub f()\nSelect Case x\nCase Else\nEnd Select\nEnd Sub\n",
     {"syntax_error(3:6 'Else')", "syntax_error(4:5 'Select')", "syntax_error(5:8 '\n')"},
     {"begin_function(f)"}},
    {"Not after a binary operator",
     "Sub f()\nx = a * Not b\nEnd Sub\n",
     {"syntax_error(2:9 'Not')"},
     {"begin_function(f)"}},
    {"a compound assignment",
     "Sub f()\nx += 1\nEnd Sub\n",
     {"syntax_error(2:3 '+=')"},
     {"begin_function(f)"}},
    {"a character the language does not use",
     "Sub f()\nx = a ! b\nEnd Sub\n",
     {"syntax_error(2:7 '!')"},
     {"begin_function(f)"}},
    {"Return followed by something else",
     "Sub f()\nReturn Else\nEnd Sub\n",
     {"syntax_error(2:8 'Else')"},
     {"begin_function(f)"}},
    {"a Do without While or line end",
     "Sub f()\nDo Until x\nLoop While 1\nEnd Sub\n",
     {"syntax_error(2:4 'Until')", "syntax_error(3:1 'Loop')", "syntax_error(4:8 '\n')"},
     {"begin_function(f)"}},
    {"a name as a dimension",
     "Dim a(n) As Integer\n",
     {"syntax_error(1:7 'n')"},
     {"declare_var(a)"}},
};

TEST(TbasSyntaxErrors, ReportedWhereTheyAreAndRecovered) {
  for (const error_case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto run = parse(c.source);
    EXPECT_EQ(callsStartingWith(run, {"syntax_error"}), c.errors);
    EXPECT_EQ(run.errors, static_cast<int>(c.errors.size()));
    EXPECT_EQ(callsStartingWith(run, {"declare_var", "begin_function"}), c.survivors);
  }
}

TEST(TbasSyntaxErrors, AnEmptyInputAndBlankLinesAreNoError) {
  for (const char* source :
       {"", "\"null\"", "\n\n' comment\n\n", "\"null\"\n#pragma A \"b\"\n\n"}) {
    SCOPED_TRACE(source);
    EXPECT_EQ(parse(source).errors, 0);
  }
}

TEST(TbasSyntaxErrors, ARecoveredStatementSkipsItsEndActions) {
  // The If statement fails at its end: its labels are not placed. Its "End" was the Sub's,
  // so the Sub's missing end is a follow-on error of the same fault, not reported.
  const auto run = parse("Sub f()\nIf a Then\nx = 1\nEnd Sub\n");
  EXPECT_EQ(callsStartingWith(run, {"syntax_error"}), (calls{"syntax_error(4:5 'Sub')"}));
  EXPECT_EQ(callsStartingWith(run, {"place_label"}), (calls{}));
}

TEST(TbasSyntaxErrors, ALexicalErrorReachesTheParserAsOneToken) {
  const auto run = parse("Sub f()\nx = y..z\nEnd Sub\n");
  EXPECT_NE(run.err, "");
  // Then "End Sub" is missing (it is inside that token): follow-on errors, not reported.
  EXPECT_EQ(callsStartingWith(run, {"syntax_error"}),
            (calls{"syntax_error(2:6 '..z\nEnd Sub\n')"}));
}

TEST(TbasSyntaxErrors, EmptyIndexParenthesesInPassTwo) {
  // Pass 1 reads a() = 2 as a comparison; pass 2 reads a variable, whose index is
  // missing. Recovery in the primary stops at "=", which the comparison then takes, and
  // the index list's ")" is missing at the line end, which still ends the statement, so
  // that the Sub ends where it is written.
  EXPECT_EQ(parse("Sub f()\na() = 2\nEnd Sub\n", 0).errors, 0);
  EXPECT_EQ(callsStartingWith(parse("Sub f()\na() = 2\nEnd Sub\n", 1), {"syntax_error"}),
            (calls{"syntax_error(2:3 ')')", "syntax_error(2:8 '\n')"}));
}

}  // namespace
