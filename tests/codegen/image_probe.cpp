/*
 * Builds small programs in a codegen and searches the linked result: a caller starts with
 * begin_program, places the returned label, emits code and data, links, then hands the output of
 * decode to the find functions. Both searches return a copy, or nullopt when nothing matches.
 */
#include "image_probe.hpp"

int begin_program(codegen& cg, int chip, int32_t iplen) {
  cg.chip = chip;
  cg.iplen = iplen;
  cg.addr_base = chip == 4 ? 0x8000 : 0;
  cg.emit = 1;
  symentry* main_fn = add_function(cg, "main");
  // Line records stay off while the stub is emitted, so debug tests see entries of main's own
  // code.
  cg.line_records = 0;
  cg.gen_op(Stop);
  cg.gen_op32(Call, static_cast<uint32_t>(code_label(main_fn)));
  cg.gen_op(Stop);
  cg.line_records = 1;
  cg.stack_depth = 0;
  return code_label(main_fn);
}

symentry* add_function(codegen& cg, const char* name, uint32_t flags) {
  symentry* f = cg.fsym->add(name, TYP_VOID, flags);
  f->set_attach_value(SLOT_CODE, cg.new_label());
  return f;
}

int add_data_block(codegen& cg, const std::vector<uint8_t>& content) {
  const int label = cg.new_data_block();
  // The length goes in ahead of the content, so a block's label stands for its length prefix.
  cg.put_block_length(static_cast<int>(content.size()), cg.data);
  cg.data.put_bytes(content.data(), static_cast<int>(content.size()));
  return label;
}

linked_image_view decode(const codegen& cg) {
  return decode_linked_image(cg.linked->data(), static_cast<size_t>(cg.linked->length()));
}

std::optional<linked_insn> find_imm32(const linked_image_view& v, uint32_t value) {
  for (const linked_insn& in : v.code)
    if (in.op == LoadImm32 && in.value == value) return in;
  return std::nullopt;
}

std::optional<linked_insn> find_op(const linked_image_view& v, uint8_t op, size_t from) {
  for (size_t i = from; i < v.code.size(); ++i)
    if (v.code[i].op == op) return v.code[i];
  return std::nullopt;
}
