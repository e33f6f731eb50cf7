#pragma once
// The parsers' token buffers and the lexers' tokens, as the compile driver builds them.

#include <antlr/CommonToken.hpp>
#include <antlr/TokenBuffer.hpp>

#include <cstddef>

// A parser's token buffer: the run time's, whose look-ahead goes through an out-of-line fill
// on every call; here a token already in the queue is answered inline, anything else by
// the run time's own code, so marks, rewinds and consumption stay exactly the run time's.
class parser_token_buffer : public antlr::TokenBuffer {
 public:
  explicit parser_token_buffer(antlr::TokenStream& lexer) : antlr::TokenBuffer(lexer) {}

  int la(unsigned int i) {
    const unsigned int at = markerOffset + i - 1;
    if (numToConsume == 0 && at < queue.entries()) return queue.elementAt(at)->getType();
    return LA(i);
  }
  antlr::RefToken lt(unsigned int i) {
    const unsigned int at = markerOffset + i - 1;
    if (numToConsume == 0 && at < queue.entries()) return queue.elementAt(at);
    return LT(i);
  }

  // Drops every mark and keeps the look-ahead, for a parse that an exception took out of the
  // rules between a mark and its rewind: the tokens before the current one are let go.
  void drop_marks() {
    if (nMarkers == 0) return;
    LA(1);  // settles the deferred consumption
    queue.removeItems(markerOffset);
    markerOffset = 0;
    nMarkers = 0;
  }
};

// The lexers' tokens, taken from a pool of their own instead of one heap allocation each:
// a compilation makes and drops hundreds of thousands of them.
class pooled_token : public antlr::CommonToken {
 public:
  static antlr::RefToken factory();
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);
};
