/*
 * Records a token's type and position by value, checking for null and a full array before anything
 * is written.
 */
#include "stbin.hpp"

int stbin::push(antlr::RefToken token) {
  if (!token || count < 0 || count >= max_entries) return -1;
  entries[count].type = static_cast<std::uint16_t>(token->getType());
  entries[count].line = static_cast<std::uint16_t>(token->getLine());
  entries[count].column = static_cast<std::uint16_t>(token->getColumn());
  ++count;
  return 0;
}
