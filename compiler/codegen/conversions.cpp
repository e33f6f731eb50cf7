// Type conversions: the smallest type of a constant, loading constants, conversion
// ranks, compile-time conversion of constant values and run-time conversion code.

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "codegen.hpp"

#include "catalogue.hpp"
#include "output_channels.hpp"

namespace {
// Float to a 64-bit integer, truncated toward zero; NaN gives 0 and values outside the
// 64-bit range the nearest end of it, so no conversion is ever undefined.
int64_t float_to_int64(float f) {
  if (std::isnan(f)) return 0;
  if (f >= 9.2233720368547758e18f) return INT64_MAX;
  if (f < -9.2233720368547758e18f) return INT64_MIN;
  return static_cast<int64_t>(f);
}
}  // namespace

int codegen::const_type(const valdesc* value) {
  const int32_t v = value->val;
  switch (value->type) {
    case VAL_OVERFLOW: return VAL_OVERFLOW;
    case VAL_FLOAT: return TYP_FLOAT;
    case VAL_LONG:
      if (value->flags & MOD_CONST) return TYP_LONG;
      if (v >= 0 && v <= 127) return TYP_CHAR;
      if (v >= 128 && v <= 32767) return TYP_INT;
      // 32768 to 65535 needs the full 16 bits: typed unsigned, so that a later widening
      // zero-extends it and the value survives (the same LoadImm16 loads it).
      if (v >= 32768 && v <= 0xFFFF) return TYP_WORD;
      if (v > 0xFFFF) return TYP_LONG;
      if (v >= -32768) return TYP_INT;
      return TYP_LONG;
    case VAL_DWORD: {
      if (value->flags & MOD_CONST) return TYP_DWORD;
      const uint32_t u = value->uval();
      if (u <= 255) return TYP_BYTE;
      if (u <= 0xFFFF) return TYP_WORD;
      return TYP_DWORD;
    }
    default: return 0;
  }
}

void codegen::load_const(valdesc* value) {
  if (!value) return;
  if (!(type_class(value->type) & CLS_NUMCONST) && value->type != VAL_OVERFLOW) return;
  load_const_as(value, static_cast<uint16_t>(const_type(value)));
}

void codegen::load_const_as(valdesc* value, uint16_t type) {
  if (!emit || !value) return;
  switch (type) {
    case TYP_CHAR:
      convert_const(value, value->type, VAL_LONG);
      gen_op8(LoadImm8, value->val & 0xFF);
      break;
    case TYP_INT:
      convert_const(value, value->type, VAL_LONG);
      gen_op16(LoadImm16, value->val & 0xFFFF);
      break;
    case TYP_BYTE:
      convert_const(value, value->type, VAL_DWORD);
      gen_op8(LoadImm8, value->val & 0xFF);
      break;
    case TYP_WORD:
      convert_const(value, value->type, VAL_DWORD);
      gen_load_word(value->val & 0xFFFF);
      break;
    case TYP_LONG:
      convert_const(value, value->type, VAL_LONG);
      gen_op32(LoadImm32, value->uval());
      break;
    case TYP_DWORD:
      convert_const(value, value->type, VAL_DWORD);
      gen_op32(LoadImm32, value->uval());
      break;
    case TYP_FLOAT:
      convert_const(value, value->type, VAL_FLOAT);
      gen_op32(LoadImm32, value->uval());
      break;
    case VAL_OVERFLOW: report_overflow(*value); return;
    default: return;
  }
  value->type = type;
}

void codegen::gen_load_word(int value) {
  const int word = value & 0xFFFF;
  if (word < 256)
    gen_op8(LoadImm8, word);
  else
    gen_op16(LoadImm16, word);
}

int codegen::type_rank(int type) {
  switch (type) {
    case TYP_BYTE: return 1;
    case TYP_CHAR: return 2;
    case TYP_WORD: return 3;
    case TYP_INT: return 4;
    case TYP_DWORD:
    case VAL_DWORD: return 5;
    case TYP_LONG:
    case VAL_LONG: return 6;
    case TYP_FLOAT:
    case VAL_FLOAT: return 7;
    default: return 0;
  }
}

uint16_t codegen::wider_type(uint16_t a, uint16_t b) {
  return type_rank(a) < type_rank(b) ? b : a;
}

namespace {
bool is_numeric_type(int type) {
  return type == TYP_CHAR || type == TYP_INT || type == TYP_BYTE || type == TYP_WORD ||
         type == TYP_LONG || type == TYP_DWORD || type == TYP_FLOAT;
}
}  // namespace

int codegen::c_const_type(const valdesc* value) {
  const bool u_suffix = (value->flags & MOD_UNSIGNED) != 0;
  const bool l_suffix = (value->flags & MOD_CONST) != 0;
  switch (value->type) {
    case VAL_FLOAT: return TYP_FLOAT;
    case VAL_LONG:
      if (l_suffix) return TYP_LONG;
      return value->val >= -32768 && value->val <= 32767 ? TYP_INT : TYP_LONG;
    case VAL_DWORD: {
      const uint32_t u = value->uval();
      if (u_suffix) return !l_suffix && u <= 0xFFFF ? TYP_WORD : TYP_DWORD;
      if (l_suffix) return u <= 0x7FFFFFFF ? TYP_LONG : TYP_DWORD;
      if (u <= 0x7FFF) return TYP_INT;
      // A decimal number that int cannot hold is long; a hexadecimal or binary one that
      // fits 16 bits is unsigned int.
      if (u <= 0xFFFF) return (value->flags & MOD_DECIMAL) ? TYP_LONG : TYP_WORD;
      return u <= 0x7FFFFFFF ? TYP_LONG : TYP_DWORD;
    }
    default: return 0;
  }
}

uint16_t codegen::usual_type(uint16_t a, uint16_t b) {
  if (!is_numeric_type(a) || !is_numeric_type(b)) return wider_type(a, b);
  // char and byte are promoted to int (which holds all their values); then float, dword,
  // long and word win in that order. long holds every word, so long with word is long.
  for (uint16_t winner : {TYP_FLOAT, TYP_DWORD, TYP_LONG, TYP_WORD})
    if (a == winner || b == winner) return winner;
  return TYP_INT;
}

void codegen::convert_const(valdesc* value, int from, int to) {
  if (from == to) return;
  if (from == VAL_LONG && to == VAL_FLOAT)
    value->set_fval(static_cast<float>(value->val));
  else if (from == VAL_DWORD && to == VAL_FLOAT)
    value->set_fval(static_cast<float>(value->uval()));
  else if (from == VAL_FLOAT && (to == VAL_LONG || to == VAL_DWORD))
    value->val = static_cast<int32_t>(
        static_cast<uint32_t>(static_cast<uint64_t>(float_to_int64(value->fval()))));
  // VAL_LONG <-> VAL_DWORD keep the same 32 bits; other pairs are left alone.
}

int codegen::balance_consts(valdesc* left, valdesc* right) {
  if (type_rank(left->type) < type_rank(right->type)) {
    convert_const(left, left->type, right->type);
    return right->type;
  }
  convert_const(right, right->type, left->type);
  return left->type;
}

bool codegen::is_unsigned(int type) {
  return type == VAL_DWORD || type == TYP_BYTE || type == TYP_WORD || type == TYP_DWORD;
}

int codegen::gen_convert(int from, int to, int entry) {
  if (from == to) return 0;
  if (entry >= 2 || entry < 0) entry = 0;
  const bool small_signed = from == TYP_CHAR || from == TYP_INT;
  const bool small_unsigned = from == TYP_BYTE || from == TYP_WORD;

  // Widening: ConvertOp with the code plus the entry number.
  int widen = -1;
  if (small_signed || small_unsigned) {
    // A signed value is sign-extended to dword as to long (C converts -1 to 4294967295).
    if (to == TYP_LONG || to == TYP_DWORD)
      widen = small_signed ? 12 : to == TYP_LONG ? 10 : 8;
    else if (to == TYP_FLOAT)
      widen = small_signed ? 2 : 0;
  } else if (from == TYP_LONG && to == TYP_FLOAT) {
    widen = 6;
  } else if (from == TYP_DWORD && to == TYP_FLOAT) {
    widen = 4;
  }
  if (widen >= 0) {
    gen_op8(ConvertOp, widen + entry);
    return 1;
  }

  // Narrowing and float to integer: ConvGLX, no entry number.
  int narrow = -1;
  const bool to_signed_small = to == TYP_CHAR || to == TYP_INT;
  const bool to_unsigned_small = to == TYP_BYTE || to == TYP_WORD;
  if (from == TYP_FLOAT) {
    if (to_signed_small)
      narrow = 0;
    else if (to_unsigned_small)
      narrow = 1;
    else if (to == TYP_LONG)
      narrow = 2;
    else if (to == TYP_DWORD)
      narrow = 3;
  } else if (from == TYP_LONG) {
    if (to_signed_small)
      narrow = 4;
    else if (to_unsigned_small)
      narrow = 5;
  } else if (from == TYP_DWORD) {
    if (to_signed_small)
      narrow = 6;
    else if (to_unsigned_small)
      narrow = 7;
  }
  if (narrow >= 0) {
    gen_op8(ConvGLX, narrow);
    return 2;
  }
  return 0;
}
