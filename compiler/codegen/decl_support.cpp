// Helpers of the declaration, call, access and assignment members (decl_support.hpp).

#include "decl_support.hpp"

#include <cstdio>

#include "catalogue.hpp"

namespace decl {

namespace {
// Shared body of the three report functions. The caller starts and ends args; this function uses
// it up, so it cannot be read again afterwards.
void report_key_v(codegen& cg, int kind, int line, int column, const char* key, va_list args) {
  // The catalogue keeps one result string: copy the format before the report looks up
  // its own line format.
  const std::string format = ids_text(key);
  // The text is formatted twice, first only to measure it. A va_list that vsnprintf has walked
  // cannot be reused, so the measuring pass takes a copy and leaves args for the real one.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format.c_str(), copy);
  va_end(copy);
  std::string text;
  if (n > 0) {
    // The extra character is room for the terminating zero that vsnprintf writes; the second
    // resize drops it again. When n is zero or negative the report still goes out, with an empty
    // text.
    text.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format.c_str(), args);
    text.resize(static_cast<size_t>(n));
  }
  cg.report(kind, text.c_str(), line, column);
}
}  // namespace

void report_key(codegen& cg, int kind, int line, int column, const char* key, ...) {
  va_list args;
  va_start(args, key);
  report_key_v(cg, kind, line, column, key, args);
  va_end(args);
}

void report_key_tok(codegen& cg, int kind, const antlr::RefToken& tok, const char* key, ...) {
  va_list args;
  va_start(args, key);
  report_key_v(cg, kind, token_line(tok), token_column(tok), key, args);
  va_end(args);
}

void report_key_val(codegen& cg, int kind, const valdesc& at, const char* key, ...) {
  va_list args;
  va_start(args, key);
  report_key_v(cg, kind, at.line, at.column, key, args);
  va_end(args);
}

std::uint64_t capped_product(std::uint64_t a, std::uint64_t b) {
  if (a == 0 || b == 0) return 0;
  // Dividing first finds an overflow without causing one. With b = 2^30 the limit is 2^32: a =
  // 2^32 gives exactly COUNT_CAP, while a = 2^40 is capped before the multiplication could wrap.
  if (a > COUNT_CAP / b) return COUNT_CAP;
  const std::uint64_t p = a * b;  // at most COUNT_CAP: no overflow
  return p > COUNT_CAP ? COUNT_CAP : p;
}

std::uint64_t element_count64(const symentry* e) {
  if (!e || e->ndims == 0) return 0;
  std::uint64_t n = 1;
  // A dimension of 0 makes the whole product 0, whatever the others are. The second bound keeps
  // the index inside dims.
  for (int i = 0; i < e->ndims && i < symentry_max_dims; ++i) n = capped_product(n, e->dims[i]);
  return n;
}

// For dimensions 4, 5, 6 the result is 30 for a = 0, 6 for a = 1 and 1 for a = 2. A null entry
// gives 1 as well.
std::uint64_t stride64(const symentry* e, int a) {
  std::uint64_t n = 1;
  if (!e) return n;
  for (int i = a + 1; i < e->ndims && i < symentry_max_dims; ++i) n = capped_product(n, e->dims[i]);
  return n;
}

std::string string_content(const valdesc& v) {
  if (!v.str) return std::string();
  // A positive str_len decides how much is taken, so zero bytes inside the text survive; otherwise
  // the text ends at its first zero.
  std::string text = v.str_len > 0 ? std::string(v.str, static_cast<size_t>(v.str_len)) : v.str;
  // At most one quote goes from each end. The second emptiness test is needed because a text of a
  // single quote is already empty by then.
  if (!text.empty() && text.front() == '"') text.erase(0, 1);
  if (!text.empty() && text.back() == '"') text.pop_back();
  return text;
}

bool refuse_flash_array_value(codegen& cg, valdesc& value) {
  if (!(value.flags & MOD_FLASH) || !(value.flags & MOD_ARRAY) || value.nindex != 0 || !value.sym)
    return false;
  // The report reads the name through value.sym, so it must come before the reset. The cleared
  // flags make a second call return false, so the same value is reported once.
  report_key_val(cg, REPORT_SEMANTIC, value, "IDS_458", value.sym->name ? value.sym->name : "");
  value.sym = nullptr;
  value.type = TYP_UNDEF;
  value.flags = 0;
  return true;
}

// The tables are indexed by access_form, so their entries must stay in the order of that enum:
// TYP_CHAR with FORM_REL picks LoadStRel8_SExt.
int load_opcode(int type, const chip_info& model, access_form form) {
  static const int char_ops[] = {LoadTopAdr8_SExt, LoadStRel8_SExt, LoadAdr8XT_SExt,
                                 LoadStRel8XT_SExt, LoadFlash8_SExt};
  static const int byte_ops[] = {LoadTopAdr8, LoadStRel8, LoadAdr8XT, LoadStRel8XT, LoadFlash8};
  static const int word_ops[] = {LoadTopAdr16, LoadStRel16, LoadAdr16XT, LoadStRel16XT,
                                 LoadFlash16};
  static const int int4_ops[] = {LoadTopAdr16_SExt, LoadStRel16_SExt, LoadAdr16XT_SExt,
                                 LoadStRel16XT_SExt, LoadFlash16_SExt};
  static const int long_ops[] = {LoadTopAdr32, LoadStRel32, LoadAdr32XT, LoadStRel32XT,
                                 LoadFlash32};
  switch (type) {
    case TYP_CHAR: return char_ops[form];
    case TYP_BYTE: return byte_ops[form];
    // The 32-bit model's stack holds 32-bit values: an int is loaded sign-extended, and there
    // are no 16-bit variable pointers.
    case TYP_INT: return model.is_32bit() ? int4_ops[form] : word_ops[form];
    case TYP_WORD: return word_ops[form];
    case TYP_VARPTR: return model.is_32bit() ? -1 : word_ops[form];
    case TYP_LONG:
    case TYP_DWORD:
    case TYP_FLOAT: return long_ops[form];
    default: return -1;
  }
}

int store_opcode(int size, access_form form) {
  static const int ops1[] = {StoreTopAdr8, StoreStRel8, StoreAdr8XT, StoreStRel8XT};
  static const int ops2[] = {StoreTopAdr16, StoreStRel16, StoreAdr16XT, StoreStRel16XT};
  static const int ops4[] = {StoreTopAdr32, StoreStRel32, StoreAdr32XT, StoreStRel32XT};
  // The store tables have no flash entry: FORM_FLASH would index one past their end, so it is
  // turned away first.
  if (form == FORM_FLASH) return -1;
  switch (size) {
    case 1: return ops1[form];
    case 2: return ops2[form];
    case 4: return ops4[form];
    default: return -1;
  }
}

int step_opcode(int size, bool prefix) {
  switch (size) {
    case 1: return prefix ? AddAdr8SigPre : AddAdr8SigPst;
    case 2: return prefix ? AddAdr16SigPre : AddAdr16SigPst;
    case 4: return prefix ? AddAdr32SigPre : AddAdr32SigPst;
    default: return -1;
  }
}

int write_sp_opcode(int size) {
  switch (size) {
    case 1: return WriteSP1;
    case 2: return WriteSP2;
    case 4: return WriteSP4;
    default: return -1;
  }
}

}  // namespace decl
