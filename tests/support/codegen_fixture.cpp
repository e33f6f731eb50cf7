/*
 * Ties a fresh code generator to in-memory sinks for console output and log, and detaches them on
 * destruction. Tests emit through cg, then compare its code or the captured text as lines. Sinks,
 * type names and catalogue are shared globals, so two harnesses alive at once disturb each other.
 */
#include "codegen_fixture.hpp"

#include "catalogue.hpp"
#include "disassembler.hpp"
#include "output_channels.hpp"

codegen_harness::codegen_harness() : owner(std::make_unique<codegen>()), cg(*owner) {
  set_console_capture(&out);
  tarnlog::set_memory_sink(&log);
  g_type_names = tc_type_names.data();
  cg.language = LANG_TARNC;
}

codegen_harness::~codegen_harness() {
  // Goes first, while both sinks are still attached; cg dangles from here on.
  owner.reset();
  set_console_capture(nullptr);
  tarnlog::set_memory_sink(nullptr);
  g_type_names = tc_type_names.data();
  // A catalogue that existed beforehand is kept and only set back to English.
  if (made_catalogue_)
    destroy_catalogue();
  else if (tsilangForm)
    set_language(LANG_ENGLISH);
}

lines codegen_harness::listing() const {
  return disassemble_intermediate(cg.code);
}

lines codegen_harness::listing(const binobj& buffer) const {
  return disassemble_intermediate(buffer);
}

void codegen_harness::clear_code() {
  cg.code.clear();
  cg.stack_depth = 0;
}

lines codegen_harness::output_lines() const {
  lines result;
  std::string current;
  for (char c : out) {
    if (c == '\n') {
      result.push_back(current);
      current.clear();
    } else if (c != '\r') {
      current.push_back(c);
    }
  }
  // Keeps an unterminated last line: "a\r\n\nb" gives "a", "", "b".
  if (!current.empty()) result.push_back(current);
  return result;
}

void codegen_harness::set_message_language(int lang) {
  if (!tsilangForm) {
    create_catalogue();
    made_catalogue_ = tsilangForm != nullptr;
  }
  set_language(lang);
}

void codegen_harness::set_dialect(int lang) {
  cg.language = lang;
  g_type_names = lang == LANG_TARNBASIC ? tbas_type_names.data() : tc_type_names.data();
}
