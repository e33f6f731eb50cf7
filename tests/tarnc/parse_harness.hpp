// Runs the TarnC start rule on a source text with the recording code generator, as one pass
// of the compile driver does, and hands back what the parser called.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarnc_test {

struct ParseRun {
  std::vector<std::string> calls;  // recording::calls() after the run
  std::string err;                 // what the lexer wrote to standard error
  int errors = 0;                  // g_codegen.errors after the run
};

// emit 0 is pass 1, emit 1 pass 2; typeNames are the identifiers is_type_name accepts.
ParseRun parseProgram(std::string_view source, int emit = 0, std::set<std::string> typeNames = {});

// The calls whose text begins with one of the prefixes ("syntax_error", "report(0").
std::vector<std::string> callsStartingWith(const ParseRun& run, std::vector<std::string> prefixes);

}  // namespace tarnc_test
