// Address layout between the passes: every RAM variable gets its address, the running
// total of the sizes laid out before it in its sequence plus its own size. Globals and
// static locals form one sequence, the locals of each function one each. On a model with
// aligned layout (the 32-bit one) a sequence is laid out by alignment class (4-byte elements,
// then 2, then 1).

#include "codegen.hpp"
#include "decl_support.hpp"
#include "output_channels.hpp"

using namespace decl;

namespace {
constexpr int KIND_GLOBAL = 1;
constexpr int KIND_LOCAL = 2;
}  // namespace

void codegen::layout_addresses() {
  auto lay_out = [this](symtable* table, int kind) {
    if (chip_facts().aligned_layout()) {
      layout_table(table, 4, kind);
      layout_table(table, 2, kind);
      layout_table(table, 1, kind);
    } else {
      layout_table(table, -1, kind);
    }
  };
  recalc_addr = 0;
  lay_out(gvsym, KIND_GLOBAL);
  if (!fsym) return;
  for (symentry* fn = fsym->next(nullptr); fn; fn = fsym->next(fn)) {
    if (fn->flags & (MOD_GENFUNC | MOD_ASM)) continue;  // such a body is never called
    recalc_addr = 0;
    lay_out(fn->attach_table(SLOT_LOCALS), KIND_LOCAL);
  }
}

void codegen::layout_table(symtable* table, int cls, int kind) {
  if (!table) return;
  for (symentry* e = table->next(nullptr); e; e = table->next(e)) {
    if (e->flags & MOD_FLASH) continue;
    if (cls != -1 && e->elem_size != cls) continue;
    recalc_addr += e->size;
    e->set_attach_value(SLOT_ADDRESS, recalc_addr);
    const char* what =
        kind == KIND_LOCAL ? "local" : ((e->flags & MOD_STATIC) ? "static local" : "global");
    log_print_level(1, "%s variable %s size:%d addr:%d", what, e->name ? e->name : "", e->size,
                    recalc_addr);
  }
}
