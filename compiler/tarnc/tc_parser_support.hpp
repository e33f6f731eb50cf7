#pragma once
// Helpers of the generated TarnC parser (tarnc.g): the nesting limits that keep deep input
// from exhausting the stack, and the guard that takes back a code redirection when a for
// statement is left early.

#include <antlr/RecognitionException.hpp>

#include <cstdio>
#include <string>

#include "catalogue.hpp"
#include "codegen.hpp"
#include "output_channels.hpp"
#include "parser_nesting.hpp"

// The nesting limits of the TarnC grammar (the rules use these names).
inline constexpr int TC_MAX_STATEMENT_NESTING = MAX_STATEMENT_NESTING;
inline constexpr int TC_MAX_EXPRESSION_NESTING = MAX_EXPRESSION_NESTING;
inline constexpr const char* TC_STATEMENT_NESTING_KEY = STATEMENT_NESTING_KEY;
inline constexpr const char* TC_EXPRESSION_NESTING_KEY = EXPRESSION_NESTING_KEY;
using tc_nesting = parser_nesting;
using tc_nesting_limit = parser_nesting_limit;
using tc_depth_guard = parser_depth_guard;
inline void tc_report_nesting_limit(const tc_nesting_limit& ex) {
  report_nesting_limit(ex);
}

// The type code that "extern" sets before a function's return type; it is no code of the
// type table, the code generator only tells extern functions by it.
inline constexpr int TC_TYPE_EXTERN = 16;

// The arms of a conditional expression join with one value of one type. The first arm's
// code is out (its value of first_type on the stack, then a Goto to the end label) when the
// second arm has been parsed, so the two meet as follows:
//  - the second arm is narrower (or not numeric): it is loaded in, or converted to, the
//    first arm's type;
//  - both have the same width on the stack (16-bit integers, 32-bit integers, float): no
//    code, the joined value takes the wider of the two types (by the same order as the
//    binary operators: byte, char, word, int, dword, long, float);
//  - the second arm is wider: it stays as it is, and the first arm's value is widened behind
//    the second arm's code, where its Goto arrives, so that no arm loses bits.
inline bool tc_is_numeric_stack_type(int type) {
  switch (type) {
    case TYP_CHAR:
    case TYP_INT:
    case TYP_BYTE:
    case TYP_WORD:
    case TYP_LONG:
    case TYP_DWORD:
    case TYP_FLOAT: return true;
    default: return false;
  }
}

// Width of a value on the stack: 1 the 16-bit integers, 2 the 32-bit integers, 3 float, 0 none.
inline int tc_stack_width(int type) {
  switch (type) {
    case TYP_CHAR:
    case TYP_INT:
    case TYP_BYTE:
    case TYP_WORD: return 1;
    case TYP_LONG:
    case TYP_DWORD: return 2;
    case TYP_FLOAT: return 3;
    default: return 0;
  }
}

// The width a numeric constant is loaded with (the smallest type that holds it; an L suffix
// makes it 32 bits), or 0 for any other descriptor.
inline int tc_constant_width(const valdesc& value) {
  switch (value.type) {
    case VAL_FLOAT: return 3;
    case VAL_LONG:
      return (value.flags & MOD_CONST) || value.val < -32768 || value.val > 0xFFFF ? 2 : 1;
    case VAL_DWORD: return (value.flags & MOD_CONST) || value.uval() > 0xFFFF ? 2 : 1;
    default: return 0;
  }
}

inline bool tc_is_integer(int type) {
  return type == TYP_CHAR || type == TYP_BYTE || type == TYP_INT || type == TYP_WORD ||
         type == TYP_LONG || type == TYP_DWORD;
}

// Order of the types inside one width, unsigned before signed.
inline int tc_type_order(int type) {
  switch (type) {
    case TYP_BYTE: return 1;
    case TYP_CHAR: return 2;
    case TYP_WORD: return 3;
    case TYP_INT: return 4;
    case TYP_DWORD: return 5;
    case TYP_LONG: return 6;
    case TYP_FLOAT: return 7;
    default: return 0;
  }
}

inline void tc_load_second_arm(valdesc& second, uint16_t first_type) {
  const bool numeric_constant =
      second.type == VAL_LONG || second.type == VAL_DWORD || second.type == VAL_FLOAT;
  if (numeric_constant && tc_is_numeric_stack_type(first_type)) {
    g_codegen.load_const_as(&second, first_type);
    return;
  }
  g_codegen.load_const(&second);
  if (second.type != first_type && tc_is_numeric_stack_type(second.type) &&
      tc_is_numeric_stack_type(first_type)) {
    g_codegen.gen_convert(second.type, first_type, 0);
    second.type = first_type;
  }
}

// An arm that leaves nothing on the stack cannot be chosen at run time: a string constant
// (its text is taken at compile time by the call or copy that consumes it, so the other arm
// would be lost silently), the result of a void function and a whole flash array. Reports
// such an arm and tells whether it did. A string arm is known in pass 1; a void call and a
// flash array only when code is emitted, and they become undefined values then, which their
// consumer passes over without a second report.
inline bool tc_refuse_arm(valdesc& arm) {
  if (arm.type == VAL_STR) {
    // "string" is the type name of a string constant in both dialects.
    con_print_level(3, ids_text("IDS_324"), g_codegen.srcname.c_str(), arm.line + 1, arm.column,
                    "?", "string");
    ++g_codegen.errors;
    return true;
  }
  if (arm.type == TYP_VOID && g_codegen.emit) {
    g_codegen.report(REPORT_SEMANTIC, ids_text("IDS_382"), arm.line, arm.column);
    arm.type = TYP_UNDEF;
    return true;
  }
  // A whole flash array: naming it put nothing on the stack either.
  if ((arm.flags & MOD_FLASH) && (arm.flags & MOD_ARRAY) && arm.nindex == 0 && arm.sym) {
    std::string format;
    ids_text_copy(format, "IDS_458");
    const char* name = arm.sym->name ? arm.sym->name : "";
    const int length = std::snprintf(nullptr, 0, format.c_str(), name);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::snprintf(text.data(), text.size() + 1, format.c_str(), name);
    g_codegen.report(REPORT_SEMANTIC, text.c_str(), arm.line, arm.column);
    arm.sym = nullptr;
    arm.type = TYP_UNDEF;
    arm.flags = 0;
    return true;
  }
  return false;
}

// Loads the second arm, joins the arms at end_label (the first arm's Goto target) and leaves
// the depth the first arm left.
inline void tc_join_second_arm(valdesc& second, uint16_t first_type, int end_label,
                               int depth_after_first_arm) {
  const int first_width = tc_stack_width(first_type);
  const int second_width =
      tc_constant_width(second) ? tc_constant_width(second) : tc_stack_width(second.type);
  if (first_width != 0 && second_width > first_width) {
    g_codegen.load_const(&second);
    int join = 0;
    g_codegen.gen_goto_new(&join);
    g_codegen.place_label(end_label);
    g_codegen.set_stack_depth(depth_after_first_arm);
    g_codegen.gen_convert(first_type, second.type, 0);
    g_codegen.place_label(join);
  } else if (first_width != 0 && second_width == first_width) {
    g_codegen.load_const(&second);
    // An unsigned arm of 16 or 32 bits wins over a signed one, as in C (word over int).
    const bool unsigned_arm = first_type == TYP_WORD || first_type == TYP_DWORD ||
                              second.type == TYP_WORD || second.type == TYP_DWORD;
    if (unsigned_arm && tc_is_integer(first_type) && tc_is_integer(second.type))
      second.type = codegen::usual_type(first_type, second.type);
    else if (tc_type_order(first_type) > tc_type_order(second.type))
      second.type = first_type;
    g_codegen.place_label(end_label);
  } else {
    tc_load_second_arm(second, first_type);
    g_codegen.place_label(end_label);
  }
  g_codegen.set_stack_depth(depth_after_first_arm);
}

// The step part of a for statement is compiled into a buffer of the statement's own. The
// redirection must end before that buffer goes away, also when a syntax error leaves the
// rule between the redirection and its normal end.
class tc_redirect_guard {
 public:
  tc_redirect_guard() = default;
  ~tc_redirect_guard() { restore(); }
  tc_redirect_guard(const tc_redirect_guard&) = delete;
  tc_redirect_guard& operator=(const tc_redirect_guard&) = delete;

  void redirect(binobj* buffer) {
    g_codegen.redirect_code(buffer);
    active_ = true;
  }
  void restore() {
    if (!active_) return;
    active_ = false;
    g_codegen.redirect_code(nullptr);
  }

 private:
  bool active_ = false;
};
