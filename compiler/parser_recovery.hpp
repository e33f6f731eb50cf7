#pragma once
// Error recovery of both parsers at the seams of the compile input. The environment puts a
// Language line and an "#xline" marker in front of every source file, and the preprocessor
// marks where an included file starts and ends with "#line". Recovery from a syntax error
// never skips such a line, so that whatever follows is read in its own dialect, with its
// own file name and lines:
//  - where recovery meets the start of the next source file (an "#xline" marker or a
//    Language line), the parse of the current file ends there: source_file_end unwinds to
//    the start rule (the parser's parse()), which goes on with the next file;
//  - where it meets a "#line" marker, it stops in front of it, and the rule that reads
//    markers there (a statement, or the top level) reads it. Where the rule after it cannot
//    go on there either (the marker after a header whose function a fault cut short), the
//    marker is not skipped: the parse unwinds to the start rule as at the next source
//    file's start, and the start rule reads the marker and goes on behind it.
// A fault is reported once: until a token has been matched again, further errors are
// follow-on errors of the same fault and are not reported, and neither is the same fault
// found again where tokens are read twice.

#include <antlr/BitSet.hpp>
#include <antlr/LLkParser.hpp>
#include <antlr/RecognitionException.hpp>
#include <antlr/Token.hpp>

#include <string>

// Thrown where error recovery reaches the start of the next source file, or a "#line" marker
// that it has stopped at before. It is no recognition exception, so no rule's handler catches
// it.
struct source_file_end {};

// The directive tokens of one dialect.
struct directive_tokens {
  int hash;
  int xline;
  int line;
  int pragma;
  int line_end;  // the token of a line end (TarnBasic's statement end), or -1
};

// The recovery state of one parser; the parser forwards its consume, match, reportError
// and recover to it.
class parser_recovery {
 public:
  parser_recovery(antlr::LLkParser& parser, directive_tokens tokens)
      : parser_(parser), tokens_(tokens) {}

  // Whether the look-ahead begins the next source file: "#xline" or "#pragma Language". It
  // reads at most the directive word and the pragma's name, which stand on the directive's
  // own line, so no lexer reads beyond a Language line's value here.
  bool at_source_start() {
    if (parser_.LA(1) != tokens_.hash) return false;
    const int word = parser_.LA(2);
    if (word == tokens_.xline) return true;
    return word == tokens_.pragma && parser_.LT(3)->getText() == "Language";
  }

  // Whether the look-ahead is a "#line" marker.
  bool at_line_marker() { return parser_.LA(1) == tokens_.hash && parser_.LA(2) == tokens_.line; }

  // Before the parser consumes its current token (guessing: the parser's guessing level):
  // the last token of the text read outside trial parses is where a source file that ends
  // too early ends.
  void before_consume(int guessing) {
    if (guessing != 0) return;
    antlr::RefToken next = parser_.LT(1);
    if (next && next->getType() != tokens_.line_end) last_token_ = next;
  }

  // A token was matched outside a trial parse: the fault before it, if any, is over.
  void after_match(int guessing) {
    if (guessing == 0) recovering_ = false;
  }

  // At the report of an error: false for a follow-on error of a fault that is being
  // recovered from, and for the same fault met again where a rule reads its tokens twice (a
  // TarnBasic declaration line); neither is reported. True for a new fault.
  bool begin_fault() {
    if (recovering_) return false;
    recovering_ = true;
    antlr::RefToken at = parser_.LT(1);
    if (at.get() == last_fault_.get()) return false;
    last_fault_ = at;
    return true;
  }

  // Whether the look-ahead is a line that the environment or the preprocessor wrote into
  // the compile input: a marker or a Language line. Its place is no line of the text before
  // it (it stands after a file's last line, or for an "#include" line), so a fault found
  // there is reported just behind the last token before it.
  bool at_marker_line() { return at_line_marker() || at_source_start(); }
  int last_token_end_line() const { return last_token_ ? last_token_->getLine() : 0; }
  int last_token_end_column() const {
    if (!last_token_) return 1;
    return last_token_->getColumn() + static_cast<int>(last_token_->getText().size());
  }

  // The recovery after an error in a rule: the offending token and then every token up to
  // one of the rule's follow set are skipped, and the caller goes on there. Two tokens are
  // not skipped as the offending one: a "#line" marker, and a line end that may follow the
  // rule (in TarnBasic it ends the statement, which would otherwise run on into the next
  // line), unless recovery has already stopped at that token once: then a line end is
  // skipped, so that recovery always moves on, and at a marker the parse unwinds to the start
  // rule, which reads it (skipped, its file name and line would be lost). Further on, a
  // "#line" marker is never skipped, and at the start of the next source file the parse of
  // the current one ends.
  void recover(const antlr::BitSet& follow) {
    if (at_source_start()) throw source_file_end();
    const int offending = parser_.LA(1);
    const bool keep =
        at_line_marker() || (offending == tokens_.line_end && follow.member(offending));
    if (!keep || parser_.LT(1).get() == last_stop_.get()) {
      if (at_line_marker()) throw source_file_end();
      parser_.consume();
    }
    for (;;) {
      const int next = parser_.LA(1);
      if (next == antlr::Token::EOF_TYPE || follow.member(next)) break;
      if (next == tokens_.hash) {
        if (at_source_start()) throw source_file_end();
        if (at_line_marker()) break;
      }
      parser_.consume();
    }
    if (at_source_start()) throw source_file_end();
    last_stop_ = parser_.LT(1);
  }

  // A new source file starts after a parse that ended early: no fault is open.
  void reset() {
    recovering_ = false;
    last_stop_ = antlr::RefToken();
    last_fault_ = antlr::RefToken();
  }

 private:
  antlr::LLkParser& parser_;
  directive_tokens tokens_;
  antlr::RefToken last_token_;  // the last token of the text consumed outside trial parses
  antlr::RefToken last_stop_;   // where the last recovery stopped
  antlr::RefToken last_fault_;  // the token the last reported fault was found at
  bool recovering_ = false;     // a fault was reported and no token has been matched since
};
