/*
 * Checks how the code generator's reporting calls turn a kind, a text and a position into a
 * console line, a log entry and a changed error or warning count. Positions are passed with lines
 * counted from zero and printed from one, whether they come as numbers, a descriptor or a token.
 * Line frames and kind words come from the catalogue in the active language, so the fixture
 * creates the catalogue and selects English before building the codegen. The tests compare the
 * captured console text exactly, including what happens to empty, overlong and extreme input.
 */
#include "catalogue.hpp"
#include "codegen.hpp"
#include "log_capture.hpp"

#include <antlr/CommonToken.hpp>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace {

class diagnostics : public captured_output {
 protected:
  // The base class starts the capture first, and TearDown undoes the steps in reverse order, so
  // output is captured for the whole life of the codegen.
  void SetUp() override {
    captured_output::SetUp();
    create_catalogue();
    set_language(LANG_ENGLISH);
    cg = std::make_unique<codegen>();
    cg->srcname = "/work/prog.tc";
  }
  void TearDown() override {
    cg.reset();
    destroy_catalogue();
    captured_output::TearDown();
  }

  static antlr::RefToken token(int line, int column) {
    // The RefToken returned below is reference-counted and takes ownership, so the raw pointer
    // needs no delete.
    auto* t = new antlr::CommonToken(5, "x");
    t->setLine(line);
    t->setColumn(column);
    return antlr::RefToken(t);
  }

  static valdesc at(int line, int column) {
    valdesc v;
    v.line = line;
    // The cast keeps the low 16 bits; a column above 65535 would wrap.
    v.column = static_cast<std::uint16_t>(column);
    return v;
  }

  std::unique_ptr<codegen> cg;
};

TEST_F(diagnostics, line_of_each_kind_in_both_languages) {
  struct row {
    int kind;
    int language;
    const char* line;
    bool error;
  };
  const row rows[] = {
      {REPORT_SEMANTIC, LANG_ENGLISH, "/work/prog.tc(10,5): Semantic Error - bad\n", true},
      {REPORT_SYNTAX, LANG_ENGLISH, "/work/prog.tc(10,5): Syntax Error - bad\n", true},
      {REPORT_WARNING, LANG_ENGLISH, "/work/prog.tc(10,5): Warning - bad\n", false},
      {REPORT_INTERNAL, LANG_ENGLISH, "/work/prog.tc(10,5): internal compiler error - bad\n", true},
      {REPORT_SEMANTIC, LANG_GERMAN, "/work/prog.tc(10,5): Semantik Fehler - bad\n", true},
      {REPORT_SYNTAX, LANG_GERMAN, "/work/prog.tc(10,5): Syntax Fehler - bad\n", true},
      {REPORT_WARNING, LANG_GERMAN, "/work/prog.tc(10,5): Warnung - bad\n", false},
      {REPORT_INTERNAL, LANG_GERMAN, "/work/prog.tc(10,5): Interner Compiler Fehler - bad\n", true},
  };
  for (const auto& r : rows) {
    console.clear();
    log.clear();
    set_language(r.language);
    // One codegen serves every row and its counters keep growing, so each row is compared with the
    // values just before its report.
    int errors = cg->errors, warnings = cg->warnings;
    cg->report(r.kind, "bad", 9, 5);
    EXPECT_EQ(console, r.line);
    EXPECT_EQ(cg->errors, errors + (r.error ? 1 : 0));
    EXPECT_EQ(cg->warnings, warnings + (r.error ? 0 : 1));
    ASSERT_EQ(log.size(), 1u);
    // The log level is warning for all four kinds, even those that count as errors.
    EXPECT_EQ(log[0].level, tarnlog::warning);
    // The log entry lacks the line end that the console line carries.
    EXPECT_EQ(log[0].text + "\n", r.line);
  }
}

TEST_F(diagnostics, positions_from_descriptor_token_and_no_token) {
  cg->report_val(REPORT_SEMANTIC, "v", at(2, 7));
  cg->report_tok(REPORT_SEMANTIC, "t", token(4, 1));
  cg->report_tok(REPORT_WARNING, "none", antlr::nullToken);
  cg->report_str_val(REPORT_SEMANTIC, std::string("sv"), at(0, 3));
  // An empty text is still printed and counted by this form, unlike with report_printf.
  cg->report_str_tok(REPORT_SEMANTIC, std::string(), token(6, 2));
  EXPECT_EQ(console,
            "/work/prog.tc(3,7): Semantic Error - v\n"
            "/work/prog.tc(5,1): Semantic Error - t\n"
            "/work/prog.tc(1,0): Warning - none\n"
            "/work/prog.tc(1,3): Semantic Error - sv\n"
            "/work/prog.tc(7,2): Semantic Error - \n");
  EXPECT_EQ(cg->errors, 4);
  EXPECT_EQ(cg->warnings, 1);
}

TEST_F(diagnostics, before_the_first_marker_the_file_part_is_empty) {
  cg->srcname.clear();
  cg->report(REPORT_SEMANTIC, "x", 0, 0);
  EXPECT_EQ(console, "(1,0): Semantic Error - x\n");
}

TEST_F(diagnostics, text_from_the_catalogue_survives_the_line_lookup) {
  // ids_text keeps one result string; the report looks up its own line after it.
  cg->report(REPORT_SEMANTIC, ids_text("IDS_220"), 0, 1);
  // The message argument points into the catalogue's shared result string, so the report must save
  // it before looking up its frame; otherwise the frame would replace the message.
  EXPECT_EQ(console, "/work/prog.tc(1,1): Semantic Error - no return at end of function\n");
}

TEST_F(diagnostics, printf_forms) {
  cg->report_printf(REPORT_SEMANTIC, at(1, 2), ids_text("IDS_364"), "17");
  EXPECT_EQ(console, "/work/prog.tc(2,2): Semantic Error - Thread Nr: 17 not in allowed range\n");
  console.clear();
  const char* empty = "";
  cg->report_printf(REPORT_SEMANTIC, at(1, 2), empty);
  cg->report_printf(REPORT_SEMANTIC, at(1, 2), "%s", "");
  EXPECT_EQ(console, "") << "an empty text is neither printed nor counted";
  // The one error is from the first call; the two empty reports added none.
  EXPECT_EQ(cg->errors, 1);

  console.clear();
  std::string long_text(700, 'y');
  cg->report_printf(REPORT_WARNING, at(0, 0), "%s", long_text.c_str());
  // The caller's expanded text is cut to 639 of its 700 characters; the position, the kind word
  // and the line end are kept in addition.
  EXPECT_EQ(console, "/work/prog.tc(1,0): Warning - " + std::string(639, 'y') + "\n");
}

TEST_F(diagnostics, framed_format_with_kind_word) {
  cg->report_fmt(REPORT_SEMANTIC, ids_text("IDS_215"), "foo", 2, 4);
  cg->report_fmt_val(REPORT_WARNING, "variable %s unused", "bar", at(0, 9));
  cg->report_fmt_tok(REPORT_SYNTAX, "near %s", "baz", token(5, 6));
  EXPECT_EQ(
      console,
      "/work/prog.tc(3,4): Semantic Error - function name foo already defined as global variable\n"
      "/work/prog.tc(1,9): Warning - variable bar unused\n"
      "/work/prog.tc(6,6): Syntax Error - near baz\n");
  EXPECT_EQ(cg->errors, 2);
  EXPECT_EQ(cg->warnings, 1);

  console.clear();
  set_language(LANG_GERMAN);
  cg->report_fmt(REPORT_SEMANTIC, ids_text("IDS_216"), "main", 0, 1);
  EXPECT_EQ(console, "/work/prog.tc(1,1): Semantik Fehler - Funktion main bereits definiert\n");
}

// With the internal kind these framed forms print nothing in any position variant tried here, but
// each call still raises the error count.
TEST_F(diagnostics, framed_internal_kind_only_counts) {
  cg->report_fmt(REPORT_INTERNAL, ids_text("IDS_298"), "?", 3, 3);
  cg->report_fmt_tok(REPORT_INTERNAL, ids_text("IDS_298"), "?", antlr::nullToken);
  EXPECT_EQ(console, "");
  EXPECT_EQ(cg->errors, 2);
}

TEST_F(diagnostics, framed_format_is_never_a_printf_format_of_its_own) {
  // A stray conversion in the caller's format stays text; "%%" is one percent sign.
  cg->report_fmt(REPORT_SEMANTIC, "%d%% of %s at %n", "x", 0, 0);
  EXPECT_EQ(console, "/work/prog.tc(1,0): Semantic Error - %d% of x at %n\n");
  console.clear();
  // Null format and null name act as empty texts, and the line is still printed.
  cg->report_fmt(REPORT_WARNING, nullptr, nullptr, 0, 0);
  EXPECT_EQ(console, "/work/prog.tc(1,0): Warning - \n");
}

TEST_F(diagnostics, framed_format_keeps_its_159_character_limit) {
  std::string format = "%s " + std::string(200, 'z');
  // The limit applies to the format before expansion. Of the 143 characters left for the caller,
  // "%s " takes three and 140 of the 200 z's fit; the frame's line end is lost with the rest.
  cg->report_fmt(REPORT_SEMANTIC, format.c_str(), "a", 0, 0);
  // 16 characters of frame, then 143 of the caller's format (no line end left).
  std::string expected = "/work/prog.tc(1,0): Semantic Error - a " + std::string(140, 'z');
  EXPECT_EQ(console, expected);
}

TEST_F(diagnostics, internal_errors) {
  cg->internal_error("label number too large", "codegen", 42);
  cg->internal_error_bare("codegen", 0);
  EXPECT_EQ(console,
            "internal compiler error label number too large, in file codegen  line:43\n"
            "internal compiler error , in file codegen  line:1\n");
  EXPECT_EQ(cg->errors, 2);
  ASSERT_EQ(log.size(), 2u);
  // internal_error logs at level error, whereas report logs its internal kind as a warning.
  EXPECT_EQ(log[0].level, tarnlog::error);

  console.clear();
  set_language(LANG_GERMAN);
  cg->internal_error(ids_text("IDS_178"), "codegen", 7);
  EXPECT_EQ(console, "Interner Compiler Fehler Ungültige Opcodes, in Datei codegen  Zeile:8\n");
}

TEST_F(diagnostics, extreme_numbers_do_not_overflow) {
  // Adding one to INT_MAX would be signed overflow, which is undefined, so the printed line number
  // stays at INT_MAX.
  cg->report(REPORT_SEMANTIC, "far", INT_MAX, 1);
  cg->internal_error("x", "codegen", INT_MAX);
  EXPECT_EQ(console, "/work/prog.tc(" + std::to_string(INT_MAX) +
                         ",1): Semantic Error - far\n"
                         "internal compiler error x, in file codegen  line:" +
                         std::to_string(INT_MAX) + "\n");
  // The error counter must saturate in the same way; wrapping to a negative count could hide the
  // errors.
  cg->errors = INT_MAX;
  cg->report(REPORT_SEMANTIC, "more", 0, 0);
  EXPECT_EQ(cg->errors, INT_MAX);
}

}  // namespace
