// The end of a compilation: the warning and error counts, the RAM statistics, the byte-code
// image file (.bc) and, behind it, the memory map and the assembler link files.

#include "codegen.hpp"

#include "catalogue.hpp"
#include "link_messages.hpp"
#include "output_channels.hpp"

namespace {

// Bytes of RAM the program's variables may use, per chip.
constexpr double RAM_CHIP1 = 0x800 - 0x45E;     // 930
constexpr double RAM_4KB = 0x1000 - 0x642;      // 2494
constexpr double RAM_64KB = 0x10000 - 0x642;    // 63934
constexpr double RAM_CHIP4 = 0x10000 - 0x1800;  // 59392

double percent(int bytes, double ram) {
  return bytes * 100.0 / ram;
}

}  // namespace

void codegen::print_statistics() {
  const int globals = map_var_rows(nullptr, gvsym, 3, 0);
  int locals = 0;
  if (fsym) {
    for (symentry* f = fsym->next(nullptr); f; f = fsym->next(f)) {
      if (f->flags & (MOD_GENFUNC | MOD_ASM)) continue;
      symtable* table = f->attach_kind[4] == ATTACH_TABLE ? f->attach_table(4) : nullptr;
      if (table) locals += map_var_rows(nullptr, table, 1, static_cast<int>(f->attach_value(3)));
    }
  }
  if (chip == 2 || chip == 3) {
    con_print(ids_text("IDS_219"), globals, percent(globals, RAM_4KB), percent(globals, RAM_64KB));
    if (static_cast<float>(percent(locals, RAM_4KB)) > 100.0f)
      con_print(ids_text("IDS_221"), locals, percent(locals, RAM_4KB), percent(locals, RAM_64KB));
    return;
  }
  const double ram = chip == 4 ? RAM_CHIP4 : RAM_CHIP1;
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
