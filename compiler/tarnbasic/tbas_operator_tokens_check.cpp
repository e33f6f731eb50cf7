// The code generator knows the TarnBasic operators by the token numbers in operator_tokens.hpp;
// the lexer's generated vocabulary fixes those numbers. Any difference between the two is a
// build error here, not a wrong operator at run time. The keyword operators are BAS_KW_ in the
// vocabulary.

#include "TBAS_LexerTokenTypes.hpp"
#include "operator_tokens.hpp"

#define TARN_SAME_TOKEN(ours, generated)                              \
  static_assert(tbas_tokens::ours == TBAS_LexerTokenTypes::generated, \
                "operator_tokens.hpp: tbas_tokens::" #ours            \
                " differs from the TarnBasic vocabulary")

TARN_SAME_TOKEN(BAS_AND, BAS_KW_AND);
TARN_SAME_TOKEN(BAS_OR, BAS_KW_OR);
TARN_SAME_TOKEN(BAS_XOR, BAS_KW_XOR);
TARN_SAME_TOKEN(BAS_NOT, BAS_KW_NOT);
TARN_SAME_TOKEN(BAS_MOD, BAS_KW_MOD);
TARN_SAME_TOKEN(BAS_HASH, BAS_HASH);
TARN_SAME_TOKEN(BAS_MULT, BAS_MULT);
TARN_SAME_TOKEN(BAS_DIV, BAS_DIV);
TARN_SAME_TOKEN(BAS_PLUS, BAS_PLUS);
TARN_SAME_TOKEN(BAS_MINUS, BAS_MINUS);
TARN_SAME_TOKEN(BAS_SHL, BAS_SHL);
TARN_SAME_TOKEN(BAS_SHR, BAS_SHR);
TARN_SAME_TOKEN(BAS_EQUALS, BAS_EQUALS);
TARN_SAME_TOKEN(BAS_NOT_EQUALS, BAS_NOT_EQUALS);
TARN_SAME_TOKEN(BAS_LESS, BAS_LESS);
TARN_SAME_TOKEN(BAS_LESSEQ, BAS_LESSEQ);
TARN_SAME_TOKEN(BAS_GREAT, BAS_GREAT);
TARN_SAME_TOKEN(BAS_GREATEQ, BAS_GREATEQ);
TARN_SAME_TOKEN(BAS_DOLLAR, BAS_DOLLAR);
TARN_SAME_TOKEN(BAS_MULTASGN, BAS_MULTASGN);
TARN_SAME_TOKEN(BAS_DIVASGN, BAS_DIVASGN);
TARN_SAME_TOKEN(BAS_PLUSASGN, BAS_PLUSASGN);
TARN_SAME_TOKEN(BAS_MINUSASGN, BAS_MINUSASGN);
TARN_SAME_TOKEN(BAS_SHLASGN, BAS_SHLASGN);
TARN_SAME_TOKEN(BAS_SHRASGN, BAS_SHRASGN);
TARN_SAME_TOKEN(BAS_SCOPE, BAS_SCOPE);
