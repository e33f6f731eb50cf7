#pragma once
// Helpers of the generated TarnBasic parser (tarnbasic.g): the value a rule hands on when
// it has read nothing usable, a token-stream mark that cannot be left behind, the nesting
// limits that keep deep input from exhausting the stack, and the loading of a For
// statement's start, end and step values.

#include <antlr/LLkParser.hpp>
#include <antlr/RecognitionException.hpp>

#include <cstdio>
#include <string>

#include "catalogue.hpp"
#include "codegen.hpp"
#include "parser_nesting.hpp"

// The value of a rule that recovered from a syntax error or read a name without looking
// it up: no type, no symbol. The code generator passes such a value through unharmed.
inline valdesc tbas_no_value() {
  valdesc v;
  v.type = TYP_UNDEF;
  return v;
}

// A mark of the parser's token stream for a rule that reads tokens twice (a declaration
// line, the dry run of a call). rewind() goes back to the mark. A rule that is left by a
// syntax error before its rewind releases the mark here instead, staying where recovery
// left it; otherwise the token buffer would keep every later token of the pass.
class tbas_token_mark {
 public:
  explicit tbas_token_mark(ANTLR_USE_NAMESPACE(antlr) LLkParser& parser) : parser_(parser) {}
  ~tbas_token_mark() { release(); }
  tbas_token_mark(const tbas_token_mark&) = delete;
  tbas_token_mark& operator=(const tbas_token_mark&) = delete;

  void set() {
    release();
    position_ = parser_.mark();
    active_ = true;
  }

  void rewind() {
    if (!active_) return;
    active_ = false;
    parser_.rewind(position_);
  }

 private:
  void release() {
    if (!active_) return;
    active_ = false;
    // Back to the mark, which drops it, then forward again to where the parser stands.
    const unsigned int here = parser_.mark();
    parser_.rewind(here);
    parser_.rewind(position_);
    for (unsigned int i = position_; i < here; ++i) parser_.consume();
  }

  ANTLR_USE_NAMESPACE(antlr) LLkParser& parser_;
  unsigned int position_ = 0;
  bool active_ = false;
};

// The nesting limits of the TarnBasic grammar (the rules use these names); the same limits
// and messages as TarnC's.
inline constexpr int TBAS_MAX_STATEMENT_NESTING = MAX_STATEMENT_NESTING;
inline constexpr int TBAS_MAX_EXPRESSION_NESTING = MAX_EXPRESSION_NESTING;
inline constexpr const char* TBAS_STATEMENT_NESTING_KEY = STATEMENT_NESTING_KEY;
inline constexpr const char* TBAS_EXPRESSION_NESTING_KEY = EXPRESSION_NESTING_KEY;
using tbas_nesting = parser_nesting;
using tbas_nesting_limit = parser_nesting_limit;
using tbas_depth_guard = parser_depth_guard;
inline void tbas_report_nesting_limit(const tbas_nesting_limit& ex) {
  report_nesting_limit(ex);
}

// Loads a For statement's start, end or step value as a value of the counter's type
// (Integer: the code generator accepts no other counter). The loop instructions keep
// 16-bit words, so a Long, ULong or Single value is converted first instead of being
// stored as the low half of its bit pattern.
void tbas_load_for_value(codegen& cg, valdesc* value);

// codegen::begin_loop for a For statement whose counter's address may already be on the
// stack (an element with a run-time index, or one reached through a ByRef parameter): the
// address stays there for the loop's hidden local instead of being dropped.
void tbas_begin_for_loop(codegen& cg, int* break_label, int* continue_label,
                         ANTLR_USE_NAMESPACE(antlr) RefToken token);

// Drops what an earlier component of a member chain left on the stack: the address of an
// element with a run-time index, or the value of a ByRef parameter. The chain's value is
// that of its last component, and a leftover below it would stay on the stack on one path
// of a condition or grow with every pass of a loop. depth_before is the stack depth at the
// start of the chain.
void tbas_discard_component(codegen& cg, int depth_before);
