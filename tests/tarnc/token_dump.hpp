// Token-dump harness for the TarnC lexer: source text in, the list of tokens (type, text, line,
// column) out, together with everything the lexer wrote to standard output and standard error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnc_test {

struct DumpedToken {
  int type;
  std::string text;
  int line;
  int column;
};

struct TokenDump {
  std::vector<DumpedToken> tokens;  // every token up to and including the first EOF
  std::string out;                  // what went to standard output
  std::string err;                  // what went to standard error
};

// Lexes the whole source with a fresh TC_Lexer over an in-memory stream.
TokenDump dumpTokens(std::string_view source);

// "type:text" of each token, blank-separated, without the final EOF: compact and readable in
// test failures ("63:a 26:<<= 63:b").
std::string typesAndTexts(const TokenDump& dump);

// Number of lines in a captured text.
int countLines(const std::string& text);

}  // namespace tarnc_test
