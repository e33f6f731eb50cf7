/*
 * Runs a fresh lexer over a string and collects its tokens while std::cout and std::cerr are
 * diverted into buffers. Both captures are in place before the lexer is built and are read after
 * it is destroyed, so output from its construction and destruction is included. The diversion
 * affects the whole process, so other threads' output would land in the dump too.
 */
#include "token_dump.hpp"

#include "TC_Lexer.hpp"
#include "TC_Parser.hpp"
#include "front_end.hpp"

#include <iostream>
#include <sstream>

namespace tarnc_test {

namespace {

// Sends a standard stream to a string buffer for the lifetime of the object.
class StreamCapture {
 public:
  // Relies on the declaration order of the members: buffer_ must be constructed before saved_,
  // whose initialiser installs the buffer and keeps the old one.
  explicit StreamCapture(std::ostream& stream)
      : stream_(stream), saved_(stream.rdbuf(buffer_.rdbuf())) {}
  // Runs before buffer_ is destroyed, so the stream is never left with a dangling buffer.
  ~StreamCapture() { stream_.rdbuf(saved_); }
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;
  std::string text() const { return buffer_.str(); }

 private:
  std::ostream& stream_;
  std::ostringstream buffer_;
  std::streambuf* saved_;
};

}  // namespace

TokenDump dumpTokens(std::string_view source) {
  TokenDump dump;
  text_source input{std::string(source)};
  StreamCapture out(std::cout);
  StreamCapture err(std::cerr);
  {
    front_end<TC_Lexer, TC_Parser> dialect(input);
    TC_Lexer& lexer = dialect.lexer;
    // A generous bound: every call of nextToken consumes at least one character or ends.
    for (std::size_t i = 0; i <= source.size() + 1; ++i) {
      antlr::RefToken token = lexer.nextToken();
      dump.tokens.push_back(
          {token->getType(), token->getText(), token->getLine(), token->getColumn()});
      // The EOF token is stored before the loop ends, so it is the last entry of the dump.
      if (token->getType() == antlr::Token::EOF_TYPE) break;
    }
  }
  dump.out = out.text();
  dump.err = err.text();
  return dump;
}

std::string typesAndTexts(const TokenDump& dump) {
  std::string result;
  for (const DumpedToken& token : dump.tokens) {
    if (token.type == antlr::Token::EOF_TYPE) break;
    if (!result.empty()) result += ' ';
    result += std::to_string(token.type) + ':' + token.text;
  }
  return result;
}

// Counts line ends, so a last line without one is not counted.
int countLines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

}  // namespace tarnc_test
