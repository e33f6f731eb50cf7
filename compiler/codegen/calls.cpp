// Calls and arguments. In pass 2 each call is parsed twice: a dry run (emission off) that
// gathers the string-constant arguments into a pool, and the real run that places the
// pool on the data stack, checks and pushes each argument, emits Call, GenFunc or
// AsmCall and removes the argument bytes afterwards.

#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue.hpp"
#include "codegen.hpp"
#include "decl_support.hpp"
#include "output_channels.hpp"

using namespace decl;

namespace {
constexpr int OPC_OTHER_HARDWARE = 60000;

void release_pool(valdesc* call) {
  std::free(call->strpool);
  call->strpool = nullptr;
  call->strpool_len = 0;
  call->strpool_pos = 0;
}

// Appends text and its zero byte to the call's pool; false when the pool would leave the
// 16-bit range of the data stack (then nothing is added).
bool append_to_pool(valdesc* call, const std::string& text) {
  const std::int64_t grown =
      static_cast<std::int64_t>(call->strpool_len) + static_cast<std::int64_t>(text.size()) + 1;
  if (call->strpool_len < 0 || grown > MAX_AREA_BYTES) {
    call->strpool_len = -1;  // marks an oversized pool for the real run
    return false;
  }
  void* p = std::realloc(call->strpool, static_cast<size_t>(grown));
  if (!p) return false;
  call->strpool = static_cast<char*>(p);
  std::memcpy(call->strpool + call->strpool_len, text.c_str(), text.size() + 1);
  call->strpool_len = static_cast<int>(grown);
  return true;
}

bool is_address_parameter(const symentry* p) {
  return (p->flags & MOD_PTR) || p->type == TYP_VARPTR;
}

const char* entry_name(const symentry* e) {
  return e && e->name ? e->name : "";
}
}  // namespace

void codegen::begin_call(antlr::RefToken name, valdesc* call, int* position) {
  call->sym = nullptr;
  call->type = TYP_UNDEF;
  if (!emit) {
    call->strpool = nullptr;
    call->strpool_len = 0;
    call->strpool_pos = 0;
    return;
  }
  const std::string nm = token_text(name);
  if (name) set_line(name->getLine());
  // The depth counts every real run, found or not, so that end_call lowers it again.
  ++nested_calls;
  if (nested_calls > 0 && nested_calls < MAX_CALL_DEPTH) expected_param[nested_calls] = nullptr;
  symentry* fn = fsym ? fsym->find(nm.c_str()) : nullptr;
  if (!fn) {
    report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_223", nm.c_str());
    return;
  }
  call->type = fn->type;
  call->flags = fn->flags;
  call->sym = fn;
  call->line = token_line(name);
  call->column = static_cast<uint16_t>(token_column(name));
  call->nindex = 0;
  call->argbytes = 0;
  call->varbytes = 0;
  call->strpool_pos = 0;
  if (position) *position = out->length();

  if (!chip_facts().string_pool() || call->strpool_len == 0) return;
  if (call->strpool_len < 0) {
    report_key_val(*this, REPORT_SEMANTIC, *call, "IDS_913", nm.c_str());
    call->strpool_len = 0;
    return;
  }
  const int pool = call->strpool_len;
  const int label = new_data_block();
  put_block_length(pool, data);
  data.put_bytes(call->strpool, pool);
  gen_op16(DecSP, pool);
  gsp_func_offset += pool;
  call->argbytes += pool;
  gen_op16(LoadAdrStRel, 0);
  gen_op32(StorageCopy, static_cast<uint32_t>(label));
}

void codegen::next_argument(valdesc* call) {
  if (!emit) return;
  const int depth = nested_calls;
  if (depth < 1 || depth >= MAX_CALL_DEPTH) return;
  arg_access_nesting[depth] = access_nesting;
  arg_code_start[depth] = out->length();
  if (!call->sym || call->type == TYP_UNDEF) return;
  symtable* params = call->sym->attach_table(SLOT_PARAMS);
  if (!params) return;
  expected_param[depth] = params->nth(call->nindex);
}

void codegen::pass_argument(valdesc* argument, valdesc* call) {
  if (!emit) {
    if (chip_facts().string_pool() && argument->type == VAL_STR)
      append_to_pool(call, string_content(*argument));
    return;
  }
  symentry* fn = call->sym;
  if (!fn) return;
  if (argument->type == TYP_UNDEF) {
    ++call->nindex;
    return;
  }
  symtable* params = fn->attach_table(SLOT_PARAMS);
  symentry* p = params ? params->nth(call->nindex) : nullptr;
  const char* fname = entry_name(fn);
  const int number = call->nindex + 1;

  if (argument->type == TYP_VOID) {
    report_key_val(*this, REPORT_SEMANTIC, *argument, "IDS_226");
    return;
  }
  // A whole flash array stays in flash: naming it put nothing on the stack, and its address
  // is no address in RAM. It still counts as the argument it stands for.
  if ((argument->flags & MOD_FLASH) && (argument->flags & MOD_ARRAY) && argument->nindex == 0 &&
      argument->sym) {
    report_key_val(*this, REPORT_SEMANTIC, *argument, "IDS_458", entry_name(argument->sym));
    ++call->nindex;
    return;
  }
  if (argument->type == VAL_STR) {
    const std::string text = string_content(*argument);
    const int bytes = static_cast<int>(text.size()) + 1;
    if (chip_facts().string_pool()) {
      gen_op16(LoadAdrStRel, call->argbytes + call->strpool_pos - call->strpool_len);
      call->strpool_pos += bytes;
    } else {
      const int label = new_data_block();
      put_block_length(bytes, data);
      data.put_bytes(text.c_str(), bytes);
      gen_op32(LoadStorePtr, static_cast<uint32_t>(label));
    }
    argument->flags |= MOD_PTR;
    argument->type = TYP_CHAR;
  }

  if (call->varbytes != 0 || (p && p->type == TYP_ELLIPSIS)) {
    // In the place of "...": pushed in its own type, at least 2 bytes, no checks.
    int size = type_size(argument->type, argument->flags);
    if (chip_facts().param_slot() != 0) size = chip_facts().param_slot();
    if (size < 2) size = 2;
    if (int op = write_sp_opcode(size); op >= 0) gen_op(static_cast<uint8_t>(op));
    call->argbytes += size;
    call->varbytes += size;
    gsp_func_offset += size;
    ++call->nindex;
    return;
  }
  if (!p) {
    const int n = params ? params->count() : 0;
    if (n == 0)
      report_key_val(*this, REPORT_SEMANTIC, *argument, "IDS_232", fname);
    else if (n == 1)
      report_key_val(*this, REPORT_SEMANTIC, *argument, "IDS_234", fname);
    else
      report_key_val(*this, REPORT_SEMANTIC, *argument, "IDS_233", fname, n);
    ++call->nindex;
    return;
  }

  int size;
  if (!is_address_parameter(p)) {
    if (argument->flags & MOD_PTR) {
      report_key_val(*this, REPORT_SEMANTIC, *argument, "IDS_227", number, fname,
                     type_name(p->type));
      return;
    }
    size = type_size(p->type, p->flags);
  } else {
    if (!(argument->flags & MOD_PTR)) {
      report_key_val(*this, REPORT_SEMANTIC, *argument, "IDS_229", number, fname);
      return;
    }
    if ((options & OPT_WARN_PTR_ARG) && p->type != TYP_VARPTR &&
        type_size(argument->type, argument->flags) != type_size(p->type, p->flags)) {
      const std::string arg_type = type_name(argument->type);
      report_key_val(*this, REPORT_WARNING, *argument, "IDS_228", number, fname, arg_type.c_str(),
                     type_name(p->type));
    }
    size = 2;
  }
  if (!(value_class(*argument) & CLS_CONST) && !(argument->flags & MOD_PTR))
    convert_argument(fname, number, *argument, p->type);
  if (chip_facts().param_slot() != 0) size = chip_facts().param_slot();
  if (int op = write_sp_opcode(size); op >= 0) gen_op(static_cast<uint8_t>(op));
  call->argbytes += size;
  gsp_func_offset += size;
  ++call->nindex;
}

void codegen::convert_argument(const char* function_name, int number, valdesc argument,
                               int param_type) {
  const int converted = gen_convert(argument.type, param_type, 0);
  if (converted != 0 && (options & OPT_WARN_ARG_CONV)) {
    const std::string from = type_name(argument.type);
    report_key_val(*this, REPORT_WARNING, argument, "IDS_225", function_name, number, from.c_str(),
                   type_name(param_type));
  }
}

void codegen::end_call(valdesc* call, int) {
  if (!emit) return;
  if (nested_calls > 0)
    --nested_calls;
  else
    log_print_level(4, "level_down var already zero???");
  symentry* fn = call->sym;
  if (!fn) {
    refill_after_call(false);
    release_pool(call);
    return;
  }
  symtable* params = fn->attach_table(SLOT_PARAMS);
  const int entries = params ? params->count() : 0;
  if (call->nindex < entries) {
    report_key_val(*this, REPORT_SEMANTIC, *call, "IDS_224", entry_name(fn));
    // No call and no pop; the bytes already pushed no longer count for later offsets.
    gsp_func_offset -= call->argbytes;
    call->sym = nullptr;
    refill_after_call(false);
    release_pool(call);
    return;
  }
  if (call->varbytes != 0) {
    // The hidden last argument: the bytes pushed in the place of "...".
    const int size = chip_facts().param_slot() != 0 ? chip_facts().param_slot() : 2;
    gen_load_word(call->varbytes);
    gen_op(size == 4 ? WriteSP4 : WriteSP2);
    call->argbytes += size;
    gsp_func_offset += size;
  }
  if (fn->flags & MOD_GENFUNC) {
    const int number = slot_int(fn, SLOT_CODE);
    if (number == OPC_OTHER_HARDWARE) {
      report_key_val(*this, REPORT_SEMANTIC, *call, "IDS_386", entry_name(fn));
      call->sym = nullptr;
    } else {
      gen_op8(GenFunc, number & 0xFF);
    }
  } else if (fn->flags & MOD_ASM) {
    gen_op32(AsmCall, static_cast<uint32_t>(function_index(fn)));
  } else {
    // A prototype never gets a body (a later definition is refused as a second one): its
    // label is never placed. The call is kept and reported before the link step.
    if (fn->flags & MOD_FORW) {
      valdesc at;
      at.line = call->line;
      at.column = call->column;
      at.sym = fn;
      bodiless_calls_.push_back(at);
    }
    gen_op32(Call, static_cast<uint32_t>(slot(fn, SLOT_CODE)));
  }
  if (call->type != TYP_VOID) ++stack_depth;  // the returned value
  gen_pop_bytes(call->argbytes);
  gsp_func_offset -= call->argbytes;
  refill_after_call(true);
  call->sym = nullptr;
  release_pool(call);
}

// Each call of a function without body, at the call; true when there was one.
bool codegen::report_bodiless_calls() {
  for (const valdesc& call : bodiless_calls_)
    report_key_val(*this, REPORT_SEMANTIC, call, "IDS_961", entry_name(call.sym));
  const bool any = !bodiless_calls_.empty();
  bodiless_calls_.clear();
  return any;
}

void codegen::refill_after_call(bool emit_refills) {
  // The entries of the call just ended are those above the depth now current.
  while (!refill_after_call_.empty() && refill_after_call_.back().first > nested_calls) {
    if (emit_refills) refill_param_slot(refill_after_call_.back().second);
    refill_after_call_.pop_back();
  }
}
