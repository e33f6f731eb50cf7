#pragma once
// What the directive members need beyond the code generator: the link from the Language
// pragma to the two front ends, and the number rules of line markers and thread directives.

#include <antlr/CharScanner.hpp>
#include <antlr/Parser.hpp>

#include "char_source.hpp"

#include <cstdint>
#include <functional>
#include <string>

// Deepest nesting of Language switches. Every Language line starts a nested parse that
// reads to the end of the input, so a joined project source nests once per source file;
// a line beyond this depth is a semantic error and the current dialect goes on.
inline constexpr int MAX_LANGUAGE_NESTING = 1000;

// The two front ends as the Language pragma reaches them. The compile driver fills this
// after it has built the parsers and empties it before it destroys them; tests plug in
// stand-ins. A dialect without a parser or start rule is not switched to.
struct dialect_links {
  antlr::Parser* tc_parser = nullptr;
  antlr::Parser* tbas_parser = nullptr;
  antlr::CharScanner* tc_lexer = nullptr;
  antlr::CharScanner* tbas_lexer = nullptr;
  source_char_buffer* tc_chars = nullptr;  // the lexers' character buffers on the shared source
  source_char_buffer* tbas_chars = nullptr;
  std::function<void()> tc_program;    // the TarnC start rule on tc_parser
  std::function<void()> tbas_program;  // the TarnBasic start rule on tbas_parser
  int depth = 0;                       // Language switches in progress
};
extern dialect_links g_dialects;

// Guessing level 0 and an empty token buffer (no marks, nothing pending, no tokens).
void empty_lookahead(antlr::Parser* parser);

// The number of a line marker: the decimal value of the leading digits of its text (0
// without any). Numbers above MAX_MARKER_LINE are taken as MAX_MARKER_LINE, so that the
// lines counted after a marker and the printed line (+ 1) stay within an int.
inline constexpr int MAX_MARKER_LINE = 1000000000;
int marker_number(const std::string& text);

// The line-marker action of both parsers, right after the number token is matched:
// the lexer's line becomes the marker's number minus 1.
void set_marker_line(antlr::CharScanner& lexer, const std::string& number_text);

// A directive's integer constant as a 64-bit value (VAL_DWORD constants are unsigned).
int64_t directive_value(const struct valdesc& value);
