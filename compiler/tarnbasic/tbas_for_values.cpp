// The For statement's values, loaded in the counter's type, and the start of its loop (see
// tbas_parser_support.hpp). Kept in a file of its own: parser tests that record the
// parser's calls replace these functions by recording ones.

#include "tbas_parser_support.hpp"

namespace {

bool is_wide(int type) {
  return type == TYP_LONG || type == TYP_DWORD || type == TYP_FLOAT;
}

}  // namespace

void tbas_load_for_value(codegen& cg, valdesc* value) {
  if (!cg.emit) {
    cg.load_const(value);
    return;
  }
  // A string constant and the result of a Sub without a type never reach the stack; the
  // loop would store what lies below. Refused at the value, and a 0 takes its place.
  if (value->type == VAL_STR || value->type == TYP_VOID) {
    std::string text;
    ids_text_copy(text, value->type == TYP_VOID ? "IDS_382" : "IDS_498");
    cg.report_val(REPORT_SEMANTIC, text.c_str(), *value);
    cg.gen_load_word(0);
    value->type = TYP_INT;
    return;
  }
  // A whole flash array stays in flash: naming it put nothing on the stack either.
  if ((value->flags & MOD_FLASH) && (value->flags & MOD_ARRAY) && value->nindex == 0 &&
      value->sym) {
    std::string format;
    ids_text_copy(format, "IDS_458");
    cg.report_fmt_val(REPORT_SEMANTIC, format.c_str(), value->sym->name ? value->sym->name : "",
                      *value);
    cg.gen_load_word(0);
    value->type = TYP_INT;
    return;
  }
  const bool numeric_constant =
      value->type == VAL_LONG || value->type == VAL_DWORD || value->type == VAL_FLOAT;
  if (numeric_constant && is_wide(codegen::const_type(value))) {
    // The value is brought into the counter's range at compile time.
    cg.load_const_as(value, TYP_INT);
    return;
  }
  cg.load_const(value);
  if (is_wide(value->type)) {
    cg.gen_convert(value->type, TYP_INT, 0);
    value->type = TYP_INT;
  }
}

void tbas_begin_for_loop(codegen& cg, int* break_label, int* continue_label,
                         ANTLR_USE_NAMESPACE(antlr) RefToken token) {
  // The start of a loop drops what the statement has left on the stack so far (the value
  // of a TarnC for statement's first part); the counter's address is not such a leftover.
  const int pending = cg.stack_depth;
  cg.set_stack_depth(0);
  cg.begin_loop(break_label, continue_label, token);
  cg.set_stack_depth(pending);
}
