/*
 * Performs one isolated parse: clears the recorder, runs the parser with std::cerr captured, and
 * copies out the calls, the error text and the error count.
 */
#include "parse_harness.hpp"

#include "recording_codegen.hpp"

#include "TC_Lexer.hpp"
#include "TC_Parser.hpp"
#include "front_end.hpp"

#include <iostream>
#include <sstream>

namespace tarnc_test {

ParseRun parseProgram(std::string_view source, int emit, std::set<std::string> typeNames) {
  // Must come first, because it also empties type_names and sets emit to 0.
  recording::reset();
  recording::type_names = std::move(typeNames);
  g_codegen.emit = emit;
  text_source input{std::string(source)};
  std::ostringstream err;
  std::streambuf* saved = std::cerr.rdbuf(err.rdbuf());
  {
    front_end<TC_Lexer, TC_Parser> dialect(input);
    dialect.parser.parse();
  }
  // err is local, so std::cerr needs its own buffer back before the function returns.
  std::cerr.rdbuf(saved);
  return {recording::calls(), err.str(), g_codegen.errors};
}

std::vector<std::string> callsStartingWith(const ParseRun& run, std::vector<std::string> prefixes) {
  return recording::starting_with(run.calls, prefixes);
}

}  // namespace tarnc_test
