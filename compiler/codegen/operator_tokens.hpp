#pragma once
// Token numbers of the operators as the two parsers hand them to the code generator
// (the token types of each dialect's lexer). The parsers' generated token-type enums use
// the same numbers; these constants serve the code generator and its tests, and
// tarnc/tc_operator_tokens_check.cpp and tarnbasic/tbas_operator_tokens_check.cpp fail the
// build when the two differ.

namespace tc_tokens {
inline constexpr int AND = 4;          // &
inline constexpr int OR = 5;           // |
inline constexpr int XOR = 6;          // ^
inline constexpr int INV = 7;          // ~
inline constexpr int MOD = 8;          // %
inline constexpr int MULT = 9;         // *
inline constexpr int DIV = 10;         // /
inline constexpr int PLUS = 11;        // +
inline constexpr int MINUS = 12;       // -
inline constexpr int SHL = 13;         // <<
inline constexpr int SHR = 14;         // >>
inline constexpr int EQUALS = 15;      // ==
inline constexpr int NOT_EQUALS = 16;  // !=
inline constexpr int LESS = 17;        // <
inline constexpr int LESSEQ = 18;      // <=
inline constexpr int GREAT = 19;       // >
inline constexpr int GREATEQ = 20;     // >=
inline constexpr int ANDL = 30;        // &&
inline constexpr int ORL = 31;         // ||
inline constexpr int NOT = 32;         // !
}  // namespace tc_tokens

namespace tbas_tokens {
inline constexpr int BAS_AND = 4;  // "And"
inline constexpr int BAS_OR = 5;   // "Or"
inline constexpr int BAS_XOR = 6;  // "Xor"
inline constexpr int BAS_NOT = 7;  // "Not"
inline constexpr int BAS_MOD = 8;  // "Mod"
inline constexpr int BAS_HASH = 9;
inline constexpr int BAS_MULT = 10;
inline constexpr int BAS_DIV = 11;
inline constexpr int BAS_PLUS = 12;
inline constexpr int BAS_MINUS = 13;
inline constexpr int BAS_SHL = 14;
inline constexpr int BAS_SHR = 15;
inline constexpr int BAS_EQUALS = 16;
inline constexpr int BAS_NOT_EQUALS = 17;
inline constexpr int BAS_LESS = 18;
inline constexpr int BAS_LESSEQ = 19;
inline constexpr int BAS_GREAT = 20;
inline constexpr int BAS_GREATEQ = 21;
inline constexpr int BAS_DOLLAR = 22;
inline constexpr int BAS_MULTASGN = 23;
inline constexpr int BAS_DIVASGN = 24;
inline constexpr int BAS_PLUSASGN = 25;
inline constexpr int BAS_MINUSASGN = 26;
inline constexpr int BAS_SHLASGN = 27;
inline constexpr int BAS_SHRASGN = 28;
inline constexpr int BAS_SCOPE = 29;
}  // namespace tbas_tokens
