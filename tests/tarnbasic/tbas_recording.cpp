#include "tbas_recording.hpp"

#include <deque>
#include <string>

#include "codegen.hpp"
#include "recording_codegen.hpp"
#include "tbas_parser_support.hpp"

namespace tbas_recording {

std::set<std::string> functions;

void reset() {
  recording::reset();
  functions.clear();
}

}  // namespace tbas_recording

namespace {

// Texts that recorded value descriptors point to; a deque keeps them in place.
std::deque<std::string> texts;

void record(std::string text) {
  recording::calls().push_back(std::move(text));
}

std::string tok(const antlr::RefToken& t) {
  return t ? t->getText() : std::string("null");
}

std::string val(const valdesc& v) {
  return v.str ? std::string(v.str) : std::string("?");
}

std::string label(int n) {
  return "L" + std::to_string(n);
}

char* keep(std::string text) {
  if (texts.size() > 10000) texts.clear();
  texts.push_back(std::move(text));
  return texts.back().data();
}

// The operator's text as the TarnBasic lexer hands it out.
std::string unary_text(int type) {
  switch (type) {
    case 7: return "Not ";
    case 12: return "+";
    case 13: return "-";
    default: return "?";
  }
}

}  // namespace

// Operators keep the descriptor's kind of the left operand, so that constants stay
// constants; the text shows the grouping.
valdesc codegen::binop_basic(valdesc* left, valdesc* right, antlr::RefToken op) {
  const std::string text = "(" + val(*left) + " " + tok(op) + " " + val(*right) + ")";
  record("binop_basic" + text);
  valdesc result = *left;
  result.str = keep(text);
  return result;
}

valdesc codegen::unop_basic(stbin& ops, valdesc* operand) {
  // The operators apply from the one nearest the operand outwards.
  std::string text = val(*operand);
  for (int i = ops.count - 1; i >= 0; --i)
    text = "(" + unary_text(ops.entries[i].type) + text + ")";
  if (ops.count > 0) record("unop_basic" + text);
  ops.clear();
  valdesc result = *operand;
  result.str = keep(text);
  return result;
}

bool codegen::is_function(antlr::RefToken name) {
  const bool yes = name && tbas_recording::functions.count(name->getText()) > 0;
  record("is_function(" + tok(name) + ")");
  return yes;
}

void codegen::set_return_type() {
  record("set_return_type()");
}

int codegen::alloc_hidden_local(uint16_t type, int count, antlr::RefToken) {
  record("alloc_hidden_local(" + std::to_string(type) + ", " + std::to_string(count) + ") -> 8");
  return 8;
}

void codegen::gen_op(uint8_t op) {
  record("gen_op(" + std::to_string(op) + ")");
}
void codegen::gen_store_local16(int offset) {
  record("gen_store_local16(" + std::to_string(offset) + ")");
}
void codegen::gen_load_word(int value) {
  record("gen_load_word(" + std::to_string(value) + ")");
}
void codegen::gen_for_check(int exit_label, int frame_offset) {
  record("gen_for_check(" + label(exit_label) + ", " + std::to_string(frame_offset) + ")");
}
void codegen::gen_for_jump(int loop_label, int frame_offset) {
  record("gen_for_jump(" + label(loop_label) + ", " + std::to_string(frame_offset) + ")");
}
void codegen::gen_goto_once(int* l) {
  if (*l == 0) *l = next_label++;
  record("gen_goto_once() -> " + label(*l));
}
void codegen::gen_case_exit() {
  record("gen_case_exit()");
}
void codegen::gen_case_rel(valdesc* low, valdesc* high, int relation, sbin&) {
  record("gen_case_rel(" + std::to_string(relation) + ", " + val(*low) +
         (relation == 16 ? ", " + val(*high) : std::string()) + ")");
}

// The real helper converts a For value for the counter; here it is one recorded step.
void tbas_load_for_value(codegen&, valdesc* value) {
  record("load_for_value(" + val(*value) + ")");
}

// The real helper drops what an earlier component of a member chain left on the stack.
void tbas_discard_component(codegen&, int) {
  record("discard_component()");
}

// The real helper keeps the counter's address on the stack around the loop's start.
void tbas_begin_for_loop(codegen& cg, int* break_label, int* continue_label,
                         antlr::RefToken token) {
  cg.begin_loop(break_label, continue_label, token);
}
