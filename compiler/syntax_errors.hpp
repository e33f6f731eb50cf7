#pragma once
// Syntax-error reports of both parsers: a recognition exception of the parser run time
// becomes a compiler message line of kind syntax error, in the active message language.

#include <antlr/RecognitionException.hpp>

#include <string>

// The message text for ex, naming token types from the parser's table of num_tokens names
// ("" for exceptions that carry no text of their own, such as a failed predicate).
std::string syntax_error_text(const antlr::RecognitionException& ex, const char* const* token_names,
                              int num_tokens);

// Prints the syntax-error line at the offending token and counts one error. Both parsers'
// reportError overrides call it with their own token-name table.
void report_syntax_error(const antlr::RecognitionException& ex, const char* const* token_names,
                         int num_tokens);

// The same, printed at line and column instead of the offending token's place. With
// as_input_end the text is that of the end of the input (an expected token found as '',
// or "unexpected end of file"): for a fault found where the next source file starts.
void report_syntax_error_at(const antlr::RecognitionException& ex, const char* const* token_names,
                            int num_tokens, int line, int column, bool as_input_end);
