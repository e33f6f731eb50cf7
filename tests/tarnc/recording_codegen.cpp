/*
 * Stands in for the code generator: the calls made on g_codegen and the free error functions are
 * turned into text and appended to one list, and no code is generated. Returned value descriptors
 * carry the source form of their expression in str, so a later call shows what it was given.
 * Beyond that, a few things are modelled: label numbers, stack depth, the error count and some
 * value types. All of this state is global, so reset() has to run before each parse. Tests then
 * read the list whole or through the filters in namespace recording.
 */
#include "recording_codegen.hpp"

#include <antlr/MismatchedTokenException.hpp>
#include <antlr/NoViableAltException.hpp>

#include <cstdlib>
#include <deque>
#include <string>
#include <typeinfo>

#include "codegen.hpp"
#include "directives.hpp"
#include "syntax_errors.hpp"

codegen g_codegen;

namespace recording {

// The identifiers is_type_name answers true for. reset() empties the set, so it has to be filled
// afterwards.
std::set<std::string> type_names;

namespace {

std::vector<std::string> recorded;
// Texts that recorded value descriptors point to; a deque keeps them in place.
std::deque<std::string> texts;

// Gives a text an address that a valdesc can hold. Adding to the end of a deque does not move its
// elements, so earlier pointers stay valid, even for short strings stored inside the string object
// itself. They end with reset().
char* keep(std::string text) {
  texts.push_back(std::move(text));
  return texts.back().data();
}

// A null token is written as "null", so calls with an optional token can be recorded without a
// check.
std::string tok(const antlr::RefToken& t) {
  return t ? t->getText() : std::string("null");
}

// A descriptor whose str is null shows as "?".
std::string val(const valdesc& v) {
  return v.str ? std::string(v.str) : std::string("?");
}

std::string label(int n) {
  return "L" + std::to_string(n);
}

// Takes the next number in call order; the first label after reset() is L1.
int new_label() {
  return g_codegen.next_label++;
}

void record(std::string text) {
  recorded.push_back(std::move(text));
}

// Builds a descriptor whose str lives in texts. Callers that pass no type get 0.
valdesc described(std::string text, uint16_t type = 0) {
  valdesc v;
  v.type = type;
  v.str = keep(std::move(text));
  return v;
}

}  // namespace

// Refers to the live list, which the next reset() empties; copy it to keep the calls of a run.
std::vector<std::string>& calls() {
  return recorded;
}

// Clearing texts leaves every str made by keep() dangling, so no descriptor from an earlier run
// may be used afterwards. Labels start at 1 again, which lets tests expect fixed label numbers.
void reset() {
  recorded.clear();
  texts.clear();
  type_names.clear();
  g_codegen.emit = 0;
  g_codegen.next_label = 1;
  g_codegen.stack_depth = 0;
  g_codegen.errors = 0;
}

std::string joined(const char* separator) {
  std::string result;
  for (const std::string& call : recorded) {
    if (!result.empty()) result += separator;
    result += call;
  }
  return result;
}

// Selects by the whole name, the text before the first parenthesis: "redirect_code" finds
// "redirect_code(step)", but "redirect" finds nothing.
std::vector<std::string> only(const std::set<std::string>& names) {
  std::vector<std::string> result;
  for (const std::string& call : recorded) {
    if (names.count(call.substr(0, call.find('(')))) result.push_back(call);
  }
  return result;
}

// Selects by the beginning of the text, so a prefix may reach into the arguments, as in
// "report(0". A short one can match more than one function: "syntax_error" also finds
// "syntax_error_at(...)". The order of the calls is kept.
std::vector<std::string> starting_with(const std::vector<std::string>& calls,
                                       const std::vector<std::string>& prefixes) {
  std::vector<std::string> result;
  for (const std::string& call : calls) {
    for (const std::string& prefix : prefixes) {
      // Searching backwards from position 0 can match only at the start, which makes this a
      // starts-with test.
      if (call.rfind(prefix, 0) == 0) {
        result.push_back(call);
        // A call that fits two prefixes is listed once.
        break;
      }
    }
  }
  return result;
}

}  // namespace recording

using recording::keep;
using recording::label;
using recording::record;
using recording::tok;
using recording::val;

// ----- Object -----------------------------------------------------------------------------

codegen::codegen() = default;
codegen::~codegen() = default;

// Tests that set the emit field directly, as parseProgram does, leave no such record.
void codegen::set_emit(int mode) {
  record("set_emit(" + std::to_string(mode) + ")");
  emit = mode;
}

// ----- Diagnostics, directives and line markers ----------------------------------------------

void codegen::report(int kind, const char* text, int line, int column) {
  record("report(" + std::to_string(kind) + ", " + text + " @" + std::to_string(line) + ":" +
         std::to_string(column) + ")");
  // Warnings are recorded but do not count as errors.
  if (kind != REPORT_WARNING) ++errors;
}

// The offending text is stored differently in each exception class. Any other kind, or a missing
// token, leaves the quotes empty. A record reads "syntax_error(2:20 ']')".
void report_syntax_error(const antlr::RecognitionException& ex, const char* const*, int) {
  std::string found;
  if (const auto* m = dynamic_cast<const antlr::MismatchedTokenException*>(&ex))
    found = m->tokenText;
  else if (const auto* n = dynamic_cast<const antlr::NoViableAltException*>(&ex))
    found = n->token ? n->token->getText() : std::string();
  record("syntax_error(" + std::to_string(ex.getLine()) + ":" + std::to_string(ex.getColumn()) +
         " '" + found + "')");
  ++g_codegen.errors;
}

void report_syntax_error_at(const antlr::RecognitionException&, const char* const*, int, int line,
                            int column, bool as_input_end) {
  // The position written is the one passed in, not the exception's own, and the flag shows as a
  // different function name.
  record(std::string(as_input_end ? "syntax_error_at_input_end(" : "syntax_error_at(") +
         std::to_string(line) + ":" + std::to_string(column) + ")");
  ++g_codegen.errors;
}

void set_marker_line(antlr::CharScanner& lexer, const std::string& number_text) {
  record("set_marker_line(" + number_text + ")");
  // Enough for the tests (small numbers); the real conversion is the driver's.
  long long n = std::strtoll(number_text.c_str(), nullptr, 10);
  // The lexer's line becomes one less than the number in the marker: 10 sets 9. Numbers below 1,
  // and text without digits, set -1; anything above 1000000 sets 999999.
  lexer.setLine(static_cast<int>(n < 1 ? 0 : n > 1000000 ? 1000000 : n) - 1);
}

void codegen::set_source_file(antlr::RefToken file) {
  // A null file is written as "null@0".
  record("set_source_file(" + tok(file) + "@" + std::to_string(file ? file->getLine() : 0) + ")");
}

void codegen::pragma(antlr::RefToken name, antlr::RefToken value) {
  record("pragma(" + tok(name) + ", " + tok(value) + ")");
}

void codegen::thread_setup(valdesc* number, valdesc* first, valdesc* second) {
  record("thread_setup(" + val(*number) + ", " + val(*first) + ", " + val(*second) + ")");
}

// ----- Literals ------------------------------------------------------------------------------

// The constant kinds a literal becomes: strings stay strings, floats floats, every integer
// form a VAL_LONG.
static uint16_t constant_kind(int kind) {
  // Folding the integer kinds into one lets load_const and gen_loop_condition recognise a constant
  // by its type.
  return kind == VAL_STR ? VAL_STR : kind == VAL_FLOAT ? VAL_FLOAT : VAL_LONG;
}

// The record shows the kind as passed, while the descriptor gets the reduced one. Its str is the
// token's raw text, with no conversion to a number.
valdesc codegen::getval_token(int kind, antlr::RefToken t) {
  record("getval_token(" + std::to_string(kind) + ", " + tok(t) + ")");
  return recording::described(tok(t), constant_kind(kind));
}

// Here the value comes from text; the token appears only in the record.
valdesc codegen::getval(int kind, const char* text, antlr::RefToken t) {
  record("getval(" + std::to_string(kind) + ", " + text + ", " + tok(t) + ")");
  return recording::described(text, constant_kind(kind));
}

// The result is a string constant whatever which is, and its text is the name as written in the
// source.
valdesc codegen::predefined_value(int which, antlr::RefToken t) {
  record("predefined_value(" + std::to_string(which) + ", " + tok(t) + ")");
  return recording::described(tok(t), VAL_STR);
}

// ----- Declarations, functions, scopes -----------------------------------------------------------

bool codegen::is_type_name(antlr::RefToken name) {
  // Records the question, not the answer. A null name is no type.
  record("is_type_name(" + tok(name) + ")");
  return name && recording::type_names.count(name->getText()) > 0;
}

// From here to goto_label the calls are only recorded. No symbols are kept, so a name that is
// undeclared or declared twice is treated like any other.
void codegen::reset_decl(int mods) {
  record("reset_decl(" + std::to_string(mods) + ")");
}
void codegen::set_type(uint16_t type) {
  record("set_type(" + std::to_string(type) + ")");
}
void codegen::add_modifier(uint32_t mod) {
  record("add_modifier(" + std::to_string(mod) + ")");
}
void codegen::declare_var(antlr::RefToken name) {
  record("declare_var(" + tok(name) + ")");
}
void codegen::add_dimension(antlr::RefToken name, valdesc value) {
  record("add_dimension(" + tok(name) + ", " + val(value) + ")");
}
void codegen::add_initializer(antlr::RefToken name, valdesc value) {
  record("add_initializer(" + tok(name) + ", " + val(value) + ")");
}
void codegen::end_declarator(antlr::RefToken name) {
  record("end_declarator(" + tok(name) + ")");
}
void codegen::set_opc(valdesc value) {
  record("set_opc(" + val(value) + ")");
}
void codegen::set_asm(valdesc value) {
  // The type is written before the text, so a test can tell which kind of constant was passed.
  record("set_asm(" + std::to_string(value.type) + " " + val(value) + ")");
}
void codegen::begin_function(antlr::RefToken name) {
  record("begin_function(" + tok(name) + ")");
}
void codegen::add_parameter(antlr::RefToken name) {
  record("add_parameter(" + tok(name) + ")");
}
void codegen::add_ellipsis(antlr::RefToken t) {
  record("add_ellipsis(" + tok(t) + ")");
}
void codegen::end_function(antlr::RefToken close) {
  record("end_function(" + tok(close) + ")");
}
void codegen::abandon_function() {
  record("abandon_function()");
}

void codegen::end_prototype() {
  record("end_prototype()");
}
void codegen::open_scope() {
  record("open_scope()");
}
void codegen::close_scope() {
  record("close_scope()");
}
void codegen::define_label(antlr::RefToken name) {
  record("define_label(" + tok(name) + ")");
}
void codegen::goto_label(antlr::RefToken name) {
  record("goto_label(" + tok(name) + ")");
}

// ----- Statements -----------------------------------------------------------------------------

void codegen::begin_statement() {
  record("begin_statement()");
}
void codegen::end_statement() {
  record("end_statement()");
}
void codegen::set_stack_depth(int n) {
  record("set_stack_depth(" + std::to_string(n) + ")");
  // Overwrites the modelled depth, whatever the loads and branches before it added up to.
  stack_depth = n;
}
void codegen::drop_stack() {
  record("drop_stack()");
}
void codegen::begin_loop(int* break_label, int* continue_label, antlr::RefToken t) {
  *break_label = recording::new_label();
  *continue_label = recording::new_label();
  // The labels are drawn before the record is written, break first: the first loop after reset()
  // shows "-> L1 L2". Drawing them in another order would change the numbers tests expect.
  record("begin_loop(" + tok(t) + ") -> " + label(*break_label) + " " + label(*continue_label));
}
void codegen::end_loop(antlr::RefToken t) {
  record("end_loop(" + tok(t) + ")");
}
void codegen::begin_breakable(int* break_label, antlr::RefToken t) {
  *break_label = recording::new_label();
  record("begin_breakable(" + tok(t) + ") -> " + label(*break_label));
}
void codegen::end_breakable(antlr::RefToken t) {
  record("end_breakable(" + tok(t) + ")");
}
void codegen::gen_break(antlr::RefToken t) {
  record("gen_break(" + tok(t) + ")");
}
void codegen::gen_continue(antlr::RefToken t) {
  record("gen_continue(" + tok(t) + ")");
}
void codegen::place_label(int l) {
  record("place_label(" + label(l) + ")");
}
void codegen::place_new_label(int* l) {
  *l = recording::new_label();
  record("place_new_label() -> " + label(*l));
}
void codegen::gen_goto(int l) {
  record("gen_goto(" + label(l) + ")");
}
void codegen::gen_goto_new(int* l) {
  *l = recording::new_label();
  record("gen_goto_new() -> " + label(*l));
}
void codegen::gen_branch(valdesc* cond, int sense, int l) {
  // The branch uses up its condition, which the model counts as one entry.
  --stack_depth;
  record("gen_branch(" + val(*cond) + ", " + std::to_string(sense) + ", " + label(l) + ")");
}
void codegen::gen_loop_condition(valdesc* cond, int sense, int l) {
  // A condition still typed as an integer constant has not been through load_const, which would
  // have pushed it and changed its type. There is then no entry to remove.
  if (cond->type != VAL_LONG && cond->type != VAL_DWORD) --stack_depth;
  record("gen_loop_condition(" + val(*cond) + ", " + std::to_string(sense) + ", " + label(l) + ")");
}
void codegen::gen_branch_new(valdesc* cond, int sense, int* l) {
  // Pops the condition like gen_branch, but draws the target label itself and hands it back
  // through l.
  --stack_depth;
  *l = recording::new_label();
  record("gen_branch_new(" + val(*cond) + ", " + std::to_string(sense) + ") -> " + label(*l));
}
void codegen::redirect_code(binobj* buffer) {
  // Only the start and the end of a redirection can be seen: a null buffer ends it. Calls made in
  // between are listed where the parser made them, not where their code would end up.
  record(buffer ? "redirect_code(step)" : "redirect_code(none)");
}
void codegen::append_code(binobj&) {
  record("append_code(step)");
}
// The descriptor shows as "void" in later records and adds nothing to the stack depth.
void codegen::void_value(valdesc* value, antlr::RefToken t) {
  *value = recording::described("void");
  record("void_value(" + tok(t) + ")");
}
void codegen::gen_return(valdesc* value) {
  record("gen_return(" + val(*value) + ")");
}
// The case table is left untouched; only the new label and the selector's text are kept.
void codegen::gen_switch(sbin&, int* table_label, valdesc* selector) {
  *table_label = recording::new_label();
  record("gen_switch(" + val(*selector) + ") -> " + label(*table_label));
}
void codegen::gen_case(valdesc* value, sbin&) {
  record("gen_case(" + val(*value) + ")");
}
void codegen::gen_default(sbin&, int* default_label) {
  *default_label = recording::new_label();
  // The label is drawn when the default is met, so its number depends on the labels used by the
  // statements before it.
  record("gen_default() -> " + label(*default_label));
}
void codegen::gen_switch_table(sbin&, int table_label, int default_label) {
  record("gen_switch_table(" + label(table_label) + ", " + label(default_label) + ")");
}

// ----- Expressions ----------------------------------------------------------------------------

// A small model of the value stack, enough for the stack-depth rule of conditional
// expressions: constants and variables push one entry each, a branch pops its condition.
void codegen::load_const(valdesc* value) {
  record("load_const(" + val(*value) + ")");
  // Only these three constant types are pushed, and each then takes the type of a loaded value: a
  // VAL_LONG becomes TYP_INT and the depth goes from 0 to 1. Other values are recorded and left as
  // they are.
  if (value->type == VAL_LONG || value->type == VAL_DWORD || value->type == VAL_FLOAT) {
    value->type = value->type == VAL_FLOAT ? TYP_FLOAT : TYP_INT;
    ++stack_depth;
  }
}

void codegen::load_const_as(valdesc* value, uint16_t type) {
  record("load_const_as(" + val(*value) + ", " + std::to_string(type) + ")");
  // Unlike load_const, this pushes an entry whatever the type was before.
  value->type = type;
  ++stack_depth;
}

// The common type of two arms; the stand-in keeps the first (the parser only passes it on).
uint16_t codegen::usual_type(uint16_t a, uint16_t /*b*/) {
  return a;
}

int codegen::gen_convert(int from, int to, int entry) {
  // The three arguments are recorded and the result is 1 for every pair of types.
  record("gen_convert(" + std::to_string(from) + ", " + std::to_string(to) + ", " +
         std::to_string(entry) + ")");
  return 1;
}

valdesc codegen::binop_c(valdesc* left, valdesc* right, antlr::RefToken op) {
  record("binop_c(" + val(*left) + " " + tok(op) + " " + val(*right) + ")");
  // The parentheses make the grouping visible: a + b * c, parsed with the usual precedence, reads
  // "(a + (b * c))".
  return recording::described("(" + val(*left) + " " + tok(op) + " " + val(*right) + ")");
}

void codegen::push_unop(stbin& ops, antlr::RefToken op) {
  record("push_unop(" + tok(op) + ")");
  ops.push(op);
}

valdesc codegen::unop_c(stbin& ops, valdesc* operand) {
  // The operators apply from the one nearest the operand outwards.
  std::string text = val(*operand);
  // Operators are pushed in source order, so the last entry stands next to the operand. For -~x
  // the entries are 12 and 7: the first round gives "~x", the second "-~x". A type without a case
  // shows as "?".
  for (int i = ops.count - 1; i >= 0; --i) {
    switch (ops.entries[i].type) {
      case 7: text = "~" + text; break;
      case 11: text = "+" + text; break;
      case 12: text = "-" + text; break;
      case 32: text = "!" + text; break;
      default: text = "?" + text; break;
    }
  }
  record("unop_c(" + text + ")");
  // Empties the caller's stack, so that these operators are not applied again to a later operand.
  ops.clear();
  // The copy keeps the operand's type; only the text is replaced.
  valdesc result = *operand;
  result.str = keep(text);
  return result;
}

valdesc codegen::getvar(antlr::RefToken name) {
  record("getvar(" + tok(name) + ")");
  // Any name is accepted, declared or not.
  return recording::described(tok(name));
}

void codegen::index_var(valdesc* var, valdesc* index) {
  record("index_var(" + val(*var) + ", " + val(*index) + ")");
  // The text grows with each index: a becomes "a[1]" and then "a[1][2]". The old text stays in
  // texts, so copies of the descriptor remain valid.
  var->str = keep(val(*var) + "[" + val(*index) + "]");
}

void codegen::end_var_access(valdesc* var) {
  record("end_var_access(" + val(*var) + ")");
}

// Every variable of the stand-in is an int.
void codegen::load_var(valdesc* var, int mode) {
  // The mode shows in the record only; each load pushes one entry.
  record("load_var(" + val(*var) + ", " + std::to_string(mode) + ")");
  var->type = TYP_INT;
  ++stack_depth;
}

valdesc codegen::size_of(antlr::RefToken name) {
  record("size_of(" + tok(name) + ")");
  return recording::described("sizeof(" + tok(name) + ")");
}

void codegen::assign(valdesc* target, valdesc* value) {
  record("assign(" + val(*target) + ", " + val(*value) + ")");
}

void codegen::begin_call(antlr::RefToken name, valdesc* call, int* position) {
  record("begin_call(" + tok(name) + ")");
  // The call is known by this text in the argument records that follow, which tells nested calls
  // apart. Arguments are not added to it, so the value of f(1) reads "f()".
  call->str = keep(tok(name) + "()");
  // Callers that do not need a position may pass null.
  if (position) *position = 0;
}

void codegen::next_argument(valdesc* call) {
  record("next_argument(" + val(*call) + ")");
}

void codegen::pass_argument(valdesc* argument, valdesc* call) {
  record("pass_argument(" + val(*argument) + ", " + val(*call) + ")");
}

// The second argument is left out of the record, so tests cannot check it here.
void codegen::end_call(valdesc* call, int) {
  record("end_call(" + val(*call) + ")");
}
