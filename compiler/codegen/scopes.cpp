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
  if (symtable* locals = act_funworksym->attach_table(4)) ++locals->level;
}

void codegen::close_scope() {
  if (!act_funworksym) return;
  symtable* locals = act_funworksym->attach_table(4);
  if (locals && locals->level > 0) --locals->level;
}

void codegen::define_label(antlr::RefToken name) {
  const std::string nm = token_text(name);
  if (name) set_line(name->getLine());
  if (!emit) {
    symtable* labels = add_symtable(1);
    if (!labels) return;
    if (labels->find(nm.c_str())) {
      report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_276", nm.c_str());
      return;
    }
    symentry* label = labels->add(nm.c_str(), 0, 0);
    if (!label) {
      con_print_level(4, ids_text("IDS_277"), nm.c_str());
      return;
    }
    label->set_attach_value(2, new_label());
    return;
  }
  if (!act_funworksym) return;
  symtable* labels = act_funworksym->attach_table(1);
  symentry* label = labels ? labels->find(nm.c_str()) : nullptr;
  if (label) gen_op32(Label, static_cast<uint32_t>(slot(label, 2)));
}

void codegen::goto_label(antlr::RefToken name) {
  if (!emit) return;
  const std::string nm = token_text(name);
  if (name) set_line(name->getLine());
  symtable* labels = act_funworksym ? act_funworksym->attach_table(1) : nullptr;
  symentry* label = labels ? labels->find(nm.c_str()) : nullptr;
  if (label)
    gen_op32(Goto, static_cast<uint32_t>(slot(label, 2)));
  else
    report_key_tok(*this, REPORT_SEMANTIC, name, "IDS_278", nm.c_str());
}
