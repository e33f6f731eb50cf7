// The statement frame and control flow: the balance of the VM stack between statements,
// the break and continue stacks, labels, jumps and branches, the deferred step code of the
// TarnC for statement, the TarnBasic For instructions and return.
//
// Calling order of the loops (the front ends follow it):
//   while:  begin_loop(brk, cont); place_label(cont); condition; load_const;
//           gen_branch(cond, 0, brk); body; gen_goto(cont); place_label(brk); end_loop
//   do:     begin_loop(brk, cont); place_new_label(top); body; place_label(cont);
//           condition; load_const; gen_branch(cond, 1, top); place_label(brk); end_loop
//           (continue in the body goes to the condition, as in C)
//   for:    first part; begin_loop(brk, cont) -- which drops what the first part left, so
//           that it is not dropped again on every pass through the step code --;
//           place_new_label(top); condition; load_const; gen_branch(cond, 0, brk);
//           redirect_code(step); place_label(cont); step; drop_stack; redirect_code(null);
//           body; append_code(step); gen_goto(top); place_label(brk); end_loop

#include "codegen.hpp"

#include <span>

#include "catalogue.hpp"
#include "decl_support.hpp"
#include "link_messages.hpp"
#include "output_channels.hpp"

namespace {
constexpr int LOC_RET_ENTRIES = 6400;
constexpr int LOC_DROP_TOO_BIG = 6401;
constexpr int LOC_DROP_NEGATIVE = 6402;

// Bytes of the local frame of a function.
int frame_size_of(const symentry* function) {
  return static_cast<int>(function->attach_value(SLOT_FRAME));
}
}  // namespace

// A consistency check of the code generator: reported as an internal error while the run is
// clean, only logged once errors have been counted (they are likely its cause).
static void consistency_error(codegen& cg, const char* key, int location) {
  if (cg.errors) {
    log_print_level(4, "%s", ids_text(key));
    return;
  }
  cg.internal_error(ids_copy(key).c_str(), "codegen", location);
}

void codegen::begin_statement() {
  if (emit) ret_seen = 0;
}

void codegen::end_statement() {
  drop_stack();
}

void codegen::set_stack_depth(int n) {
  stack_depth = n;
}

void codegen::drop_stack() {
  if (!emit || stack_depth == 0) return;
  if (ret_seen) {
    // The value of a return has left the function with Ret; it is only uncounted here.
    if (stack_depth != 1) consistency_error(*this, "IDS_279", LOC_RET_ENTRIES);
    stack_depth -= 1;
    return;
  }
  // A char stepped as a statement of its own (c++;): its value is dropped, so the sign
  // extension just emitted for it is taken back.
  if (stack_depth == 1 && stepped_char_cut_.buffer == out &&
      stepped_char_cut_.end == out->length() && stepped_char_cut_.start < stepped_char_cut_.end) {
    out->cut_to(stepped_char_cut_.start);
    last_op_ = stepped_char_cut_.step_op;
  }
  stepped_char_cut_ = {};
  log_print("dropping %d parameters in statement", stack_depth);
  if (stack_depth > 255) consistency_error(*this, "IDS_282", LOC_DROP_TOO_BIG);
  if (stack_depth < 0) consistency_error(*this, "IDS_284", LOC_DROP_NEGATIVE);
  gen_op8(Drop, stack_depth & 0xFF);
  stack_depth = 0;
}

// Pushes label on one of the label stacks; a full stack is an internal error counted twice.
static void push_target(codegen& cg, sbin& stack, int label, const char* overflow,
                        antlr::RefToken tok) {
  if (stack.push(label) == 0) return;
  cg.report_tok(REPORT_INTERNAL, overflow, tok);
  cg.errors++;
}

static void pop_target(codegen& cg, sbin& stack, const char* key, antlr::RefToken tok) {
  int label = 0;
  if (stack.pop(&label) == 0) return;
  cg.report_tok(REPORT_INTERNAL, ids_copy(key).c_str(), tok);
  cg.errors++;
}

void codegen::begin_loop(int* break_label, int* continue_label, antlr::RefToken tok) {
  if (!emit) return;
  // What a TarnC for statement's first part left is dropped here, before the loop starts;
  // a statement's own leftovers are otherwise dropped only at its end, which for a for
  // statement would put the Drop into the step code that runs on every pass.
  drop_stack();
  *break_label = new_label();
  push_target(*this, lbreak, *break_label, "Small Binary (lbreak) Overflow", tok);
  *continue_label = new_label();
  push_target(*this, lcont, *continue_label, "Small Binary (lcont) Overflow", tok);
}

void codegen::end_loop(antlr::RefToken tok) {
  if (!emit) return;
  pop_target(*this, lcont, "IDS_301", tok);
  pop_target(*this, lbreak, "IDS_300", tok);
}

void codegen::begin_breakable(int* break_label, antlr::RefToken tok) {
  if (!emit) return;
  *break_label = new_label();
  push_target(*this, lbreak, *break_label, "Small Binary (lbreak) Overflow", tok);
}

void codegen::end_breakable(antlr::RefToken tok) {
  if (!emit) return;
  pop_target(*this, lbreak, "IDS_300", tok);
}

void codegen::gen_break(antlr::RefToken tok) {
  if (!emit) return;
  if (tok) set_line_from_token(tok);
  if (lbreak.count == 0) {
    report_tok(REPORT_SEMANTIC,
               ids_copy(language == LANG_TARNBASIC ? "IDS_212" : "IDS_211").c_str(), tok);
    return;
  }
  gen_op32(Goto, static_cast<uint32_t>(lbreak.top()));
}

void codegen::gen_case_exit() {
  if (!emit || lbreak.count == 0) return;
  gen_op32(Goto, static_cast<uint32_t>(lbreak.top()));
}

void codegen::gen_continue(antlr::RefToken tok) {
  if (!emit) return;
  if (lcont.count == 0) {
    if (language != LANG_TARNBASIC) report_tok(REPORT_SEMANTIC, ids_copy("IDS_213").c_str(), tok);
    return;
  }
  gen_op32(Goto, static_cast<uint32_t>(lcont.top()));
}

void codegen::place_label(int label) {
  if (!emit || label == 0) return;
  if (label > 0xFFFF) log_print("sanity check label:%d", label);
  gen_op32(Label, static_cast<uint32_t>(label));
  // The body of a For loop whose counter is a narrow slot parameter: ForJump has stepped
  // the counter's own bits on the way here.
  if (!refill_at_label_.empty())
    if (auto it = refill_at_label_.find(label); it != refill_at_label_.end()) {
      refill_param_slot(it->second);
      refill_at_label_.erase(it);
    }
}

void codegen::place_new_label(int* label) {
  if (!emit) return;
  *label = new_label();
  place_label(*label);
}

void codegen::gen_goto(int label) {
  if (!emit) return;
  gen_op32(Goto, static_cast<uint32_t>(label));
}

void codegen::gen_goto_new(int* label) {
  if (!emit) return;
  *label = new_label();
  gen_goto(*label);
}

void codegen::gen_goto_once(int* label) {
  if (!emit) return;
  if (*label == 0) *label = new_label();
  gen_goto(*label);
}

void codegen::gen_branch(valdesc* cond, int sense, int label) {
  if (!emit) return;
  // A string constant and the result of a void function never reach the stack: a branch
  // would test what lies below (the for statement's condition even linked without a word).
  if (cond->type == VAL_STR || cond->type == TYP_VOID) {
    report_val(REPORT_SEMANTIC, ids_copy(cond->type == TYP_VOID ? "IDS_382" : "IDS_498").c_str(),
               *cond);
    return;
  }
  if (decl::refuse_flash_array_value(*this, *cond)) return;
  const bool wide = cond->type == TYP_LONG || cond->type == TYP_DWORD;
  const uint8_t op =
      sense ? (wide ? BranchTrue32 : BranchTrue) : (wide ? BranchFalse32 : BranchFalse);
  gen_op32(op, static_cast<uint32_t>(label));
}

void codegen::gen_loop_condition(valdesc* cond, int sense, int label) {
  if (cond->type == VAL_LONG || cond->type == VAL_DWORD) {
    if ((cond->val != 0) == (sense != 0)) gen_goto(label);
    return;
  }
  load_const(cond);
  gen_branch(cond, sense, label);
}

void codegen::gen_branch_new(valdesc* cond, int sense, int* label) {
  if (!emit) return;
  *label = new_label();
  gen_branch(cond, sense, *label);
}

void codegen::redirect_code(binobj* buffer) {
  if (buffer) {
    out = buffer;
    buffer->clear();
    line_records = 0;
  } else {
    out = &code;
    line_records = 1;
  }
}

void codegen::append_code(binobj& buffer) {
  if (buffer.length() > 0) code.put_bytes(buffer.data(), buffer.length());
}

// A For counter that is a narrow slot parameter (load_var names it) is stored and stepped
// in its own 16 bits; its whole slot is refilled after the start value, at the top of the
// body (which ForJump enters after its step; its label is the loop's continue label) and
// after the last step.
void codegen::gen_for_check(int exit_label, int frame_offset) {
  symentry* counter = emit ? pending_for_param_ : nullptr;
  pending_for_param_ = nullptr;
  if (counter) refill_param_slot(counter);
  gen_op32_16(ForCheck, static_cast<uint32_t>(exit_label), frame_offset);
  if (!counter) return;
  for_param_by_hidden_[frame_offset] = counter;
  if (lcont.count != 0) refill_at_label_[lcont.top()] = counter;
}

void codegen::gen_for_jump(int loop_label, int frame_offset) {
  if (emit && loop_label > 0xFFFF) log_print("sanity check label:%d", loop_label);
  gen_op32_16(ForJump, static_cast<uint32_t>(loop_label), frame_offset);
  if (!emit) return;
  if (auto it = for_param_by_hidden_.find(frame_offset); it != for_param_by_hidden_.end()) {
    refill_param_slot(it->second);
    for_param_by_hidden_.erase(it);
  }
}

void codegen::gen_pop_bytes(int count) {
  if (count == 0) return;
  if (count >= 256)
    gen_op16(IncSP_16Bit, count);
  else
    gen_op8(IncSP_8Bit, count);
}

void codegen::void_value(valdesc* value, antlr::RefToken tok) {
  *value = valdesc{};
  value->type = TYP_VOID;
  if (tok) {
    value->line = tok->getLine();
    value->column = static_cast<uint16_t>(tok->getColumn());
    set_line_from_token(tok);
  }
}

// The machine computes char and byte values in a wider word: a result of another type is cut
// to the 8 bits of char (sign-extended) or byte (zero-extended), as a store into a variable of
// that type cuts it. Returns whether code was emitted.
void codegen::sign_extend_stepped_char(int type, int size) {
  // The 8-bit step instructions leave the variable's new or old 8 bits as a byte load reads
  // them: a char's value is that with bit 7 extended (++c on -128 gives -127, not 129).
  if (type != TYP_CHAR || size != 1 || !emit) return;
  const int step_op = last_op_;
  const int start = out->length();
  cut_to_8_bits(TYP_INT, TYP_CHAR);
  stepped_char_cut_ = {out, start, out->length(), step_op};
}

bool codegen::cut_to_8_bits(int from, int to) {
  if (to != TYP_CHAR && to != TYP_BYTE) return false;
  // Arithmetic on char or byte values keeps their type but not their range: only a value just
  // read from a variable of the type, returned by a function of it, or a constant of the type
  // (LoadImm8: 0 to 127 as char, 0 to 255 as byte) is known to fit.
  if (from == to) {
    static constexpr int char_loads[] = {LoadTopAdr8_SExt,  LoadStRel8_SExt, LoadAdr8XT_SExt,
                                         LoadStRel8XT_SExt, LoadFlash8_SExt, Call,
                                         LoadImm8};
    static constexpr int byte_loads[] = {LoadTopAdr8, LoadStRel8, LoadAdr8XT, LoadStRel8XT,
                                         LoadFlash8,  Call,       LoadImm8};
    for (int op :
         to == TYP_CHAR ? std::span<const int>(char_loads) : std::span<const int>(byte_loads))
      if (last_op_ == op) return false;
    // A char just stepped has had its sign extended already.
    if (to == TYP_CHAR && stepped_char_cut_.buffer == out && stepped_char_cut_.end == out->length())
      return false;
  }
  gen_load_word(0xFF);
  gen_op(BitAnd16);
  if (to == TYP_CHAR) {
    // (v & 0xFF) ^ 0x80 - 0x80 extends bit 7 into the upper bits.
    gen_load_word(0x80);
    gen_op(BitXOr16);
    gen_load_word(0x80);
    gen_op(Sub16Sig);
  }
  return true;
}

void codegen::gen_return(valdesc* value) {
  if (!emit) return;
  const uint16_t fun_type = act_funworksym ? act_funworksym->type : TYP_VOID;
  const bool value_void = value->type == TYP_VOID;
  const bool fun_void = fun_type == TYP_VOID;
  if (value_void && !fun_void) {
    report_val(REPORT_SEMANTIC, ids_copy("IDS_310").c_str(), *value);
    return;
  }
  if (!value_void && fun_void) {
    report_val(REPORT_SEMANTIC, ids_copy("IDS_311").c_str(), *value);
    return;
  }
  if (!value_void) {
    if (value->type == VAL_STR) {
      report_val(REPORT_SEMANTIC, ids_copy("IDS_312").c_str(), *value);
      return;
    }
    if (value->flags & MOD_PTR) {
      report_val(REPORT_SEMANTIC, ids_copy("IDS_313").c_str(), *value);
      return;
    }
    if (decl::refuse_flash_array_value(*this, *value)) return;
    int converted = gen_convert(value->type, fun_type, 0);
    // A cut of a char or byte value to its own type is no conversion to warn about.
    if (cut_to_8_bits(value->type, fun_type) && value->type != fun_type) converted = 1;
    if (converted != 0 && (options & OPT_WARN_RET_CONV)) {
      // The catalogue text is used once per lookup, so the two names are taken first.
      const std::string from = type_name(value->type);
      const std::string to = type_name(fun_type);
      report_printf(REPORT_WARNING, *value, ids_copy("IDS_314").c_str(), from.c_str(), to.c_str());
    }
  }
  gen_pop_bytes(act_funworksym ? frame_size_of(act_funworksym) : 0);
  gen_op(Ret);
  ret_seen = 1;
}
