// The code generator knows the TarnC operators by the token numbers in operator_tokens.hpp; the
// lexer's generated vocabulary fixes those numbers. Any difference between the two is a build
// error here, not a wrong operator at run time.

#include "TC_LexerTokenTypes.hpp"
#include "operator_tokens.hpp"

#define TARN_SAME_TOKEN(name)                                \
  static_assert(tc_tokens::name == TC_LexerTokenTypes::name, \
                "operator_tokens.hpp: tc_tokens::" #name " differs from the TarnC vocabulary")

TARN_SAME_TOKEN(AND);
TARN_SAME_TOKEN(OR);
TARN_SAME_TOKEN(XOR);
TARN_SAME_TOKEN(INV);
TARN_SAME_TOKEN(MOD);
TARN_SAME_TOKEN(MULT);
TARN_SAME_TOKEN(DIV);
TARN_SAME_TOKEN(PLUS);
TARN_SAME_TOKEN(MINUS);
TARN_SAME_TOKEN(SHL);
TARN_SAME_TOKEN(SHR);
TARN_SAME_TOKEN(EQUALS);
TARN_SAME_TOKEN(NOT_EQUALS);
TARN_SAME_TOKEN(LESS);
TARN_SAME_TOKEN(LESSEQ);
TARN_SAME_TOKEN(GREAT);
TARN_SAME_TOKEN(GREATEQ);
TARN_SAME_TOKEN(ANDL);
TARN_SAME_TOKEN(ORL);
TARN_SAME_TOKEN(NOT);
