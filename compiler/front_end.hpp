#pragma once
// One dialect's lexer and parser on the shared character source, put together the way the
// compile driver builds them for tarncomp (and the parser tests for themselves): the lexer
// reads through its own character buffer, makes pooled tokens, and the parser reads through
// its own token buffer.

#include "char_source.hpp"
#include "token_buffer.hpp"

template <class Lexer, class Parser>
struct front_end {
  explicit front_end(char_source& source)
      : chars(source), lexer(chars), tokens(lexer), parser(tokens) {
    lexer.read_through(chars);
    lexer.setTokenObjectFactory(&pooled_token::factory);
    parser.read_through(tokens);
    parser.lexer = &lexer;
  }
  front_end(const front_end&) = delete;
  front_end& operator=(const front_end&) = delete;

  source_char_buffer chars;
  Lexer lexer;
  parser_token_buffer tokens;
  Parser parser;
};
