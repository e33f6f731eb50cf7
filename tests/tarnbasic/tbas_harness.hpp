// Runs the TarnBasic start rule on a text with the recording code generator, as one pass of
// the compile driver does after a Language line, and hands back what the parser called;
// and the token list the TarnBasic lexer makes of a text.
#pragma once

#include <antlr/Token.hpp>
#include <antlr/TokenRefCount.hpp>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tbas_test {

struct ParseRun {
  std::vector<std::string> calls;  // the recorded calls after the run
  std::string err;                 // what the lexer wrote to standard error
  int errors = 0;                  // g_codegen.errors after the run
  int lexer_line = 0;              // the lexer's line at the end
};

// emit 0 is pass 1, emit 1 pass 2; functions are the names is_function accepts.
ParseRun parse(std::string_view source, int emit = 0, std::set<std::string> functions = {});

// The calls whose text begins with one of the prefixes ("syntax_error", "begin_call").
std::vector<std::string> callsStartingWith(const ParseRun& run,
                                           const std::vector<std::string>& prefixes);

// Every token up to and including the first EOF token.
struct Lexed {
  std::vector<antlr::RefToken> tokens;
  std::string err;  // standard error
};
Lexed lex(std::string_view text);

}  // namespace tbas_test
