#pragma once
// valdesc: the value descriptor that parser rules receive from and hand back to the
// code generator: a compile-time constant, a variable access, a value on the virtual
// machine's stack, or a call in progress. A plain record, copied by value.

#include <cstdint>
#include <cstring>

#include "types.hpp"

struct symentry;

struct valdesc {
  uint32_t flags = 0;  // MOD_ flags; for a constant bit 0 = U suffix, bit 1 = L suffix
  int line = 0;        // line of the token that produced the value (lexer counting)
  // The value. Integer constants and the bits of a float constant live in `val`; the
  // pointer-valued meanings have slots of their own so that they survive on 64 bits:
  int32_t val = 0;          // integer value, or the bits of a 32-bit float
  char* str = nullptr;      // VAL_STR: the text, quotes included (null for an empty literal)
  int str_len = 0;          // VAL_STR: bytes of str, which may hold zero bytes ("a\0b");
                            // 0 when str ends at its first zero byte
  symentry* sym = nullptr;  // the variable, or the called / named function
  uint16_t type = 0;        // VAL_ kind of a constant, TYP_ code otherwise
  uint16_t column = 0;      // column of the token
  int offset = 0;           // byte offset gathered from constant indices
  uint16_t nindex = 0;      // indices applied; for a call the arguments passed so far
  uint16_t nterms = 0;      // run-time index terms already on the VM stack
  int argbytes = 0;         // call: bytes of arguments pushed so far
  int varbytes = 0;         // call: bytes pushed through "..."
  char* strpool = nullptr;  // call: string-constant arguments gathered in the dry run
  int strpool_len = 0;      // call: length of strpool
  int strpool_pos = 0;      // call: bytes of strpool already placed

  // The float held in `val` (VAL_FLOAT constants).
  float fval() const {
    float f;
    std::memcpy(&f, &val, sizeof f);
    return f;
  }
  void set_fval(float f) { std::memcpy(&val, &f, sizeof f); }
  uint32_t uval() const { return static_cast<uint32_t>(val); }
};
