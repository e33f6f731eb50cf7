// The end of a compilation: the warning and error counts, the RAM statistics, the byte-code
// image file (.bc) and, behind it, the memory map and the assembler link files.

#include "codegen.hpp"

#include "catalogue.hpp"
#include "link_messages.hpp"
#include "output_channels.hpp"

namespace {

double percent(int bytes, int ram) {
  return bytes * 100.0 / ram;
}

}  // namespace

void codegen::print_statistics() {
  const int globals = map_var_rows(nullptr, gvsym, 3, 0);
  int locals = 0;
  if (fsym) {
    for (symentry* f = fsym->next(nullptr); f; f = fsym->next(f)) {
      if (f->flags & (MOD_GENFUNC | MOD_ASM)) continue;
      symtable* table = f->attached_table(SLOT_LOCALS);
      if (table)
        locals += map_var_rows(nullptr, table, 1, static_cast<int>(f->attach_value(SLOT_FRAME)));
    }
  }
  // A model with a 64 KB variant shows the figures of both; the smaller one decides whether
  // the locals are shown.
  const int ram = chip_facts().ram_bytes;
  if (const int ram_64k = chip_facts().ram_bytes_64k; ram_64k != 0) {
    con_print(ids_text("IDS_219"), globals, percent(globals, ram), percent(globals, ram_64k));
    if (static_cast<float>(percent(locals, ram)) > 100.0f)
      con_print(ids_text("IDS_221"), locals, percent(locals, ram), percent(locals, ram_64k));
    return;
  }
  con_print(ids_text("IDS_210"), globals, percent(globals, ram));
  if (static_cast<float>(percent(locals, ram)) > 100.0f)
    con_print(ids_text("IDS_218"), locals, percent(locals, ram));
}

void codegen::write_bytecode() {
  if (basename.empty()) return;
  if (warnings == 1)
    con_print("%s", ids_text("IDS_152"));
  else if (warnings > 1)
    con_print(ids_text("IDS_151"), warnings);
  if (errors == 1) {
    con_print("%s", ids_text("IDS_154"));
    return;
  }
  if (errors > 1) {
    con_print(ids_text("IDS_153"), errors);
    return;
  }
  if (!linked) return;
  print_statistics();
  const std::string path = basename + ".bc";
  if (write_compiler_output(*this, path, linked->data(), static_cast<size_t>(linked->length())))
    con_print(ids_text("IDS_158"), linked->length());
  write_map();
  write_asm_links();
}
