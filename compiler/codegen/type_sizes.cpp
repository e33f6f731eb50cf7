// Type sizes, type classes and the normalisation of a declaration's type.

#include <cstdio>

#include "codegen.hpp"

namespace {
constexpr int LOC_TYPE_SIZE = 1160;
}

int codegen::type_size(uint16_t type, uint32_t flags) {
  // The flag outranks the type: a reference to a void function takes 4 bytes, not 0. MOD_PTR is
  // not looked at, so a char pointer gives 1, the element size that index_var scales by.
  if (flags & MOD_FUNCREF) return 4;
  switch (type) {
    case VAL_LONG:
    case VAL_DWORD:
    case VAL_FLOAT:
    case TYP_LONG:
    case TYP_DWORD:
    case TYP_FLOAT: return 4;
    case VAL_STR:
    case TYP_INT:
    case TYP_WORD:
    case TYP_VARPTR: return 2;
    case TYP_CHAR:
    case TYP_BYTE: return 1;
    case TYP_VOID: return 0;
    // Struct, union and TYP_STR end up here too. Callers get 0 after the report and must cope with
    // it, as add_initializer does.
    default: {
      char text[48];
      std::snprintf(text, sizeof text, "type size error (%d)", type);
      internal_error(text, "codegen", LOC_TYPE_SIZE);
      return 0;
    }
  }
}

// Integer constants carry CLS_CONST but not CLS_INTEGER, so a test for integer operands has to ask
// for both, as index_var does. Unlisted types give 0.
int codegen::type_class(uint16_t type) {
  switch (type) {
    case VAL_STR: return CLS_STRING | CLS_CONST;
    case TYP_STR: return CLS_STRING | CLS_CONST;
    case VAL_FLOAT: return CLS_FLOAT | CLS_CONST | CLS_NUMCONST;
    case TYP_FLOAT: return CLS_FLOAT;
    case VAL_LONG: return CLS_CONST | CLS_NUMCONST;
    case VAL_DWORD: return CLS_CONST | CLS_NUMCONST | CLS_UNSIGNED;
    case TYP_INT: return CLS_16BIT | CLS_INTEGER;
    case TYP_WORD: return CLS_16BIT | CLS_INTEGER | CLS_UNSIGNED;
    case TYP_CHAR: return CLS_8BIT | CLS_INTEGER;
    case TYP_BYTE: return CLS_8BIT | CLS_INTEGER | CLS_UNSIGNED;
    case TYP_LONG: return CLS_INTEGER | CLS_32BIT;
    case TYP_DWORD: return CLS_INTEGER | CLS_32BIT | CLS_UNSIGNED;
    case TYP_VOID: return CLS_VOID;
    default: return 0;
  }
}

// Works in place on cur_type and cur_mods, so the modifiers must be complete before the call:
// unsigned int turns TYP_INT into TYP_WORD.
void codegen::normalize_type() {
  if (cur_mods & MOD_UNSIGNED) {
    if (cur_type == TYP_LONG)
      cur_type = TYP_DWORD;
    else if (cur_type == TYP_INT)
      cur_type = TYP_WORD;
    else if (cur_type == TYP_CHAR)
      cur_type = TYP_BYTE;
  }
  if (cur_type == TYP_STR) {
    cur_type = TYP_CHAR;
    cur_mods |= MOD_PTR;
  }
}
