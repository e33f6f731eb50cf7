// The compile driver: resets the code generator's settings, builds the lexers and parsers
// of both dialects on the one source stream, runs the two passes with the address layout
// between them, links, writes the output files and gives the result for the exit code.

#include "compile_driver.hpp"

#include "output_file.hpp"

#include <antlr/ANTLRException.hpp>

#include <cstdio>
#include <exception>
#include <string>

#include "TBAS_Lexer.hpp"
#include "TBAS_Parser.hpp"
#include "TC_Lexer.hpp"
#include "TC_Parser.hpp"
#include "catalogue.hpp"
#include "codegen.hpp"
#include "directives.hpp"
#include "front_end.hpp"
#include "output_channels.hpp"

TC_Lexer* g_tc_lexer = nullptr;
TBAS_Lexer* g_tbas_lexer = nullptr;
TC_Parser* g_tc_parser = nullptr;
TBAS_Parser* g_tbas_parser = nullptr;

namespace {

// Both dialects' lexer and parser with their buffers, on the one source.
front_end<TC_Lexer, TC_Parser>* g_tc_front_end = nullptr;
front_end<TBAS_Lexer, TBAS_Parser>* g_tbas_front_end = nullptr;

// A run-time exception that escaped the passes or the writers. It ends the compilation, so
// it counts as an error; its line goes to standard error and, for the environment, which
// reads standard output only, to standard output as well.
void report_exception(codegen& cg, const std::string& description) {
  std::string line;
  ids_text_copy(line, "IDS_26");
  line += description;
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  con_print_level(4, "%s\n", line.c_str());
  ++cg.errors;
}

void reset_settings(codegen& cg, bool stat_option, bool debug_option) {
  cg.debug = 0;
  cg.stat = 0;
  cg.chip = KALDO;
  cg.iplen = 0;
  cg.ipcs = 0;
  cg.addr_base = 0;
  cg.global_size = 0;
  cg.max_dim = 65535;
  if (stat_option) cg.stat = 1;
  if (debug_option) cg.debug = 1;
}

void build_front_ends(char_source& source) {
  g_tc_front_end = new front_end<TC_Lexer, TC_Parser>(source);
  g_tbas_front_end = new front_end<TBAS_Lexer, TBAS_Parser>(source);
  g_tc_lexer = &g_tc_front_end->lexer;
  g_tbas_lexer = &g_tbas_front_end->lexer;
  g_tc_parser = &g_tc_front_end->parser;
  g_tbas_parser = &g_tbas_front_end->parser;

  g_dialects.tc_parser = g_tc_parser;
  g_dialects.tbas_parser = g_tbas_parser;
  g_dialects.tc_lexer = g_tc_lexer;
  g_dialects.tbas_lexer = g_tbas_lexer;
  g_dialects.tc_chars = &g_tc_front_end->chars;
  g_dialects.tbas_chars = &g_tbas_front_end->chars;
  g_dialects.tc_program = [] { g_tc_parser->parse(); };
  g_dialects.tbas_program = [] { g_tbas_parser->parse(); };
  g_dialects.depth = 0;
}

void destroy_front_ends() {
  g_dialects = dialect_links();
  g_tc_parser = nullptr;
  g_tc_lexer = nullptr;
  g_tbas_parser = nullptr;
  g_tbas_lexer = nullptr;
  delete g_tc_front_end;
  g_tc_front_end = nullptr;
  delete g_tbas_front_end;
  g_tbas_front_end = nullptr;
}

// Back to the start of the source for pass 2: the source, then both lexers' input states
// (line 1, column 1, no buffered characters), then both parsers' (no look-ahead).
void rewind_front_ends(char_source& source) {
  source.rewind();
  g_tc_lexer->getInputState()->reset();
  g_tbas_lexer->getInputState()->reset();
  empty_lookahead(g_tc_parser);
  empty_lookahead(g_tbas_parser);
}

// A pass reads the input from its first line, which both lexers count as line 0 like the
// first line after a marker with number 0: a file without markers is reported by its own
// name and lines. In pass 2 of such a file its name also becomes file 0 of the line records.
void start_input(codegen& cg, const char* file_name, bool in_table) {
  g_tc_lexer->setLine(0);
  g_tbas_lexer->setLine(0);
  cg.begin_input(file_name, in_table);
}

void run_passes(codegen& cg, char_source& source, const char* file_name) {
  build_front_ends(source);
  cg.set_base_name(file_name);

  // Parsing starts in TarnC in both passes (see pass 2).
  cg.language = LANG_TARNC;
  g_type_names = tc_type_names.data();
  cg.begin_pass(0);
  start_input(cg, file_name, false);
  g_tc_parser->parse();
  const bool marked = cg.marker_seen;

  if (cg.errors == 0) {
    rewind_front_ends(source);
    cg.layout_addresses();
    // Parsing starts in TarnC in both passes; the dialect pass 1 ended in must not colour the
    // messages and type names of the TarnC text before the first Language line.
    cg.language = LANG_TARNC;
    g_type_names = tc_type_names.data();
    cg.begin_pass(1);
    start_input(cg, file_name, !marked);
    g_tc_parser->parse();
    cg.link();
    // A program the module cannot hold (byte code past its flash, data past its RAM) is no
    // image, however well it linked.
    if (cg.linked && !cg.check_module_limits()) cg.linked = nullptr;
  }

  const bool clean = cg.errors == 0;
  cg.write_bytecode();
  cg.write_symbols();
  // A byte code whose symbol file or assembler link files could not be written is no
  // program's: it goes with the failed compile.
  if (clean && cg.errors != 0 && !cg.basename.empty()) remove_output_file(cg.basename + ".bc");
}

}  // namespace

int compile_driver_run(char_source& source, const std::string& file_name, bool stat, bool debug) {
  codegen& cg = g_codegen;
  reset_settings(cg, stat, debug);
  try {
    run_passes(cg, source, file_name.c_str());
  } catch (const std::exception& ex) {
    report_exception(cg, ex.what());
  } catch (const antlr::ANTLRException& ex) {
    report_exception(cg, ex.toString());
  }
  destroy_front_ends();
  return cg.errors > 0 ? 1 : 0;
}
