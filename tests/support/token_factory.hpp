#pragma once
// Tokens as the parsers hand them to the code generator, made up by tests.

#include <antlr/CommonToken.hpp>
#include <antlr/Token.hpp>

#include <string>

// A token of the given type and text at the given (lexer) line and column.
antlr::RefToken make_token(int type, const std::string& text = "", int line = 0, int column = 0);

// A string token as a line marker carries it: the text in double quotes.
antlr::RefToken make_string_token(const std::string& unquoted, int line = 0, int column = 0);
