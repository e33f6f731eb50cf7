// Variable declarations: globals, static locals, locals, hidden locals and flash arrays
// with their dimensions and initial data (pass 1), and the copy of initial data into
// place (pass 2). Sizes are worked out in 64 bits; nothing larger than the module's
// 16-bit address space is accepted.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue.hpp"
#include "codegen.hpp"
#include "decl_support.hpp"
#include "output_channels.hpp"

using namespace decl;

namespace {
constexpr int LOC_INIT_BLOCK = 1300;

// Key of a static local in the global table, for example "main$count". lookup_variable builds the
// same form, so the two must change together.
std::string static_name(const symentry* function, const char* name) {
  return std::string(function && function->name ? function->name : "") + "$" + name;
}

// Writes the lowest byte first whatever the host's byte order: 0x1234 in two bytes becomes 34 12.
// Callers put the value into target order beforehand.
void put_le(unsigned char* p, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Adds bytes to a running total that must stay within the 16-bit address space. Returns
// false when this addition takes the total above it for the first time, so the report is
// made once. The total itself stops growing far above the limit, never wrapping.
bool add_within_area(int& total, std::int64_t bytes) {
  // The cap lies well inside int, so the cast below cannot overflow however many variables are
  // added.
  constexpr std::int64_t total_cap = std::int64_t{1} << 30;
  const bool was_inside = total <= MAX_AREA_BYTES;
  std::int64_t sum = static_cast<std::int64_t>(total) + bytes;
  if (sum > total_cap) sum = total_cap;
  total = static_cast<int>(sum);
  // True does not mean that the total fits: once the limit has been passed, later additions return
  // true as well.
  return !(was_inside && sum > MAX_AREA_BYTES);
}
}  // namespace

// ---- Declaration state ---------------------------------------------------------------

void codegen::reset_decl(int mods) {
  // Starts a new declaration by overwriting the modifiers of the previous one; add_modifier then
  // ORs further flags in. TYP_INT stands until set_type replaces it.
  cur_mods = static_cast<uint32_t>(mods);
  cur_type = TYP_INT;
}

void codegen::set_type(uint16_t type) {
  cur_type = type;
}

void codegen::add_modifier(uint32_t mod) {
  cur_mods |= mod;
}

// ---- Declarators ---------------------------------------------------------------------

void codegen::declare_var(antlr::RefToken name) {
  const std::string nm = token_text(name);
  if (name) set_line(name->getLine());
  // The symbol is created in pass 1; in pass 2 end_declarator finds it again by name.
  if (emit) return;
  // Cleared before the checks, so after any early return the dimension, initialiser and end steps
  // of pass 1 skip this declarator without further reports.
  decl_sym = nullptr;
  init_count = 0;
  elem_count = 0;
  init_len = 0;

  // getvar searches the functions first, so a variable sharing a function's name could not be
  // reached.
  if (fsym && fsym->find(nm.c_str())) {
    report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_245", nm.c_str());
    return;
  }
  if (cur_type == TYP_VARPTR) {
    report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_413");
    return;
  }
  symentry* entry = nullptr;
  if (!act_funworksym) {
    if (gvsym && gvsym->find(nm.c_str())) {
      report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_235", nm.c_str());
      return;
    }
    // Must come before the entry is added and the size taken, since both use the final type.
    normalize_type();
    if (gvsym) entry = gvsym->add(nm.c_str(), cur_type, cur_mods | MOD_GLOBALVAR);
    elem_size = type_size(cur_type, cur_mods);
  } else {
    const std::string sname = static_name(act_funworksym, nm.c_str());
    symtable* locals = act_funworksym->attach_table(SLOT_LOCALS);
    symtable* params = act_funworksym->attach_table(SLOT_PARAMS);
    // A static local lives in the global table under its prefixed name, so a duplicate can sit in
    // any of three tables. A plain global of the same name is no clash: the local hides it.
    if ((locals && locals->find(nm.c_str())) || (params && params->find(nm.c_str())) ||
        (gvsym && gvsym->find(sname.c_str()))) {
      report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_235", nm.c_str());
      return;
    }
    normalize_type();
    elem_size = type_size(cur_type, cur_mods);
    // Static locals get global storage; the function prefix keeps equal names in different
    // functions apart.
    if (cur_mods & MOD_STATIC) {
      if (gvsym) entry = gvsym->add(sname.c_str(), cur_type, cur_mods | MOD_GLOBALVAR);
    } else if (locals) {
      entry = locals->add(nm.c_str(), cur_type, cur_mods | MOD_LOCALVAR);
    }
  }
  if (!entry) con_print_level(4, ids_text("IDS_214"), nm.c_str());
  decl_sym = entry;
}

// Appends one dimension in source order. A refused dimension is reported but leaves decl_sym set,
// so the declarator carries on with those accepted so far.
void codegen::add_dimension(antlr::RefToken name, valdesc value) {
  const std::string nm = token_text(name);
  if (name) set_line(name->getLine());
  if (emit || !decl_sym) return;
  const int n = decl_sym->ndims;
  if (n >= symentry_max_dims) {
    report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_252", symentry_max_dims, nm.c_str());
  } else if (value.type != VAL_LONG && value.type != VAL_DWORD) {
    report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_253", n + 1, nm.c_str());
  } else if (value.uval() == 0) {
    report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_257", nm.c_str());
  } else if (value.uval() > static_cast<std::uint32_t>(max_dim)) {
    // Compared unsigned: a negative number would otherwise become a huge 16-bit one.
    report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_254", n + 1, nm.c_str(), max_dim);
  } else {
    decl_sym->dims[n] = static_cast<std::uint16_t>(value.uval());
    decl_sym->ndims = static_cast<std::uint16_t>(n + 1);
  }
}

// Called once per listed value, after the dimensions. Values fill the elements in storage order,
// and init_count is the index of the next one.
void codegen::add_initializer(antlr::RefToken name, valdesc value) {
  const std::string nm = token_text(name);
  if (name) set_line(name->getLine());
  if (emit || !decl_sym) return;
  symentry* entry = decl_sym;
  // Counted at the first value, when the dimensions are complete. A count of zero, which
  // end_declarator treats as a plain variable, takes no initialiser list.
  if (elem_count == 0) elem_count = count_elements(entry);
  if (elem_count == 0) {
    report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_422");
    // Dropping decl_sym here and in the refusals below makes later values pass unnoticed, so one
    // bad list gives one report.
    decl_sym = nullptr;
    return;
  }
  // With two elements, the third value arrives with init_count at 2 and is refused before anything
  // is written past the block.
  if (init_count >= elem_count) {
    report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_423", nm.c_str());
    decl_sym = nullptr;
    return;
  }
  if (!(value_class(value) & CLS_CONST)) {
    report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_425");
    decl_sym = nullptr;
    return;
  }
  if (!entry->attach_block(SLOT_INIT_DATA)) {
    // The block holds every element; it becomes a data block of the image, whose length
    // is a 16-bit number.
    const std::uint64_t bytes =
        capped_product(static_cast<std::uint64_t>(elem_size), element_count64(entry));
    // Tested in 64 bits, before the size is narrowed to int for alloc.
    if (bytes > static_cast<std::uint64_t>(MAX_AREA_BYTES)) {
      const std::string text = std::to_string(bytes);
      report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_910", nm.c_str(), text.c_str());
      decl_sym = nullptr;
      return;
    }
    if (bytes == 0) {  // an element type without size (already reported by type_size)
      decl_sym = nullptr;
      return;
    }
    char* block = alloc(static_cast<int>(bytes), 64);
    if (!block) {
      internal_error(std::string(ids_text("IDS_141")).c_str(), "codegen", LOC_INIT_BLOCK);
      decl_sym = nullptr;
      return;
    }
    std::memset(block, 0, static_cast<size_t>(bytes));
    entry->set_attach_block(SLOT_INIT_DATA, block);
  }
  // String constants carry CLS_CONST and so pass the constant test above; they need this refusal
  // of their own.
  if (value.type == VAL_STR) {
    report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_426");
    decl_sym = nullptr;
    return;
  }

  std::uint32_t bits;
  valdesc v = value;
  // The value must have the element's representation before its bits are taken: integer 1 for a
  // float element becomes 0x3F800000. The conversion works on the copy v.
  if (value.type == VAL_FLOAT && entry->type != TYP_FLOAT) {
    if (options & OPT_WARN_FLOAT_INIT) report_key_tok(*this, REPORT_WARNING, name, "IDS_427");
    convert_const(&v, VAL_FLOAT, VAL_LONG);
  } else if (value.type != VAL_FLOAT && entry->type == TYP_FLOAT) {
    convert_const(&v, value.type, VAL_FLOAT);
  }
  bits = v.uval();
  auto* element = static_cast<unsigned char*>(entry->attach_block(SLOT_INIT_DATA)) +
                  static_cast<size_t>(init_count) * elem_size;
  if (elem_size == 2)
    bits = target_order16(static_cast<uint16_t>(bits));
  else if (elem_size == 4)
    bits = target_order32(bits);
  // At most 4 bytes, as bits holds no more and a longer shift would be undefined.
  put_le(element, bits, elem_size > 4 ? 4 : elem_size);
  ++init_count;
  // Length in bytes up to the last value given: three int values make 6.
  init_len = elem_size * init_count;
}

// Runs in both passes. Pass 1 fixes the size, records the initial length and adds to the global or
// local area; pass 2 writes the initial data and the code that copies it.
void codegen::end_declarator(antlr::RefToken name) {
  const std::string nm = token_text(name);
  if (name) set_line(name->getLine());
  if (!emit) {
    if (!decl_sym) return;
    symentry* entry = decl_sym;
    decl_sym = nullptr;
    // Saved now because elem_size is reused below for the size of the whole variable.
    entry->elem_size = static_cast<std::uint16_t>(elem_size);
    const std::uint64_t n = element_count64(entry);
    std::uint64_t total = static_cast<std::uint64_t>(elem_size);
    if (n != 0) {
      entry->flags |= MOD_ARRAY;
      total = capped_product(total, n);
    }
    // A local array is filled again each time its declaration is passed, from the stack's
    // leftovers: its copy covers every element, those the list leaves out as zeros (the
    // block is zeroed). Globals start zeroed and copy only the values given.
    const bool local = act_funworksym && !(entry->flags & (MOD_STATIC | MOD_FLASH));
    // For a local int array of 5 with two values, init_len rises from 4 to 10, which is also the
    // size of its block.
    if (local && entry->attach_block(SLOT_INIT_DATA) &&
        total <= static_cast<std::uint64_t>(MAX_AREA_BYTES))
      init_len = static_cast<int>(total);
    // init_len is shared by successive declarators, so the length is kept on the entry for pass 2.
    entry->set_attach_value(SLOT_INIT_LENGTH, init_len);
    // Flash data takes no space in the global or local area, so it leaves before the accounting.
    // Its block is written by place_flash_data when the variable is first loaded.
    if (entry->flags & MOD_FLASH) {
      if (!entry->attach_block(SLOT_INIT_DATA))
        report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_428");
      return;
    }
    // Leaves before the area total is touched, so one oversized variable does not also set off the
    // report about the total.
    if (total > static_cast<std::uint64_t>(MAX_AREA_BYTES)) {
      const std::string text = std::to_string(total);
      report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_910", nm.c_str(), text.c_str());
      return;
    }
    elem_size = static_cast<int>(total);
    entry->size = elem_size;
    if (!act_funworksym || (entry->flags & MOD_STATIC)) {
      if (!add_within_area(global_size, static_cast<std::int64_t>(total)))
        report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_912", nm.c_str());
    } else {
      add_within_area(local_size, static_cast<std::int64_t>(
                                      total));  // a frame too large is reported at its end
    }
    return;
  }

  symentry* entry = find_decl_var(nm.c_str());
  if (!entry) return;
  init_len = slot_int(entry, SLOT_INIT_LENGTH);
  const void* block = entry->attach_block(SLOT_INIT_DATA);
  // Flash variables need no copy, and a variable without initial data produces no code.
  if ((entry->flags & MOD_FLASH) || !block || init_len == 0) return;
  const int label = new_data_block();
  put_block_length(init_len, data);
  data.put_bytes(block, init_len);
  const int address = slot_int(entry, SLOT_ADDRESS);
  if (entry->flags & MOD_GLOBALVAR) {
    // Start-up code placed before the call of main; written raw: no Line record, no
    // stack count, and never into a redirected buffer.
    initdata.put8(LoadAdrTopRel);
    initdata.put16(static_cast<std::uint16_t>(address));
    initdata.put8(StorageCopy);
    initdata.put32(static_cast<std::uint32_t>(label));
  } else if (entry->flags & MOD_LOCALVAR) {
    // A local's address counts back from the frame's end, so the subtraction gives its frame
    // offset. AddAdrStRel makes that the absolute address StorageCopy needs.
    gen_load_word(frame_size() - address);
    gen_op(AddAdrStRel);
    gen_op32(StorageCopy, static_cast<std::uint32_t>(label));
  }
}

// ---- Hidden locals and lookups --------------------------------------------------------

int codegen::alloc_hidden_local(uint16_t type, int count, antlr::RefToken tok) {
  if (tok) set_line(tok->getLine());
  if (!act_funworksym) return 0;
  // The running number is the link between the passes: pass 2 must make the same calls in the same
  // order, with the count started from the same value, to find the entries of pass 1.
  const std::string nm = "$$ANON" + std::to_string(act_funworksym->anon_count);
  ++act_funworksym->anon_count;
  symtable* locals = act_funworksym->attach_table(SLOT_LOCALS);
  if (emit) {
    symentry* entry = locals ? locals->find(nm.c_str()) : nullptr;
    if (!entry) {
      con_print_level(4, ids_text("IDS_214"), nm.c_str());
      return 0;
    }
    // The usable offset exists in pass 2, once the frame size is stored; pass 1 returns 0. With a
    // frame of 20 and an address of 14 the result is 6.
    return static_cast<std::uint16_t>(frame_size()) - slot_u16(entry, SLOT_ADDRESS);
  }
  symentry* entry = locals ? locals->add(nm.c_str(), type, MOD_LOCALVAR | MOD_ARRAY) : nullptr;
  if (!entry) {
    con_print_level(4, ids_text("IDS_214"), nm.c_str());
    return 0;
  }
  const int es = type_size(type, 0);
  const std::uint64_t bytes = capped_product(static_cast<std::uint64_t>(es),
                                             count > 0 ? static_cast<std::uint64_t>(count) : 0);
  entry->ndims = 1;
  entry->dims[0] = static_cast<std::uint16_t>(count);
  entry->elem_size = static_cast<std::uint16_t>(es);
  // The recorded size is clamped, but local_size below receives the full byte count, so an
  // excessive frame still shows up.
  entry->size = bytes > static_cast<std::uint64_t>(MAX_AREA_BYTES)
                    ? static_cast<int>(MAX_AREA_BYTES)
                    : static_cast<int>(bytes);
  add_within_area(local_size, static_cast<std::int64_t>(bytes));
  // Taken after the addition, so the address includes the variable's own bytes: 10 bytes added to
  // a local_size of 4 give 14.
  entry->set_attach_value(SLOT_ADDRESS, local_size);
  return 0;
}

int codegen::count_elements(symentry* entry) {
  const std::uint64_t n = element_count64(entry);
  // Clamped rather than cast, as a huge count could turn negative and make add_initializer refuse
  // the first value.
  return n > static_cast<std::uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(n);
}

// Unlike lookup_variable, this does not fall back to a plain global while inside a function, so a
// local declaration cannot pick up a global's entry and initial data.
symentry* codegen::find_decl_var(const char* name) {
  if (!act_funworksym) return gvsym ? gvsym->find(name) : nullptr;
  if (symtable* locals = act_funworksym->attach_table(SLOT_LOCALS))
    if (symentry* e = locals->find(name)) return e;
  const std::string sname = static_name(act_funworksym, name);
  if (gvsym)
    if (symentry* e = gvsym->find(sname.c_str())) return e;
  if (symtable* params = act_funworksym->attach_table(SLOT_PARAMS)) return params->find(name);
  return nullptr;
}

int codegen::frame_size() {
  // Reads the size stored on the function's entry, not local_size, which is a running total during
  // pass 1. Outside a function the result is 0.
  return act_funworksym ? slot_u16(act_funworksym, SLOT_FRAME) : 0;
}
