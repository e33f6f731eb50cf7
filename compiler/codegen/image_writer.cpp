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

// Bytes of RAM variables as the memory map counts them: the globals, the locals of all
// functions together and the largest locals of one function.
struct ram_use {
  int globals = 0;
  int locals = 0;
  int largest_locals = 0;
  const char* largest_function = "";
};

ram_use count_ram_use(codegen& cg) {
  ram_use use;
  use.globals = cg.map_var_rows(nullptr, cg.gvsym, 3, 0);
  if (!cg.fsym) return use;
  for (symentry* f = cg.fsym->next(nullptr); f; f = cg.fsym->next(f)) {
    if (f->flags & (MOD_GENFUNC | MOD_ASM)) continue;
    symtable* table = f->attached_table(SLOT_LOCALS);
    if (!table) continue;
    const int bytes =
        cg.map_var_rows(nullptr, table, 1, static_cast<int>(f->attach_value(SLOT_FRAME)));
    use.locals += bytes;
    if (bytes > use.largest_locals) {
      use.largest_locals = bytes;
      use.largest_function = f->name ? f->name : "";
    }
  }
  return use;
}

}  // namespace

bool codegen::check_module_limits() {
  const chip_info& model = chip_facts();
  bool fits = true;
  // The 8-bit models keep the interpreter and the byte code in one flash area (the image
  // starts at IPLen); the 32-bit model's flash writer takes the byte code alone.
  if (linked && model.flash_limit > 0) {
    const std::int64_t start = model.is_32bit() ? 0 : iplen;
    const std::int64_t over = start + linked->length() - model.flash_limit;
    if (over > 0) {
      con_print_level(3, ids_text("IDS_974"), linked->length(), static_cast<int>(start),
                      model.display_name, static_cast<int>(over), model.flash_limit);
      ++errors;
      fits = false;
    }
  }
  // A model with a 64 KB variant is checked against the larger figure: the program may be
  // meant for that variant (the statistics show both).
  const int ram = model.ram_bytes_64k != 0 ? model.ram_bytes_64k : model.ram_bytes;
  if (ram > 0) {
    const ram_use use = count_ram_use(*this);
    if (use.globals > ram) {
      con_print_level(3, ids_text("IDS_975"), use.globals, model.display_name, use.globals - ram,
                      ram);
      ++errors;
      fits = false;
    } else if (use.globals + use.largest_locals > ram) {
      con_print_level(3, ids_text("IDS_976"), use.globals, use.largest_function, use.largest_locals,
                      model.display_name, use.globals + use.largest_locals - ram, ram);
      ++errors;
      fits = false;
    }
  }
  return fits;
}

void codegen::print_statistics() {
  const ram_use use = count_ram_use(*this);
  const int globals = use.globals;
  const int locals = use.locals;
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
