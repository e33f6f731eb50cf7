// Binary and unary operators of both dialects: type checks, the common type, the
// opcode by operand class, and the folding of constant operands.

#include <cstdint>
#include <string>

#include "codegen.hpp"
#include "operator_tokens.hpp"

#include "catalogue.hpp"
#include "decl_support.hpp"
#include "output_channels.hpp"

namespace {

// The operators, independent of the dialect's token numbers.
enum class opk {
  none,
  mul,
  div,
  add,
  sub,
  lt,
  le,
  gt,
  ge,
  eq,
  ne,
  mod,
  shl,
  shr,
  band,
  bxor,
  bor,
  land,
  lor,
  neg,
  inv,
  lnot,
  plus
};

opk tc_operator(int tok, bool unary) {
  using namespace tc_tokens;
  switch (tok) {
    case AND: return opk::band;
    case OR: return opk::bor;
    case XOR: return opk::bxor;
    case INV: return opk::inv;
    case MOD: return opk::mod;
    case MULT: return opk::mul;
    case DIV: return opk::div;
    case PLUS: return unary ? opk::plus : opk::add;
    case MINUS: return unary ? opk::neg : opk::sub;
    case SHL: return opk::shl;
    case SHR: return opk::shr;
    case EQUALS: return opk::eq;
    case NOT_EQUALS: return opk::ne;
    case LESS: return opk::lt;
    case LESSEQ: return opk::le;
    case GREAT: return opk::gt;
    case GREATEQ: return opk::ge;
    case ANDL: return opk::land;
    case ORL: return opk::lor;
    case NOT: return opk::lnot;
    default: return opk::none;
  }
}

opk tbas_operator(int tok, bool unary) {
  using namespace tbas_tokens;
  switch (tok) {
    case BAS_AND: return opk::band;
    case BAS_OR: return opk::bor;
    case BAS_XOR: return opk::bxor;
    case BAS_NOT: return opk::inv;  // "Not" is the bitwise complement
    case BAS_MOD: return opk::mod;
    case BAS_MULT: return opk::mul;
    case BAS_DIV: return opk::div;
    case BAS_PLUS: return unary ? opk::plus : opk::add;
    case BAS_MINUS: return unary ? opk::neg : opk::sub;
    case BAS_SHL: return opk::shl;
    case BAS_SHR: return opk::shr;
    case BAS_EQUALS: return opk::eq;
    case BAS_NOT_EQUALS: return opk::ne;
    case BAS_LESS: return opk::lt;
    case BAS_LESSEQ: return opk::le;
    case BAS_GREAT: return opk::gt;
    case BAS_GREATEQ: return opk::ge;
    default: return opk::none;
  }
}

// Opcode rows, one opcode per operand class (0 signed 16, 1 unsigned 16, 2 long,
// 3 dword, 4 float); Ignore marks a float column that is refused before it is used.
struct op_row {
  opk kind;
  uint8_t by_class[5];
};
constexpr op_row op_rows[] = {
    {opk::mul, {Mul16Sig, Mul16Unsig, Mul32Sig, Mul32Unsig, MultFloat}},
    {opk::div, {Div16Sig, Div16Unsig, Div32Sig, Div32Unsig, DivFloat}},
    {opk::add, {Add16Sig, Add16Sig, Add132Sig, Add132Sig, AddFloat}},
    {opk::sub, {Sub16Sig, Sub16Sig, Sub132Sig, Sub132Sig, SubFloat}},
    {opk::lt, {Lt16BitSig, Lt16Bit, Lt32BitSig, Lt32Bit, LtFloat}},
    {opk::le, {Le16BitSig, Le16Bit, Le32BitSig, Le32Bit, LeFloat}},
    {opk::gt, {Gr16BitSig, Gr16Bit, Gt32BitSig, Gt32Bit, GrFloat}},
    {opk::ge, {Ge16BitSig, Ge16Bit, Ge32BitSig, Ge32Bit, GeFloat}},
    {opk::eq, {Eq16Bit, Eq16Bit, Eq32Bit, Eq32Bit, EqFloat}},
    {opk::ne, {Neq16Bit, Neq16Bit, Neq32Bit, Neq32Bit, NeqFloat}},
    {opk::mod, {Mod16, Mod16, Mod32, Mod32, Ignore}},
    {opk::shl, {ShLeft16, ShLeft16, Shleft32, Shleft32, Ignore}},
    {opk::shr, {ShRight16, ShRight16, Shright32, Shright32, Ignore}},
    {opk::band, {BitAnd16, BitAnd16, BitAnd32, BitAnd32, Ignore}},
    {opk::bxor, {BitXOr16, BitXOr16, BitXor32, BitXor32, Ignore}},
    {opk::bor, {BitOr16, BitOr16, BitOr32, BitOr32, Ignore}},
    {opk::land, {BoolAnd16, BoolAnd16, BoolAnd32, BoolAnd32, Ignore}},
    {opk::lor, {BoolOr16, BoolOr16, BoolOr32, BoolOr32, Ignore}},
    {opk::neg, {Min16, Min16, Min32, Min32, MinFloat}},
    {opk::inv, {Inv16, Inv16, Inv32, Inv32, Ignore}},
    {opk::lnot, {Not16, Not16, Not32, Not32, Ignore}},
};

int row_index(opk kind) {
  for (int i = 0; i < static_cast<int>(sizeof op_rows / sizeof op_rows[0]); ++i)
    if (op_rows[i].kind == kind) return i;
  return -1;
}

bool is_comparison(opk k) {
  return k == opk::lt || k == opk::le || k == opk::gt || k == opk::ge || k == opk::eq ||
         k == opk::ne;
}
bool rejects_float(opk k) {
  return k == opk::mod || k == opk::shl || k == opk::shr || k == opk::band || k == opk::bxor ||
         k == opk::bor || k == opk::land || k == opk::lor;
}

// Folding on 32 bits. Integer arithmetic wraps (computed unsigned); division and
// remainder by zero give 0, and the most negative value divided by -1 wraps to itself
// with remainder 0, so no folding can trap.
int32_t fold_long(opk k, int32_t a, int32_t b) {
  const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  switch (k) {
    case opk::mul: return static_cast<int32_t>(ua * ub);
    case opk::div:
      if (b == 0) return 0;
      if (a == INT32_MIN && b == -1) return INT32_MIN;
      return a / b;
    case opk::mod:
      if (b == 0 || b == -1) return 0;
      return a % b;
    case opk::add: return static_cast<int32_t>(ua + ub);
    case opk::sub: return static_cast<int32_t>(ua - ub);
    case opk::shl: return static_cast<int32_t>(ua << (ub & 31));
    case opk::shr: return a >> (ub & 31);
    case opk::band: return static_cast<int32_t>(ua & ub);
    case opk::bor: return static_cast<int32_t>(ua | ub);
    case opk::bxor: return static_cast<int32_t>(ua ^ ub);
    case opk::land: return a != 0 && b != 0;
    case opk::lor: return a != 0 || b != 0;
    case opk::lt: return a < b;
    case opk::le: return a <= b;
    case opk::gt: return a > b;
    case opk::ge: return a >= b;
    case opk::eq: return a == b;
    case opk::ne: return a != b;
    default: return 0;
  }
}

uint32_t fold_dword(opk k, uint32_t a, uint32_t b) {
  switch (k) {
    case opk::mul: return a * b;
    case opk::div: return b == 0 ? 0 : a / b;
    case opk::mod: return b == 0 ? 0 : a % b;
    case opk::add: return a + b;
    case opk::sub: return a - b;
    case opk::shl: return a << (b & 31);
    case opk::shr: return a >> (b & 31);
    case opk::band: return a & b;
    case opk::bor: return a | b;
    case opk::bxor: return a ^ b;
    case opk::land: return a != 0 && b != 0;
    case opk::lor: return a != 0 || b != 0;
    case opk::lt: return a < b;
    case opk::le: return a <= b;
    case opk::gt: return a > b;
    case opk::ge: return a >= b;
    case opk::eq: return a == b;
    case opk::ne: return a != b;
    default: return 0;
  }
}

// Float folding; the result of a comparison is returned through truth.
float fold_float(opk k, float a, float b, int& truth) {
  truth = 0;
  switch (k) {
    case opk::mul: return a * b;
    case opk::div: return b == 0.0f ? 0.0f : a / b;
    case opk::add: return a + b;
    case opk::sub: return a - b;
    case opk::lt: truth = a < b; break;
    case opk::le: truth = a <= b; break;
    case opk::gt: truth = a > b; break;
    case opk::ge: truth = a >= b; break;
    case opk::eq: truth = a == b; break;
    case opk::ne: truth = a != b; break;
    default: break;
  }
  return 0.0f;
}

bool commutative(opk k) {
  return k == opk::band || k == opk::bor || k == opk::bxor || k == opk::mul || k == opk::add ||
         k == opk::eq || k == opk::ne || k == opk::land || k == opk::lor;
}

bool wide_type(int type) {
  return type == TYP_LONG || type == TYP_DWORD || type == TYP_FLOAT;
}

constexpr const char* tc_op_texts[] = {"&",  "|",  "^",  "~",  "%",   "*",   "/",  "+",  "-",
                                       "<<", ">>", "==", "!=", "<",   "<=",  ">",  ">=", "$",
                                       "*=", "/=", "+=", "-=", "<<=", ">>=", "::", "=",  "&&",
                                       "||", "!",  "&=", "|=", "%=",  "^=",  "++", "--", "#"};
constexpr const char* tbas_op_texts[] = {
    "And", "Or", "Xor", "Not", "Mod", "#", "*",  "/",  "+",  "-",  "<<",  ">>",  "=",
    "<>",  "<",  "<=",  ">",   ">=",  "$", "*=", "/=", "+=", "-=", "<<=", ">>=", "::"};

// The address width in which pointer arithmetic is done: addresses are 16-bit values on
// the value stack, whatever the type of the elements they point at.
constexpr uint16_t ADDRESS_TYPE = TYP_WORD;

bool is_shift(opk k) {
  return k == opk::shl || k == opk::shr;
}
bool is_32bit_type(int type) {
  return type == TYP_LONG || type == TYP_DWORD || type == TYP_FLOAT;
}
// The type an 8-bit operand is promoted to; other types stay.
uint16_t promoted(uint16_t type) {
  return type == TYP_CHAR || type == TYP_BYTE ? TYP_INT : type;
}

// The type of a binary operation as C gives it: the usual arithmetic conversions, except for
// the shifts, whose result has the type of their promoted left operand alone.
uint16_t operation_type(opk kind, uint16_t left, uint16_t right) {
  if (is_shift(kind) && left != TYP_FLOAT && right != TYP_FLOAT)
    return codegen::usual_type(promoted(left), promoted(left));
  return codegen::usual_type(left, right);
}

// The type a shift count is brought to: its own width follows the shifted value's.
uint16_t count_type(uint16_t common, uint16_t count) {
  if (is_32bit_type(common)) return is_32bit_type(count) ? count : TYP_LONG;
  return is_32bit_type(count) ? TYP_INT : count;
}

// The type a constant operand is loaded as: the common type, or, where that is a 16-bit type
// and the constant fits an 8-bit load, that load (LoadImm8 gives the same 16-bit value).
uint16_t constant_load_type(const valdesc* constant, uint16_t other, uint16_t common) {
  const uint16_t narrow =
      codegen::wider_type(static_cast<uint16_t>(codegen::const_type(constant)), other);
  auto small = [](uint16_t t) {
    return t == TYP_CHAR || t == TYP_BYTE || t == TYP_INT || t == TYP_WORD;
  };
  if ((common == TYP_INT || common == TYP_WORD) && small(narrow)) return narrow;
  return common;
}

// Brings two constants to the kind their operation folds in and gives the C type of the
// operation (int, word, long, dword or float).
int fold_kind(opk kind, valdesc* left, valdesc* right) {
  const uint16_t lt = static_cast<uint16_t>(codegen::c_const_type(left));
  const uint16_t rt = static_cast<uint16_t>(codegen::c_const_type(right));
  const uint16_t type = operation_type(kind, lt, rt);
  const int to = type == TYP_FLOAT                       ? VAL_FLOAT
                 : type == TYP_WORD || type == TYP_DWORD ? VAL_DWORD
                                                         : VAL_LONG;
  codegen::convert_const(left, left->type, to);
  codegen::convert_const(right, right->type, is_shift(kind) && to == VAL_FLOAT ? VAL_LONG : to);
  if (type == TYP_WORD) {
    left->val &= 0xFFFF;
    if (!is_shift(kind)) right->val &= 0xFFFF;
  }
  return type;
}

// Folds two constants brought to their kind by fold_kind into result. Signed values fold in
// 32 bits; unsigned ones wrap in the width of their C type (word in 16 bits, dword in 32).
void fold_constants(opk kind, int type, const valdesc& left, const valdesc& right,
                    valdesc& result) {
  result.flags = 0;
  const bool truth_value = is_comparison(kind) || kind == opk::land || kind == opk::lor;
  if (type == TYP_FLOAT) {
    int truth = 0;
    const float f = fold_float(kind, left.fval(), right.fval(), truth);
    if (truth_value) {
      result.val = truth;
      result.type = VAL_LONG;
    } else {
      result.set_fval(f);
      result.type = VAL_FLOAT;
    }
    return;
  }
  if (type == TYP_WORD || type == TYP_DWORD) {
    uint32_t value = fold_dword(kind, left.uval(), right.uval());
    if (truth_value) {
      result.val = static_cast<int32_t>(value);
      result.type = VAL_LONG;
      return;
    }
    if (type == TYP_WORD) {
      value &= 0xFFFF;
      result.flags = MOD_UNSIGNED;  // stays unsigned int, whatever its value
    }
    result.val = static_cast<int32_t>(value);
    result.type = VAL_DWORD;
    return;
  }
  result.val = fold_long(kind, left.val, right.val);
  result.type = VAL_LONG;
}

// Negation, complement or logical not of an integer constant, in its C type: an unsigned
// int wraps in 16 bits and stays unsigned (-1U and ~0U are 65535), a dword wraps in 32 bits,
// a signed value becomes a signed constant.
void fold_unary(opk kind, valdesc& value) {
  const int type = codegen::c_const_type(&value);
  if (kind == opk::lnot) {
    value.val = value.val == 0 ? 1 : 0;
    return;
  }
  uint32_t bits = kind == opk::neg ? 0u - value.uval() : ~value.uval();
  if (type == TYP_WORD) {
    value.val = static_cast<int32_t>(bits & 0xFFFF);
    value.type = VAL_DWORD;
    value.flags = MOD_UNSIGNED;
  } else if (type == TYP_DWORD) {
    value.val = static_cast<int32_t>(bits);
    value.type = VAL_DWORD;
  } else {
    value.val = static_cast<int32_t>(bits);
    value.type = VAL_LONG;
    value.flags &= ~(MOD_UNSIGNED | MOD_DECIMAL);
  }
}

// The remainder of two unsigned values through the unsigned division, a - (a / b) * b, so
// that it does not depend on how Mod16 and Mod32 read the sign bit. The divisor is kept on the
// data stack meanwhile.
void gen_unsigned_remainder(codegen& cg, bool wide) {
  const bool slot32 = wide || cg.chip_facts().is_32bit();
  cg.gen_op(slot32 ? WriteSP4 : WriteSP2);
  cg.gen_op(Dup);
  cg.gen_op16(slot32 ? LoadStRel32 : LoadStRel16, 0);
  cg.gen_op(wide ? Div32Unsig : Div16Unsig);
  cg.gen_op16(slot32 ? LoadStRel32 : LoadStRel16, 0);
  cg.gen_op(wide ? Mul32Unsig : Mul16Unsig);
  cg.gen_op(wide ? Sub132Sig : Sub16Sig);
  cg.gen_pop_bytes(slot32 ? 4 : 2);
}

// The shift right of an unsigned value: the shift, then a mask that clears the bits it may
// have copied from the sign, so that it does not depend on how ShRight16 and Shright32 read
// the sign bit. A constant count has its mask computed here; for a count on the stack the
// mask ~((ones << (bits - 1 - n)) << 1) is computed from the count kept on the data stack.
void gen_unsigned_shift_right(codegen& cg, bool wide, const valdesc* constant_count) {
  const int bits = wide ? 32 : 16;
  if (constant_count) {
    const int n = constant_count->val & 31;
    cg.gen_op(wide ? Shright32 : ShRight16);
    if (n == 0) return;
    if (wide) {
      cg.gen_op32(LoadImm32, 0xFFFFFFFFu >> n);
      cg.gen_op(BitAnd32);
    } else {
      cg.gen_load_word(n >= 16 ? 0 : 0xFFFF >> n);
      cg.gen_op(BitAnd16);
    }
    return;
  }
  const bool slot32 = wide || cg.chip_facts().is_32bit();
  const uint8_t load_count = slot32 ? LoadStRel32 : LoadStRel16;
  cg.gen_op(slot32 ? WriteSP4 : WriteSP2);
  cg.gen_op16(load_count, 0);
  cg.gen_op(wide ? Shright32 : ShRight16);
  if (wide) {
    cg.gen_op32(LoadImm32, 0xFFFFFFFFu);
    cg.gen_op32(LoadImm32, static_cast<uint32_t>(bits - 1));
  } else {
    cg.gen_op16(LoadImm16, 0xFFFF);
    cg.gen_load_word(bits - 1);
  }
  cg.gen_op16(load_count, 0);
  cg.gen_op(wide ? Sub132Sig : Sub16Sig);
  cg.gen_op(wide ? Shleft32 : ShLeft16);
  if (wide)
    cg.gen_op32(LoadImm32, 1);
  else
    cg.gen_load_word(1);
  cg.gen_op(wide ? Shleft32 : ShLeft16);
  cg.gen_op(wide ? Inv32 : Inv16);
  cg.gen_op(wide ? BitAnd32 : BitAnd16);
  cg.gen_pop_bytes(slot32 ? 4 : 2);
}

// The code of an arithmetic or bitwise operation on two values of operand class cls.
void gen_operation(codegen& cg, opk kind, int row, int cls, const valdesc* constant_count) {
  const bool unsigned_class = cls == 1 || cls == 3;
  if (unsigned_class && kind == opk::mod) {
    gen_unsigned_remainder(cg, cls == 3);
    return;
  }
  if (unsigned_class && kind == opk::shr) {
    gen_unsigned_shift_right(cg, cls == 3, constant_count);
    return;
  }
  cg.gen_op(op_rows[row].by_class[cls]);
}

}  // namespace

const char* codegen::op_text(int op) const {
  constexpr int tc_count = sizeof tc_op_texts / sizeof tc_op_texts[0];
  constexpr int tbas_count = sizeof tbas_op_texts / sizeof tbas_op_texts[0];
  if (language == LANG_TARNC && op >= 4 && op < 4 + tc_count) return tc_op_texts[op - 4];
  if (language == LANG_TARNBASIC && op >= 4 && op < 4 + tbas_count) return tbas_op_texts[op - 4];
  return "error";
}

int codegen::operand_class(int type) {
  switch (type) {
    case TYP_CHAR:
    case TYP_INT: return 0;
    case TYP_BYTE:
    case TYP_WORD: return 1;
    case TYP_LONG: return 2;
    case TYP_DWORD: return 3;
    case TYP_FLOAT: return 4;
    default: return -1;
  }
}

void codegen::type_error(int op, int type, int line_nr, int column) {
  con_print_level(3, ids_text("IDS_324"), srcname.c_str(), line_nr + 1, column, op_text(op),
                  type_name(type));
  ++errors;
}

bool codegen::reject_float(int common_type, int op, valdesc* result, const antlr::RefToken& tok) {
  if (common_type != TYP_FLOAT && common_type != VAL_FLOAT) return false;
  type_error(op, common_type, tok ? tok->getLine() : 0, tok ? tok->getColumn() : 0);
  result->type = static_cast<uint16_t>(common_type);
  result->flags = 0;
  return true;
}

bool codegen::reject_float_unary(int op, valdesc* operand, int line_nr, int column) {
  if (operand->type != TYP_FLOAT && operand->type != VAL_FLOAT) return false;
  type_error(op, operand->type, line_nr, column);
  return true;
}

void codegen::swap_operands_c(int common_type, int op) {
  if (commutative(tc_operator(op, false))) return;
  gen_op(wide_type(common_type) ? Swap32 : Swap16);
}

void codegen::swap_operands_basic(int common_type, int op) {
  if (commutative(tbas_operator(op, false))) return;
  gen_op(wide_type(common_type) ? Swap32 : Swap16);
}

void codegen::gen_compare(int operand_cls, valdesc* result, int row) {
  if (operand_cls < 0) {
    result->type = VAL_LONG;
    return;
  }
  if (row >= 0 && row < static_cast<int>(sizeof op_rows / sizeof op_rows[0]) && operand_cls <= 4)
    gen_op(op_rows[row].by_class[operand_cls]);
  result->type = TYP_INT;
}

static valdesc binop_common(codegen& cg, valdesc* left, valdesc* right, antlr::RefToken& tok,
                            bool basic);

valdesc codegen::binop_c(valdesc* left, valdesc* right, antlr::RefToken op) {
  return binop_common(*this, left, right, op, false);
}

valdesc codegen::binop_basic(valdesc* left, valdesc* right, antlr::RefToken op) {
  return binop_common(*this, left, right, op, true);
}

static valdesc binop_common(codegen& cg, valdesc* left, valdesc* right, antlr::RefToken& tok,
                            bool basic) {
  const int opnum = tok ? tok->getType() : 0;
  const opk kind = basic ? tbas_operator(opnum, false) : tc_operator(opnum, false);
  const int line_nr = tok ? tok->getLine() : 0;
  const int column = tok ? tok->getColumn() : 0;

  valdesc result = *left;
  result.type = TYP_UNDEF;
  result.flags = 0;

  const int lcls = codegen::type_class(left->type);
  const int rcls = codegen::type_class(right->type);
  const bool lconst = (lcls & CLS_CONST) || left->type == VAL_OVERFLOW;
  const bool rconst = (rcls & CLS_CONST) || right->type == VAL_OVERFLOW;
  if (!cg.emit && !(lconst && rconst)) return result;

  if (lcls & (CLS_STRING | CLS_VOID)) {
    cg.type_error(opnum, left->type, line_nr, column);
    return result;
  }
  if (rcls & (CLS_STRING | CLS_VOID)) {
    cg.type_error(opnum, right->type, line_nr, column);
    return result;
  }
  // A whole flash array has no value on the stack to operate on.
  if (decl::refuse_flash_array_value(cg, *left) || decl::refuse_flash_array_value(cg, *right))
    return result;
  // A constant that fits no type cannot take part in an operation.
  for (valdesc* v : {left, right}) {
    if (v->type == VAL_OVERFLOW) {
      cg.report_overflow(*v);
      return result;
    }
  }
  if (right->flags & MOD_PTR) {
    cg.report_tok(REPORT_SEMANTIC, std::string(ids_text("IDS_520")).c_str(), tok);
    return result;
  }
  const bool lptr = (left->flags & MOD_PTR) != 0;
  if (lptr) {
    bool ok;
    if (basic) {
      ok = (rcls & (CLS_8BIT | CLS_16BIT)) != 0;
    } else {
      const bool small_runtime = (rcls & (CLS_8BIT | CLS_16BIT)) != 0;
      const bool int_const =
          (right->type == VAL_LONG || right->type == VAL_DWORD) && !(right->flags & MOD_CONST);
      ok = small_runtime || int_const;
    }
    if (!ok) {
      cg.report_tok(REPORT_SEMANTIC, std::string(ids_text("IDS_521")).c_str(), tok);
      return result;
    }
    if (kind != opk::add && kind != opk::sub) {
      cg.report_tok(REPORT_SEMANTIC, std::string(ids_text("IDS_318")).c_str(), tok);
      return result;
    }
  }

  // Common type and operand preparation.
  const bool lnum = (lcls & CLS_NUMCONST) != 0;
  const bool rnum = (rcls & CLS_NUMCONST) != 0;
  int common;
  int folded_type = 0;  // the C type two folded constants compute in
  int cls = -1;
  bool folded = false;
  if (lptr) {
    // Pointer arithmetic: the address and the 8/16-bit offset stay 16-bit values.
    common = ADDRESS_TYPE;
    if (rnum) cg.load_const_as(right, ADDRESS_TYPE);
    cls = codegen::operand_class(common);
  } else if (lnum && rnum) {
    folded_type = fold_kind(kind, left, right);
    common = folded_type;
    folded = true;
  } else if (lnum) {
    common = operation_type(kind, static_cast<uint16_t>(codegen::c_const_type(left)), right->type);
    cg.gen_convert(right->type, is_shift(kind) ? count_type(common, right->type) : common, 0);
    cg.load_const_as(left, constant_load_type(left, right->type, common));
    if (basic)
      cg.swap_operands_basic(common, opnum);
    else
      cg.swap_operands_c(common, opnum);
    cls = codegen::operand_class(common);
  } else if (rnum) {
    common = operation_type(kind, left->type, static_cast<uint16_t>(codegen::c_const_type(right)));
    cg.gen_convert(left->type, common, 0);
    cg.load_const_as(right, constant_load_type(right, left->type, common));
    cls = codegen::operand_class(common);
  } else {
    common = operation_type(kind, left->type, right->type);
    cg.gen_convert(left->type, common, 1);
    cg.gen_convert(right->type, is_shift(kind) ? count_type(common, right->type) : common, 0);
    cls = codegen::operand_class(common);
  }
  // Folded constants keep a constant kind.
  if (folded)
    common = common == TYP_FLOAT ? VAL_FLOAT : codegen::is_unsigned(common) ? VAL_DWORD : VAL_LONG;
  result.type = static_cast<uint16_t>(common);
  // Two values without an operand class (ptr values, function pointers): no operator has code
  // for them, while both stay on the stack.
  if (!folded && !lptr && (common == TYP_VARPTR || common == TYP_FUNCPTR)) {
    cg.type_error(opnum, common, line_nr, column);
    result.type = TYP_UNDEF;
    return result;
  }

  const int row = row_index(kind);
  if (kind == opk::none || row < 0 || kind == opk::neg || kind == opk::inv || kind == opk::lnot ||
      kind == opk::plus) {
    cg.report_fmt_tok(REPORT_INTERNAL, std::string(ids_text("IDS_298")).c_str(), cg.op_text(opnum),
                      tok);
    return result;
  }
  if (rejects_float(kind) && cg.reject_float(common, opnum, &result, tok)) return result;

  if (folded) {
    fold_constants(kind, folded_type, *left, *right, result);
  } else if (cls >= 0 && !is_comparison(kind) && kind != opk::land && kind != opk::lor) {
    gen_operation(cg, kind, row, cls, rnum ? right : nullptr);
  }

  if (is_comparison(kind) || kind == opk::land || kind == opk::lor)
    cg.gen_compare(folded ? -1 : cls, &result, row);

  if (lptr) {
    result.flags = left->flags;
    result.type = left->type;
  }
  return result;
}

void codegen::push_unop(stbin& ops, antlr::RefToken op) {
  antlr::RefToken keep = op;
  if (ops.push(op) < 0) {
    report_tok(REPORT_INTERNAL, "Small Token Binary Overflow", keep);
    ++errors;
  }
}

static valdesc unop_common(codegen& cg, stbin& ops, valdesc* operand, bool basic);

valdesc codegen::unop_c(stbin& ops, valdesc* operand) {
  return unop_common(*this, ops, operand, false);
}

valdesc codegen::unop_basic(stbin& ops, valdesc* operand) {
  return unop_common(*this, ops, operand, true);
}

static valdesc unop_common(codegen& cg, stbin& ops, valdesc* operand, bool basic) {
  if (ops.count == 0) return *operand;
  if (decl::refuse_flash_array_value(cg, *operand)) {
    ops.clear();
    return *operand;
  }
  const int cls = codegen::operand_class(operand->type);
  for (int i = ops.count - 1; i >= 0; --i) {
    const int opnum = ops.entries[i].type;
    const int line_nr = static_cast<int16_t>(ops.entries[i].line);
    const int column = ops.entries[i].column;
    if (codegen::type_class(operand->type) & (CLS_STRING | CLS_VOID)) {
      cg.type_error(opnum, operand->type, line_nr, column);
      continue;
    }
    const opk kind = basic ? tbas_operator(opnum, true) : tc_operator(opnum, true);
    // No negation, complement or logical not exists for a ptr value or a function pointer.
    if ((operand->type == TYP_VARPTR || operand->type == TYP_FUNCPTR) && kind != opk::plus) {
      cg.type_error(opnum, operand->type, line_nr, column);
      continue;
    }
    switch (kind) {
      case opk::plus: break;
      case opk::neg:
        if (operand->type == VAL_LONG || operand->type == VAL_DWORD) {
          fold_unary(kind, *operand);
        } else if (operand->type == VAL_FLOAT) {
          operand->val = static_cast<int32_t>(operand->uval() ^ 0x80000000u);
        }
        if (cls >= 0) cg.gen_op(op_rows[row_index(opk::neg)].by_class[cls]);
        operand->type = promoted(operand->type);
        break;
      case opk::inv:
      case opk::lnot:
        if (cg.reject_float_unary(opnum, operand, line_nr, column)) break;
        if (operand->type == VAL_LONG || operand->type == VAL_DWORD) fold_unary(kind, *operand);
        if (cls >= 0 && cls < 4) cg.gen_op(op_rows[row_index(kind)].by_class[cls]);
        // The complement of a char or byte is computed on its value promoted to int.
        if (kind == opk::inv) operand->type = promoted(operand->type);
        break;
      default:
        cg.report_fmt_val(REPORT_INTERNAL, std::string(ids_text("IDS_298")).c_str(),
                          cg.op_text(opnum), *operand);
        break;
    }
  }
  ops.clear();
  return *operand;
}
