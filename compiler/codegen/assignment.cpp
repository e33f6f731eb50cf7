// Assignment: a value on the stack stored by the target's addressing mode, a string
// constant copied into a character array, and a whole flash array copied into a RAM
// array, the last two through data blocks and StorageCopy.

#include <string>

#include "catalogue.hpp"
#include "codegen.hpp"
#include "decl_support.hpp"
#include "output_channels.hpp"

using namespace decl;

namespace {
constexpr int LOC_FLASH_WITHOUT_DATA = 1400;

const char* entry_name(const symentry* e) {
  return e && e->name ? e->name : "";
}

bool same_shape(const symentry* a, const symentry* b) {
  if (a->ndims != b->ndims || a->type != b->type) return false;
  for (int i = 0; i < a->ndims && i < symentry_max_dims; ++i)
    if (a->dims[i] != b->dims[i]) return false;
  return true;
}
}  // namespace

void codegen::assign(valdesc* target, valdesc* value) {
  if (!emit || !target->sym) return;
  symentry* e = target->sym;
  const uint32_t flags = target->flags;
  const int frame = frame_size();
  const int address = slot_int(e, SLOT_ADDRESS);
  const int g = gsp_func_offset;

  if (flags & MOD_FLASH) {
    report_key_val(*this, REPORT_SEMANTIC, *target, "IDS_447", entry_name(e));
    return;
  }
  if (value->type == TYP_VOID) {
    report_key_val(*this, REPORT_SEMANTIC, *value, "IDS_382");
    return;
  }
  // The destination address of a block copy into the whole target.
  auto push_destination = [&]() {
    if (flags & MOD_GLOBALVAR) {
      gen_op16(LoadAdrTopRel, address);
    } else if (flags & MOD_LOCALVAR) {
      gen_load_word(frame - address + g);
      gen_op(AddAdrStRel);
    }
    // A pointer parameter: end_var_access has put its value on the stack.
  };

  if (value->type == VAL_STR) {
    if (target->type != TYP_CHAR || !(flags & (MOD_ARRAY | MOD_PTR))) {
      report_key_val(*this, REPORT_SEMANTIC, *target, "IDS_266", entry_name(e));
      return;
    }
    if (target->nindex != 0) {
      report_key_val(*this, REPORT_SEMANTIC, *target, "IDS_267");
      return;
    }
    const std::string text = string_content(*value);
    const std::int64_t bytes = static_cast<std::int64_t>(text.size()) + 1;
    // The copy would write past the variable into its neighbours on the module; the
    // room behind a pointer parameter is not known here.
    if (!(flags & MOD_PARAM) && bytes > e->size) {
      report_key_val(*this, REPORT_SEMANTIC, *target, "IDS_268", entry_name(e));
      return;
    }
    const int label = new_data_block();
    put_block_length(static_cast<int>(bytes), data);
    data.put_bytes(text.c_str(), static_cast<int>(bytes));
    push_destination();
    gen_op32(StorageCopy, static_cast<uint32_t>(label));
    return;
  }

  if ((value->flags & MOD_FLASH) && value->nindex == 0) {
    if (target->nindex != 0) {
      report_key_val(*this, REPORT_SEMANTIC, *target, "IDS_452");
      return;
    }
    symentry* source = value->sym;
    if (!source) return;
    // Same dimensions and the same element type: the block's bytes are copied as they are.
    if (!same_shape(e, source)) {
      report_key_val(*this, REPORT_SEMANTIC, *target, "IDS_453");
      return;
    }
    if (!source->attach_block(SLOT_INIT_DATA) || slot_int(source, SLOT_INIT_LENGTH) == 0) {
      internal_error("", "codegen", LOC_FLASH_WITHOUT_DATA);
      return;
    }
    place_flash_data(source);
    push_destination();
    gen_op32(StorageCopy, static_cast<uint32_t>(slot(source, SLOT_ADDRESS)));
    return;
  }

  if ((flags & MOD_ARRAY) && target->nindex < e->ndims) {
    report_key_val(*this, REPORT_SEMANTIC, *target, "IDS_265", entry_name(e),
                   static_cast<int>(e->ndims));
    return;
  }
  if ((flags & MOD_PTR) && target->nindex == 0) {
    report_key_val(*this, REPORT_SEMANTIC, *target, "IDS_270", entry_name(e));
    return;
  }
  gen_convert(value->type, target->type, 0);
  const int es = type_size(target->type, target->flags);
  const bool pointer = (flags & MOD_PTR) != 0;
  const bool param = (flags & MOD_PARAM) != 0;
  const bool frame_relative = (flags & (MOD_LOCALVAR | MOD_PARAM)) && !pointer;

  if (((flags & MOD_ARRAY) && target->nterms != 0) || pointer) {
    if (int op = store_opcode(es, frame_relative ? FORM_REL_XT : FORM_ADR_XT); op >= 0)
      gen_op(static_cast<uint8_t>(op));
    return;
  }
  const int elem_offset = (flags & MOD_ARRAY) ? target->offset : 0;
  if (flags & MOD_GLOBALVAR) {
    if (int op = store_opcode(es, FORM_TOP); op >= 0)
      gen_op16(static_cast<uint8_t>(op), address - elem_offset);
  } else if (flags & MOD_LOCALVAR) {
    if (int op = store_opcode(es, FORM_REL); op >= 0)
      gen_op16(static_cast<uint8_t>(op), frame - address + elem_offset + g);
  } else if (param && is_narrow_slot_param(e)) {
    // Stored in its own width, as on the other chips, then spread over the whole slot.
    if (int op = store_opcode(es, FORM_REL); op >= 0)
      gen_op16(static_cast<uint8_t>(op), narrow_value_offset(e));
    refill_param_slot(e);
  } else if (param) {
    if (int op = store_opcode(es, FORM_REL); op >= 0)
      gen_op16(static_cast<uint8_t>(op), address + elem_offset + g);
  }
}
