/*
 * Runs the lexer alone or the whole parser over a string and copies the outcome into a result
 * struct. A parse works on shared state, the recorder and g_codegen, so it first resets the
 * recorder and reads calls and errors back before another run can replace them. Standard error is
 * redirected for the duration of each run.
 */
#include "tbas_harness.hpp"

#include <iostream>
#include <sstream>

#include "TBAS_Lexer.hpp"
#include "TBAS_Parser.hpp"
#include "front_end.hpp"
#include "codegen.hpp"
#include "recording_codegen.hpp"
#include "tbas_recording.hpp"

namespace tbas_test {

namespace {

// Standard error into a string for the lifetime of the object.
class CaptureStderr {
 public:
  CaptureStderr() : saved_(std::cerr.rdbuf(text_.rdbuf())) {}
  ~CaptureStderr() { std::cerr.rdbuf(saved_); }
  std::string text() const { return text_.str(); }

 private:
  // Declared before saved_, whose initializer already uses this buffer.
  std::ostringstream text_;
  std::streambuf* saved_;
};

}  // namespace

ParseRun parse(std::string_view source, int emit, std::set<std::string> functions) {
  // Clears functions too, so it must precede the assignment below.
  tbas_recording::reset();
  tbas_recording::functions = std::move(functions);
  g_codegen.emit = emit;
  text_source input{std::string(source)};
  ParseRun run;
  {
    CaptureStderr err;
    front_end<TBAS_Lexer, TBAS_Parser> dialect(input);
    dialect.parser.parse();
    run.lexer_line = dialect.lexer.getLine();
    run.err = err.text();
  }
  run.calls = recording::calls();
  run.errors = g_codegen.errors;
  return run;
}

std::vector<std::string> callsStartingWith(const ParseRun& run,
                                           const std::vector<std::string>& prefixes) {
  return recording::starting_with(run.calls, prefixes);
}

Lexed lex(std::string_view text) {
  text_source input{std::string(text)};
  Lexed result;
  CaptureStderr err;
  front_end<TBAS_Lexer, TBAS_Parser> dialect(input);
  for (;;) {
    // The EOF token is stored before the loop tests for it.
    result.tokens.push_back(dialect.lexer.nextToken());
    if (result.tokens.back()->getType() == antlr::Token::EOF_TYPE) break;
  }
  result.err = err.text();
  return result;
}

}  // namespace tbas_test
