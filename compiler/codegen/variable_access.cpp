// Variable access: the lookup of a name, constant and run-time indices, the completion
// of an element's address, loads, increments and decrements, For-counter addresses,
// function pointers, flash data and sizeof. Code is produced in pass 2 only.

#include <string>

#include "catalogue.hpp"
#include "codegen.hpp"
#include "decl_support.hpp"
#include "output_channels.hpp"

using namespace decl;

namespace {
const char* entry_name(const symentry* e) {
  return e && e->name ? e->name : "";
}

// The variable named name as seen from inside the current function: a parameter (only
// while the body's scope is open), a local, the function's static local, a global.
symentry* lookup_variable(codegen& cg, const char* name) {
  symentry* fn = cg.act_funworksym;
  symtable* locals = fn->attach_table(SLOT_LOCALS);
  if (locals && locals->level > 0)
    if (symtable* params = fn->attach_table(SLOT_PARAMS))
      if (symentry* e = params->find(name)) return e;
  if (locals)
    if (symentry* e = locals->find(name)) return e;
  if (cg.gvsym) {
    const std::string sname = std::string(entry_name(fn)) + "$" + name;
    if (symentry* e = cg.gvsym->find(sname.c_str())) return e;
    if (symentry* e = cg.gvsym->find(name)) return e;
  }
  return nullptr;
}

// Load of a pointer held in a parameter: the whole slot where parameters fill slots.
int load_pointer_parameter_opcode(const codegen& cg) {
  return cg.chip_facts().param_slot() == 4 ? LoadStRel32 : LoadStRel16;
}
}  // namespace

bool codegen::is_narrow_slot_param(const symentry* entry) const {
  if (chip_facts().param_slot() == 0 || !entry || !(entry->flags & MOD_PARAM) ||
      (entry->flags & MOD_PTR))
    return false;
  const int type = entry->type;
  return type == TYP_CHAR || type == TYP_BYTE || type == TYP_INT || type == TYP_WORD;
}

int codegen::narrow_value_offset(const symentry* entry) {
  return slot_int(entry, SLOT_ADDRESS) + gsp_func_offset + chip_facts().param_slot() -
         type_size(entry->type, entry->flags);
}

void codegen::refill_param_slot(const symentry* entry) {
  gen_op16(static_cast<uint8_t>(load_opcode(entry->type, chip_facts(), FORM_REL)),
           narrow_value_offset(entry));
  gen_op16(StoreStRel32, slot_int(entry, SLOT_ADDRESS) + gsp_func_offset);
}

valdesc codegen::getvar(antlr::RefToken name) {
  valdesc result;
  result.type = TYP_UNDEF;
  if (!emit) return result;
  ++access_nesting;  // closed again by end_var_access
  if (!act_funworksym) return result;
  const std::string nm = token_text(name);
  if (name) set_line(name->getLine());
  result.line = token_line(name);
  result.column = static_cast<uint16_t>(token_column(name));

  if (symentry* fn = fsym ? fsym->find(nm.c_str()) : nullptr) {
    // A routine bound to an opc number or an assembler routine has no code label.
    if (fn->flags & (MOD_GENFUNC | MOD_ASM))
      report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_433");
    result.flags = MOD_FUNCREF;
    result.type = fn->type;
    result.sym = fn;
    if (nested_calls == 0) report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_373");
    return result;
  }
  symentry* e = lookup_variable(*this, nm.c_str());
  if (!e) {
    report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_259", nm.c_str());
    return result;
  }
  result.flags = e->flags;
  result.type = e->type;
  result.sym = e;
  return result;
}

void codegen::index_var(valdesc* var, valdesc* index) {
  if (!emit || !var->sym) return;
  symentry* e = var->sym;
  const int a = var->nindex;
  const int es = type_size(var->type, var->flags);
  const bool pointer = (var->flags & MOD_PTR) != 0;
  auto refuse = [&](const char* key, auto... args) {
    report_key_val(*this, REPORT_SEMANTIC, *var, key, args...);
    var->sym = nullptr;
  };

  if (!pointer) {
    if (e->ndims == 0) return refuse("IDS_261", entry_name(e));
    if (a >= e->ndims) return refuse("IDS_262", entry_name(e), static_cast<int>(e->ndims));
  } else if (a != 0) {
    return refuse("IDS_260", entry_name(e));
  }
  // A whole flash array as the index put nothing on the stack: the access compiles to nothing.
  if (refuse_flash_array_value(*this, *index)) {
    var->sym = nullptr;
    return;
  }
  const int cls = value_class(*index);
  // A constant index must be an integer constant: a float or string constant would be
  // used by its bits.
  const bool constant = (cls & CLS_CONST) != 0;
  if (!(cls & (CLS_CONST | CLS_INTEGER)) ||
      (constant && index->type != VAL_LONG && index->type != VAL_DWORD))
    return refuse("IDS_263", a + 1, entry_name(e));

  if (constant) {
    const std::int64_t d = index->val;
    if (!pointer) {
      if (d < 0 || d >= e->dims[a]) return refuse("IDS_264", a + 1, entry_name(e));
      const std::int64_t step =
          static_cast<std::int64_t>(es) * static_cast<std::int64_t>(stride64(e, a));
      var->offset = static_cast<int>(var->offset + step * d);
    } else {
      var->offset = static_cast<int>(static_cast<std::int64_t>(var->offset) +
                                     static_cast<std::int64_t>(es) * d);
    }
  } else {
    if (e->ndims != 0 && (options & OPT_INDEXCHECK)) gen_op16(IndexCheck, e->dims[a]);
    const std::uint64_t scale =
        pointer ? static_cast<std::uint64_t>(es)
                : capped_product(static_cast<std::uint64_t>(es), stride64(e, a));
    if (scale != 1) {
      gen_load_word(static_cast<int>(scale & 0xFFFF));
      gen_op(Mul16Unsig);
    }
    if (var->nterms != 0) gen_op(Add16Sig);
    ++var->nterms;
  }
  ++var->nindex;
}

void codegen::end_var_access(valdesc* var) {
  if (!emit) return;
  if (access_nesting > 0) --access_nesting;
  if (!var->sym) return;
  symentry* e = var->sym;
  const uint32_t flags = var->flags;
  if (flags & MOD_FUNCREF) return;
  const int frame = frame_size();
  const int address = slot_int(e, SLOT_ADDRESS);
  const int o = var->offset;

  if ((flags & MOD_PTR) && (flags & MOD_PARAM)) {
    gen_op16(load_pointer_parameter_opcode(*this),
             address + gsp_func_offset);  // the pointer's value
    if (var->nindex != 0) {
      if (var->nterms != 0) gen_op(Add16Sig);
      if (o != 0) {
        gen_load_word(o);
        gen_op(Add16Sig);
      }
    }
    return;
  }
  if ((flags & MOD_ARRAY) && var->nindex > 0 && var->nindex < e->ndims) {
    report_key_val(*this, REPORT_SEMANTIC, *var, "IDS_265", entry_name(e),
                   static_cast<int>(e->ndims));
    return;
  }
  if (var->nterms == 0) return;  // the load or store takes the address from its operand
  if (flags & MOD_GLOBALVAR) {
    if (flags & MOD_FLASH) {
      if (o != 0) {
        gen_load_word(o);
        gen_op(Add16Sig);
      }
    } else {
      gen_op16(LoadAdrTopRel, address - o);
      gen_op(Add16Sig);
    }
    return;
  }
  if (flags & (MOD_LOCALVAR | MOD_PARAM)) {
    int d;
    if (flags & MOD_FLASH)
      d = o;
    else
      d = ((flags & MOD_LOCALVAR) ? frame - address : address) + o + gsp_func_offset;
    if (d != 0) {
      gen_load_word(d);
      gen_op(Add16Sig);
    }
  }
}

void codegen::load_var(valdesc* var, int mode) {
  if (!emit) {
    var->sym = nullptr;
    var->type = TYP_UNDEF;
    return;
  }
  if (!var->sym) return;
  symentry* e = var->sym;
  const int es = type_size(var->type, var->flags);
  const bool counter = (mode & LOAD_ADDRESS) != 0;
  const bool prefix = (mode & (LOAD_PRE_INC | LOAD_PRE_DEC)) != 0;
  const bool step = (mode & (LOAD_PRE_INC | LOAD_PRE_DEC | LOAD_POST_INC | LOAD_POST_DEC)) != 0;
  const int step_value = (mode & (LOAD_PRE_DEC | LOAD_POST_DEC)) ? 0xFF : 1;

  if (counter) pending_for_param_ = nullptr;
  if (counter && var->type != TYP_INT) {
    report_key_val(*this, REPORT_SEMANTIC, *var, "IDS_271", entry_name(e));
    return;
  }
  if (step && !is_integer_type(var->type)) {
    report_key_val(*this, REPORT_SEMANTIC, *var, "IDS_389", entry_name(e));
    return;
  }
  // A flash variable is read-only, also as a For counter.
  if ((step || counter) && (var->flags & MOD_FLASH)) {
    report_key_val(*this, REPORT_SEMANTIC, *var, "IDS_460", entry_name(e));
    return;
  }
  if (var->flags & MOD_FUNCREF) {
    const bool has_label = !(e->flags & (MOD_GENFUNC | MOD_ASM));
    gen_op32(LoadFuncPtr, has_label ? static_cast<uint32_t>(slot(e, SLOT_CODE)) : 0u);
    var->type = TYP_FUNCPTR;
    return;
  }

  uint32_t flags = var->flags;
  // A variable that is a whole argument for a ptr parameter passes its address. An index
  // inside the argument, or a variable that only starts a longer expression, is a value.
  const int depth = nested_calls;
  if (mode == LOAD_PLAIN && depth >= 1 && depth < MAX_CALL_DEPTH && expected_param[depth] &&
      expected_param[depth]->type == TYP_VARPTR && var->nindex == 0 &&
      access_nesting == arg_access_nesting[depth] && out->length() == arg_code_start[depth])
    flags |= MOD_PTR;

  const int frame = frame_size();
  const int address = slot_int(e, SLOT_ADDRESS);
  const int g = gsp_func_offset;
  const bool global = (flags & MOD_GLOBALVAR) != 0;
  const bool local = (flags & MOD_LOCALVAR) != 0;
  const bool param = (flags & MOD_PARAM) != 0;
  const bool flash = (flags & MOD_FLASH) != 0;

  // The whole variable: its address.
  if ((flags & (MOD_ARRAY | MOD_PTR)) && var->nindex == 0) {
    if (flash) return;  // left for assign, which copies a whole flash array
    var->flags |= MOD_PTR;
    if (global) {
      gen_op16(LoadAdrTopRel, address);
    } else if (local) {
      gen_op16(LoadAdrStRel, frame - address + g);
    } else if (param && !(e->flags & MOD_PTR)) {
      if (e->type == TYP_VARPTR) {
        // A ptr parameter handed on: the address it holds.
        gen_op16(load_pointer_parameter_opcode(*this), address + g);
      } else {
        // Any other parameter: the address of its value (in a 4-byte slot the value is the
        // low, that is the last, part). What the callee writes there reaches
        // the whole slot after the call.
        if (is_narrow_slot_param(e)) {
          gen_op16(LoadAdrStRel, narrow_value_offset(e));
          refill_after_call_.emplace_back(nested_calls, e);
        } else {
          gen_op16(LoadAdrStRel, address + g);
        }
      }
    }
    // A pointer parameter's value is already on the stack (end_var_access).
    return;
  }

  const bool pointer = (flags & MOD_PTR) != 0;
  const bool frame_relative = (local || param) && !pointer;
  const bool narrow_param = !pointer && is_narrow_slot_param(e);

  if (((flags & MOD_ARRAY) && var->nterms != 0) || pointer) {
    // Indirect: an absolute address or a frame offset is on the stack.
    if (counter) {
      if (frame_relative) gen_op(AddAdrStRel);
    } else if (step) {
      if (frame_relative) gen_op(AddAdrStRel);
      if (int op = step_opcode(es, prefix); op >= 0) gen_op8(static_cast<uint8_t>(op), step_value);
      sign_extend_stepped_char(var->type, es);
    } else if (flash) {
      place_flash_data(e);
      if (int op = load_opcode(var->type, chip_facts(), FORM_FLASH); op >= 0)
        gen_op32(static_cast<uint8_t>(op), static_cast<uint32_t>(slot(e, SLOT_ADDRESS)));
    } else if (!frame_relative) {
      if (int op = load_opcode(var->type, chip_facts(), FORM_ADR_XT); op >= 0)
        gen_op(static_cast<uint8_t>(op));
    } else {
      const int op = (param && chip_facts().param_slot() == 4)
                         ? LoadStRel32XT
                         : load_opcode(var->type, chip_facts(), FORM_REL_XT);
      if (op >= 0) gen_op(static_cast<uint8_t>(op));
    }
  } else {
    const int elem_offset = (flags & MOD_ARRAY) ? var->offset : 0;
    const int base = local ? frame - address : address;
    if (counter) {
      if (global) {
        gen_op16(LoadAdrTopRel, address - elem_offset);
      } else if (narrow_param) {
        // The loop steps the counter's own 16 bits; gen_for_check and gen_for_jump
        // refill the slot around it.
        gen_load_word(narrow_value_offset(e));
        gen_op(AddAdrStRel);
        pending_for_param_ = e;
      } else {
        gen_load_word(base + elem_offset + g);
        gen_op(AddAdrStRel);
      }
    } else if (step) {
      if (global)
        gen_op16(LoadAdrTopRel, address - elem_offset);
      else
        gen_op16(LoadAdrStRel, narrow_param ? narrow_value_offset(e) : base + elem_offset + g);
      // A narrow parameter wraps in its own width, as on the other chips.
      if (int op = step_opcode(es, prefix); op >= 0) gen_op8(static_cast<uint8_t>(op), step_value);
      if (narrow_param) refill_param_slot(e);
      sign_extend_stepped_char(var->type, es);
    } else if (flash) {
      place_flash_data(e);
      gen_load_word(elem_offset);
      if (int op = load_opcode(var->type, chip_facts(), FORM_FLASH); op >= 0)
        gen_op32(static_cast<uint8_t>(op), static_cast<uint32_t>(slot(e, SLOT_ADDRESS)));
    } else if (global) {
      if (int op = load_opcode(var->type, chip_facts(), FORM_TOP); op >= 0)
        gen_op16(static_cast<uint8_t>(op), address - elem_offset);
    } else {
      const int op = (param && chip_facts().param_slot() == 4)
                         ? LoadStRel32
                         : load_opcode(var->type, chip_facts(), FORM_REL);
      if (op >= 0) gen_op16(static_cast<uint8_t>(op), base + elem_offset + g);
    }
  }
  var->flags &= ~MOD_PTR;
}

valdesc codegen::size_of(antlr::RefToken name) {
  valdesc result;
  result.type = VAL_LONG;
  result.line = token_line(name);
  result.column = static_cast<uint16_t>(token_column(name));
  const std::string nm = token_text(name);
  if (name) set_line(name->getLine());
  // Outside functions (a global's dimension, say) the globals and functions are asked:
  // a constant sizeof means the same wherever a constant expression may stand.
  symentry* e = act_funworksym ? lookup_variable(*this, nm.c_str())
                               : (gvsym ? gvsym->find(nm.c_str()) : nullptr);
  if (!e && fsym) e = fsym->find(nm.c_str());
  if (!e) {
    report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_259", nm.c_str());
    result.type = TYP_UNDEF;
    return result;
  }
  result.val = type_size(e->type, e->flags);
  return result;
}

int codegen::index_stride(symentry* entry, int a) {
  const std::uint64_t n = stride64(entry, a);
  return n > static_cast<std::uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(n);
}

void codegen::place_flash_data(symentry* entry) {
  if (!emit || !entry || slot(entry, SLOT_ADDRESS) != 0) return;
  const int length = slot_int(entry, SLOT_INIT_LENGTH);
  const int label = new_data_block();
  put_block_length(length, data);
  if (const void* block = entry->attach_block(SLOT_INIT_DATA)) data.put_bytes(block, length);
  entry->set_attach_value(SLOT_ADDRESS, label);
}
