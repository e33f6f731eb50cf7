#pragma once
// Nesting limits shared by the TarnC and TarnBasic parsers. Both parsers descend recursively,
// so statements and expressions nested without bound would exhaust the compiler's stack: a
// function or Sub may nest statements at most MAX_STATEMENT_NESTING deep, an expression may
// nest parentheses, conditional arms, call arguments, indices and constant subexpressions at
// most MAX_EXPRESSION_NESTING deep, and one operand may have at most MAX_EXPRESSION_NESTING
// unary operators in front of it (each applies to what the next one made). The first level beyond a limit is reported as a semantic
// error (once per outermost statement or expression) and parsing recovers there as after a
// syntax error.

#include <antlr/RecognitionException.hpp>

#include <cstdio>
#include <string>

#include "catalogue.hpp"
#include "codegen.hpp"
#include "stbin.hpp"

inline constexpr int MAX_STATEMENT_NESTING = 256;
inline constexpr int MAX_EXPRESSION_NESTING = 256;

// Message keys of the two limits (one %d: the limit).
inline constexpr const char* STATEMENT_NESTING_KEY = "IDS_950";
inline constexpr const char* EXPRESSION_NESTING_KEY = "IDS_951";

// How far one kind of nesting goes at the moment.
struct parser_nesting {
  int depth = 0;
  bool reported = false;  // the limit was reported inside the current outermost construct
};

// Raised where a nesting limit is passed. As a recognition exception it makes a trial parse
// fail and, at guessing level 0, reaches the rule's handler, whose report prints the
// semantic error instead of a syntax error.
class parser_nesting_limit : public antlr::RecognitionException {
 public:
  parser_nesting_limit(parser_nesting& which, const char* key, int limit, int line, int column)
      : antlr::RecognitionException("nesting limit", "", line, column),
        nesting(which),
        message_key(key),
        max_depth(limit) {}

  parser_nesting& nesting;
  const char* message_key;
  int max_depth;
};

// One level of nesting for the lifetime of a rule activation.
class parser_depth_guard {
 public:
  explicit parser_depth_guard(parser_nesting& n) : nesting_(n) { ++nesting_.depth; }
  ~parser_depth_guard() {
    if (--nesting_.depth == 0) nesting_.reported = false;
  }
  parser_depth_guard(const parser_depth_guard&) = delete;
  parser_depth_guard& operator=(const parser_depth_guard&) = delete;

 private:
  parser_nesting& nesting_;
};

// The semantic error of a passed limit, once per outermost construct.
inline void report_nesting_limit(const parser_nesting_limit& ex) {
  if (ex.nesting.reported) return;
  ex.nesting.reported = true;
  std::string format;
  ids_text_copy(format, ex.message_key);
  char text[256];
  std::snprintf(text, sizeof text, format.c_str(), ex.max_depth);
  g_codegen.report(REPORT_SEMANTIC, text, ex.getLine(), ex.getColumn());
}

// The unary operators in front of one operand wait in a stbin until the operand is read; the
// one beyond the limit is reported as expression nesting, at that operator.
static_assert(stbin::max_entries >= MAX_EXPRESSION_NESTING);
inline void check_unary_chain(parser_nesting& expression, const stbin& pending,
                              const antlr::RefToken& op) {
  if (pending.count < MAX_EXPRESSION_NESTING || !op) return;
  throw parser_nesting_limit(expression, EXPRESSION_NESTING_KEY, MAX_EXPRESSION_NESTING,
                             op->getLine(), op->getColumn());
}
