#pragma once
// A fixture for the directive, driver and syntax-error tests: the global code generator
// with its counters and settings back at their start values, a catalogue in English, and
// standard output captured.

#include <gtest/gtest.h>

#include <antlr/CommonToken.hpp>

#include <new>
#include <string>

#include "catalogue.hpp"
#include "codegen.hpp"
#include "directives.hpp"
#include "output_channels.hpp"

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    create_catalogue();
    set_language(LANG_ENGLISH);
    reset(g_codegen);
    g_dialects = dialect_links();
    g_type_names = tc_type_names.data();
    set_console_capture(&out);
  }

  void TearDown() override {
    set_console_capture(nullptr);
    g_dialects = dialect_links();
    g_type_names = tc_type_names.data();
    reset(g_codegen);
    destroy_catalogue();
  }

  // A fresh code generator: a compilation's tables (functions, globals, labels) must not
  // leak into the next test, as they never outlive one run of the compiler.
  static void reset(codegen& cg) {
    cg.~codegen();
    new (&cg) codegen();
  }

  // A token as a lexer hands it out.
  static antlr::RefToken token(int type, const std::string& text, int line = 0, int column = 1) {
    antlr::RefToken t(new antlr::CommonToken(type, text));
    t->setLine(line);
    t->setColumn(column);
    return t;
  }

  std::string out;  // captured standard output
};
