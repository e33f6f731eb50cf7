#pragma once
// A fixture for the directive, driver and syntax-error tests: the global code generator
// with its counters and settings back at their start values, a catalogue in English, and
// standard output captured.

#include <gtest/gtest.h>

#include <antlr/CommonToken.hpp>

#include <string>

#include "catalogue.hpp"
#include "codegen.hpp"
#include "directives.hpp"
#include "output_channels.hpp"

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    create_catalogue();
    set_language(LANG_ENGLISH);
    reset(g_codegen);
    g_dialects = dialect_links();
    g_type_names = tc_type_names.data();
    set_console_capture(&out);
  }

  void TearDown() override
  {
    set_console_capture(nullptr);
    g_dialects = dialect_links();
    g_type_names = tc_type_names.data();
    reset(g_codegen);
    destroy_catalogue();
  }

  static void reset(codegen& cg)
  {
    cg.errors = 0;
    cg.warnings = 0;
    cg.emit = 0;
    cg.srcname = "";
    cg.line = 0;
    cg.language = LANG_TARNC;
    cg.options = 0;
    cg.debug = 0;
    cg.mapfile = 0;
    cg.chip = 1;
    cg.iplen = 0;
    cg.ipcs = 0;
    cg.addr_base = 0;
    for (int i = 0; i < THREAD_SLOTS; ++i) {
      cg.thread_v1[i] = 0;
      cg.thread_v2[i] = 0;
    }
  }

  // A token as a lexer hands it out.
  static antlr::RefToken token(int type, const std::string& text, int line = 0, int column = 1)
  {
    antlr::RefToken t(new antlr::CommonToken(type, text));
    t->setLine(line);
    t->setColumn(column);
    return t;
  }

  std::string out;  // captured standard output
};
