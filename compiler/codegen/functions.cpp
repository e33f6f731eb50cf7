// Functions, parameters and prototypes: the function table entries (pass 1), the entry
// and exit code of a function body (pass 2), the frame layout of parameters, the opc and
// asm bindings, and the per-function attachment tables.

#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue.hpp"
#include "codegen.hpp"
#include "decl_support.hpp"
#include "output_channels.hpp"

using namespace decl;

namespace {
// Location numbers of the internal checks made in this file.
constexpr int LOC_ACTTBL_NO_FUNCTION = 1200;
constexpr int LOC_ACTTBL_INDEX = 1201;
constexpr int LOC_ADDTBL_INDEX = 1202;
constexpr int LOC_ADDTBL_ALLOC = 1203;

// The one opc number above 255 that is accepted: a routine the selected hardware lacks.
constexpr std::uint32_t OPC_OTHER_HARDWARE = 60000;

// A defined function with "..." does not know where its named parameters lie: the caller
// pushes them first, then the further arguments, then the count of their bytes. Such a
// function copies its named parameters to the bottom of its frame on entry (the count tells
// how far up they are) and reads them there. A bound routine keeps the caller's picture.
bool copies_named_params(const symentry* fn) {
  if (!fn || (fn->flags & (MOD_GENFUNC | MOD_ASM))) return false;
  symtable* params = fn->attach_table(SLOT_PARAMS);
  if (!params || !params->find("...")) return false;
  for (symentry* p = params->next(nullptr); p; p = params->next(p))
    if (p->type != TYP_ELLIPSIS) return true;
  return false;
}
}  // namespace

// ---- Bindings ------------------------------------------------------------------------

void codegen::set_opc(valdesc value) {
  if (value.type != VAL_LONG && value.type != VAL_DWORD) {
    report_key_val(*this, REPORT_SEMANTIC, value, "IDS_295");
    return;
  }
  // GenFunc carries the routine number in one byte: a number that does not fit would
  // call another routine, so it is refused (a refused binding binds nothing).
  const std::uint32_t number = value.uval();
  if (number > 255 && number != OPC_OTHER_HARDWARE) {
    report_key_val(*this, REPORT_SEMANTIC, value, "IDS_296");
    return;
  }
  cur_mods |= MOD_GENFUNC;
  opc_number = static_cast<int>(number);
}

void codegen::set_asm(valdesc value) {
  if (value.type != VAL_STR) {
    report_key_val(*this, REPORT_SEMANTIC, value, "IDS_487");
    return;
  }
  // The name is owned here until begin_function hands it to the function's entry; a
  // name that no entry took (pass 2, or a refused definition) is freed by the next
  // binding or by the destructor.
  const char* text = value.str ? value.str : "";
  const size_t len = std::strlen(text);
  char* copy =
      len + 1 <= static_cast<size_t>(INT32_MAX) ? alloc(static_cast<int>(len + 1), 64) : nullptr;
  if (!copy) return;
  std::memcpy(copy, text, len + 1);
  std::free(asm_name);
  asm_name = copy;
  cur_mods |= MOD_ASM;
}

// ---- Start and end of a function ----------------------------------------------------

void codegen::begin_function(antlr::RefToken name) {
  const std::string nm = token_text(name);
  if (name) set_line(name->getLine());
  local_size = 0;
  param_size = 0;
  act_funworksym = nullptr;
  access_nesting = 0;

  if (!emit) {
    if (gvsym && gvsym->find(nm.c_str())) {
      report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_215", nm.c_str());
      return;
    }
    if (fsym && fsym->find(nm.c_str())) {
      report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_216", nm.c_str());
      return;
    }
    normalize_type();
    symentry* fn = fsym ? fsym->add(nm.c_str(), cur_type, cur_mods) : nullptr;
    if (!fn) {
      con_print_level(4, ids_text("IDS_217"), nm.c_str());
    } else {
      fn->flags = cur_mods;
      if (cur_mods & MOD_GENFUNC) {
        fn->set_attach_value(SLOT_CODE, opc_number);
      } else if (cur_mods & MOD_ASM) {
        fn->set_attach_block(SLOT_CODE, asm_name);  // the entry now owns the name
        asm_name = nullptr;
      } else {
        fn->set_attach_value(SLOT_CODE, new_label());
      }
      fn->anon_count = 0;
    }
    act_funworksym = fn;
    add_symtable(SLOT_LOCALS);
    gsp_func_offset = 0;
    return;
  }

  symentry* fn = fsym ? fsym->find(nm.c_str()) : nullptr;
  if (!fn) {
    // Only possible when pass 1 could not enter it; the body is then compiled as code
    // outside any function.
    con_print_level(4, ids_text("IDS_214"), nm.c_str());
    return;
  }
  function_code_start_ = out ? out->length() : 0;
  if (!(fn->flags & (MOD_GENFUNC | MOD_FORW | MOD_ASM))) {
    gen_op32(Label, static_cast<uint32_t>(slot(fn, SLOT_CODE)));
    const int frame = slot_u16(fn, SLOT_FRAME);
    if (frame != 0)
      gen_op16(DecSP, frame);
    else
      gen_line(DecSP);  // the line step alone: a Line record for the name's line
    if (copies_named_params(fn)) copy_named_params(fn);
    // A caller pushes a whole 32-bit value into each slot: cut the narrow ones to their type.
    if (symtable* params = fn->attach_table(SLOT_PARAMS))
      for (symentry* p = params->next(nullptr); p; p = params->next(p))
        if (is_narrow_slot_param(p)) refill_param_slot(p);
  }
  act_funworksym = fn;
  fn->file_index = static_cast<uint16_t>(file_index);
  fn->last_line = 0;
  fn->first_line = name ? name->getLine() : line;
  fn->anon_count = 0;
}

void codegen::end_function(antlr::RefToken close) {
  if (!act_funworksym) return;
  if (close) set_line(close->getLine());
  symentry* fn = act_funworksym;

  if (!emit) {
    std::int64_t frame = local_size;
    if (chip_facts().aligned_layout()) frame = (frame + 3) & ~std::int64_t{3};
    // The copies of the named parameters lie below the locals (offsets 0 to P - 1).
    const bool copies = copies_named_params(fn);
    if (copies) frame += param_size;
    const int ret_size = chip_facts().return_address_size;
    // The frame, the return address and the parameters are all addressed with 16-bit
    // offsets: a function whose frame does not fit is refused, never wrapped.
    if (frame + ret_size + param_size > MAX_AREA_BYTES) {
      const std::string bytes = std::to_string(frame + ret_size + param_size);
      report_key_tok(*this, REPORT_SEMANTIC, close, "IDS_911", fn->name ? fn->name : "",
                     bytes.c_str());
      frame = frame > MAX_AREA_BYTES ? MAX_AREA_BYTES : frame;
    }
    // A function bound to an assembler routine keeps its call positions in slot 3 (link
    // step): its never-called body gets no frame there.
    if (!(fn->flags & MOD_ASM)) fn->set_attach_value(SLOT_FRAME, static_cast<std::intptr_t>(frame));
    log_print("function %s locals:%d params:%d", fn->name ? fn->name : "", local_size, param_size);
    const int f = frame_size();
    if (symtable* params = fn->attach_table(SLOT_PARAMS)) {
      for (symentry* p = params->next(nullptr); p; p = params->next(p)) {
        const int end_offset = slot_u16(p, SLOT_ADDRESS);
        if (!copies)
          p->set_attach_value(SLOT_ADDRESS, f + ret_size + param_size - end_offset);
        else if (p->type == TYP_ELLIPSIS)
          p->set_attach_value(SLOT_ADDRESS, f + ret_size);  // the count word
        else
          p->set_attach_value(SLOT_ADDRESS, param_size - end_offset);
      }
    }
  } else {
    // A function with a result whose end can be reached returns 0 there, so that every
    // return leaves one value for the caller.
    if (fn->type != TYP_VOID && end_reachable(function_code_start_)) {
      report_key_tok(*this, REPORT_WARNING, close, "IDS_962", fn->name ? fn->name : "");
      const bool wide = fn->type == TYP_LONG || fn->type == TYP_DWORD || fn->type == TYP_FLOAT;
      if (wide)
        gen_op32(LoadImm32, 0);
      else
        gen_op8(LoadImm8, 0);
      --stack_depth;  // the value leaves with Ret
    }
    gen_pop_bytes(frame_size());
    gen_op(Ret);
    if (gsp_func_offset != 0) log_print_level(1, "gsp_func_offset NOT zero:%d", gsp_func_offset);
    gsp_func_offset = 0;
  }
  act_funworksym = nullptr;
}

// Entry code of a function that copies its named parameters (copies_named_params): each
// one is read through the frame offset F + R + C + count + A, where count is the word the
// caller pushed last (C bytes, at F + R), and stored at its copy's offset A.
void codegen::copy_named_params(const symentry* fn) {
  symtable* params = fn->attach_table(SLOT_PARAMS);
  const bool slots = chip_facts().param_slot() == 4;
  const int count_at = slot_u16(fn, SLOT_FRAME) + chip_facts().return_address_size;
  const int count_size = slots ? 4 : 2;
  for (symentry* p = params->next(nullptr); p; p = params->next(p)) {
    if (p->type == TYP_ELLIPSIS) continue;
    const int copy_at = slot_u16(p, SLOT_ADDRESS);
    gen_op16(slots ? LoadStRel32 : LoadStRel16, count_at);
    gen_load_word(count_at + count_size + copy_at);
    gen_op(Add16Sig);
    const int size = slots ? 4 : p->size;
    gen_op(size == 1 ? LoadStRel8XT : size == 2 ? LoadStRel16XT : LoadStRel32XT);
    gen_op16(size == 1 ? StoreStRel8 : size == 2 ? StoreStRel16 : StoreStRel32, copy_at);
  }
}

void codegen::end_prototype() {
  if (act_funworksym) act_funworksym->flags |= MOD_FORW;
  act_funworksym = nullptr;
}

void codegen::abandon_function() {
  act_funworksym = nullptr;
}

void codegen::set_return_type() {
  if (act_funworksym) act_funworksym->type = cur_type;
}

// ---- Parameters ----------------------------------------------------------------------

void codegen::add_parameter(antlr::RefToken name) {
  if (emit) return;
  const std::string nm = token_text(name);
  if (name) set_line(name->getLine());
  symtable* params = add_symtable(SLOT_PARAMS);
  if (!params) return;
  if (params->find(nm.c_str())) {
    report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_235", nm.c_str());
    return;
  }
  // The caller's start stub pushes nothing for main: a parameter would be read from outside
  // the stack.
  if (act_funworksym && act_funworksym->name && std::strcmp(act_funworksym->name, "main") == 0) {
    report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_973");
    return;
  }
  // The named parameters lie behind the count word of "...": one after it has no place
  // (it would read the return address).
  if (params->find("...")) {
    report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_971", nm.c_str());
    return;
  }
  normalize_type();
  int size;
  if (chip_facts().param_slot() != 0)
    size = chip_facts().param_slot();
  else if (cur_mods & MOD_PTR)
    size = 2;
  else
    size = type_size(cur_type, cur_mods);
  param_size += size;
  symentry* p = params->add(nm.c_str(), cur_type, cur_mods | MOD_PARAM);
  if (!p) {
    con_print_level(4, ids_text("IDS_214"), nm.c_str());
    return;
  }
  p->set_attach_value(SLOT_ADDRESS, param_size);  // end offset until end_function places it
  p->size = size;
  log_print("parameter %s size:%d total:%d", nm.c_str(), size, param_size);
}

void codegen::add_ellipsis(antlr::RefToken tok) {
  if (emit) return;
  symtable* params = add_symtable(SLOT_PARAMS);
  if (!params) return;
  if (params->find("...")) {
    report_key_tok(*this, REPORT_SEMANTIC, tok, "IDS_396");
    return;
  }
  // The further arguments are found from the named ones: at least one must come first.
  if (params->next(nullptr) == nullptr) {
    report_key_tok(*this, REPORT_SEMANTIC, tok, "IDS_972");
    return;
  }
  if (!params->add("...", TYP_ELLIPSIS, MOD_PARAM)) con_print_level(4, ids_text("IDS_214"), "...");
}

// ---- Predicates and tables -----------------------------------------------------------

bool codegen::is_function(antlr::RefToken name) {
  const std::string nm = token_text(name);
  return fsym && fsym->find(nm.c_str()) != nullptr;
}

bool codegen::is_type_name(antlr::RefToken) {
  return false;
}

symtable* codegen::get_acttbl(int index) {
  if (!act_funworksym) {
    internal_error(std::string(ids_text("IDS_238")).c_str(), "codegen", LOC_ACTTBL_NO_FUNCTION);
    return nullptr;
  }
  if (index < 0 || index >= symentry_slots) {
    internal_error(std::string(ids_text("IDS_239")).c_str(), "codegen", LOC_ACTTBL_INDEX);
    return nullptr;
  }
  return act_funworksym->attach_table(index);
}

symtable* codegen::add_symtable(int index) {
  if (!act_funworksym) return nullptr;
  if (index < 0 || index >= symentry_slots) {
    internal_error(std::string(ids_text("IDS_274")).c_str(), "codegen", LOC_ADDTBL_INDEX);
    return nullptr;
  }
  if (symtable* t = act_funworksym->attach_table(index)) return t;
  symtable* t = new (std::nothrow) symtable();
  if (!t) {
    internal_error(std::string(ids_text("IDS_275")).c_str(), "codegen", LOC_ADDTBL_ALLOC);
    return nullptr;
  }
  act_funworksym->set_attach_table(index, t);
  return t;
}

int codegen::function_index(const symentry* function) const {
  int index = 0;
  if (fsym) {
    for (symentry* e = fsym->next(nullptr); e; e = fsym->next(e), ++index)
      if (e == function) return index;
  }
  return -1;
}
