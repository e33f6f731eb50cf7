#include "token_factory.hpp"

antlr::RefToken make_token(int type, const std::string& text, int line, int column) {
  auto* token = new antlr::CommonToken(type, text);
  token->setLine(line);
  token->setColumn(column);
  return antlr::RefToken(token);
}

antlr::RefToken make_string_token(const std::string& unquoted, int line, int column) {
  // 5 is a string-literal type in neither dialect's sense that matters here: the code
  // generator reads only the text, line and column of a marker's file-name token.
  return make_token(5, "\"" + unquoted + "\"", line, column);
}
