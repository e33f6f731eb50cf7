// Block scopes of a function's local variables and its goto labels. The block depth is
// the level of the function's local-variable table; labels belong to the whole function.

#include <string>

#include "catalogue.hpp"
#include "codegen.hpp"
#include "decl_support.hpp"
#include "output_channels.hpp"

using namespace decl;

void codegen::open_scope() {
  if (!act_funworksym) return;
  if (symtable* locals = act_funworksym->attach_table(SLOT_LOCALS)) ++locals->level;
}

// Stops at level 0, so a surplus close cannot make the depth negative. Only the level changes
// here; no entry is removed.
void codegen::close_scope() {
  if (!act_funworksym) return;
  symtable* locals = act_funworksym->attach_table(SLOT_LOCALS);
  if (locals && locals->level > 0) --locals->level;
}

// With emit off, this enters the name with a fresh number; with emit on, it looks that number up
// and places the label. A goto can therefore stand before its label, provided the whole function
// is first walked with emit off.
void codegen::define_label(antlr::RefToken name) {
  const std::string nm = token_text(name);
  if (name) set_line(name->getLine());
  if (!emit) {
    symtable* labels = add_symtable(SLOT_LABELS);
    if (!labels) return;
    // A duplicate is reported here and the first definition keeps its number.
    if (labels->find(nm.c_str())) {
      report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_276", nm.c_str());
      return;
    }
    symentry* label = labels->add(nm.c_str(), 0, 0);
    if (!label) {
      con_print_level(4, ids_text("IDS_277"), nm.c_str());
      return;
    }
    label->set_attach_value(SLOT_LABEL, new_label());
    return;
  }
  if (!act_funworksym) return;
  symtable* labels = act_funworksym->attach_table(SLOT_LABELS);
  symentry* label = labels ? labels->find(nm.c_str()) : nullptr;
  if (label) gen_op32(Label, static_cast<uint32_t>(slot(label, SLOT_LABEL)));
}

// Does nothing until emit is on, because a label further down may have no number before then. A
// name still not found, or a missing function or table, is reported as an error.
void codegen::goto_label(antlr::RefToken name) {
  if (!emit) return;
  const std::string nm = token_text(name);
  if (name) set_line(name->getLine());
  symtable* labels = act_funworksym ? act_funworksym->attach_table(SLOT_LABELS) : nullptr;
  symentry* label = labels ? labels->find(nm.c_str()) : nullptr;
  if (label)
    gen_op32(Goto, static_cast<uint32_t>(slot(label, SLOT_LABEL)));
  else
    report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_278", nm.c_str());
}
