#pragma once
// A fresh code generator for one test, with standard output and the log captured.
//
//   codegen_harness h;          // anywhere: RAII, restores the globals it touches
//   h.cg.emit = 1;              // or h.begin_emitting()
//   EXPECT_EQ(h.listing(), (lines{"LoadImm8 5"}));
//
//   class my_test : public codegen_fixture {};   // GoogleTest fixture with `cg` and `h`

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codegen.hpp"
#include "tarn_log.hpp"

using lines = std::vector<std::string>;

class codegen_harness {
 public:
  codegen_harness();
  ~codegen_harness();
  codegen_harness(const codegen_harness&) = delete;
  codegen_harness& operator=(const codegen_harness&) = delete;

  std::unique_ptr<codegen> owner;
  codegen& cg;

  // Everything written to standard output since construction or the last clear_output().
  std::string out;
  // Every log record since construction.
  std::vector<tarnlog::record> log;

  // Emission on, as in pass 2, without the start stub.
  void begin_emitting() { cg.emit = 1; }
  // The intermediate code of cg.code (or of the given buffer) as listing lines.
  lines listing() const;
  lines listing(const binobj& buffer) const;
  // Drops the listed code (cg.code emptied, stack depth 0).
  void clear_code();
  // Standard output split into lines (line ends removed).
  lines output_lines() const;
  void clear_output() { out.clear(); }
  // Switches the message language: 1 German, 2 English (creates the catalogue if needed).
  void set_message_language(int lang);
  // Switches the dialect of operator texts and type names: LANG_TARNC or LANG_TARNBASIC.
  void set_dialect(int lang);

 private:
  bool made_catalogue_ = false;
};

class codegen_fixture : public ::testing::Test {
 protected:
  codegen_harness h;
  codegen& cg = h.cg;
};
