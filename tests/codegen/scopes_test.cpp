// Block scopes of a function's locals and its goto labels.

#include "decl_script.hpp"

namespace {

class scopes_test : public decl_fixture {};

TEST_F(scopes_test, LevelFollowsTheBlocksAndNeverGoesBelowZero) {
  cg.emit = 0;
  cg.open_scope();  // outside functions: nothing
  cg.close_scope();
  s.function(TYP_VOID, "f", {}, [&] {
    symtable* locals = cg.get_acttbl(SLOT_LOCALS);
    EXPECT_EQ(locals->level, 1);
    s.block([&] {
      EXPECT_EQ(locals->level, 2);
      s.var(TYP_INT, "inner");
    });
    EXPECT_EQ(locals->level, 1);
    // Closing the block lowers the table's level but keeps the entry, so inner can still be found
    // with the level it was declared at.
    EXPECT_EQ(local("f", "inner")->level, 2);
  });
  symtable* locals = function("f")->attach_table(SLOT_LOCALS);
  EXPECT_EQ(locals->level, 0);
  // The finished function is made current again so that close_scope has a table to work on; its
  // level is already 0 and has to stay there.
  cg.act_funworksym = function("f");
  cg.close_scope();
  EXPECT_EQ(locals->level, 0);
  cg.act_funworksym = nullptr;
  EXPECT_EQ(cg.errors, 0);
}

TEST_F(scopes_test, GotoForwardAndBackwardWithinItsFunction) {
  auto label = [&](const char* name, int line) { cg.define_label(script::tok(name, line, 1)); };
  auto go = [&](const char* name, int line) { cg.goto_label(script::tok(name, line, 6)); };
  run([&] {
    s.function(TYP_VOID, "f", {}, [&] {
      s.var(TYP_INT, "top");
      go("later", 1);
      label("top", 2);  // a label may share a local's name
      s.block([&] { go("top", 3); });
      label("later", 4);
    });
    s.function(TYP_VOID, "g", {}, [&] {
      label("later", 6);  // the same name in another function
      go("later", 7);
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  // Label numbers are handed out during compilation, so the expected listings take them from each
  // function's own label table.
  const int later_f = static_cast<int>(
      function("f")->attach_table(SLOT_LABELS)->find("later")->attach_value(SLOT_LABEL));
  const int top_f = static_cast<int>(
      function("f")->attach_table(SLOT_LABELS)->find("top")->attach_value(SLOT_LABEL));
  const int later_g = static_cast<int>(
      function("g")->attach_table(SLOT_LABELS)->find("later")->attach_value(SLOT_LABEL));
  // The int top needs 2 bytes, taken by DecSP 2 and given back by IncSP_8Bit 2 before Ret; g has
  // no locals and so neither instruction.
  EXPECT_EQ(function_listing("f"),
            (lines{"Label 1", "DecSP 2", "Goto " + std::to_string(later_f),
                   "Label " + std::to_string(top_f), "Goto " + std::to_string(top_f),
                   "Label " + std::to_string(later_f), "IncSP_8Bit 2", "Ret"}));
  EXPECT_EQ(function_listing("g"),
            (lines{"Label " + std::to_string(function("g")->attach_value(SLOT_CODE)),
                   "Label " + std::to_string(later_g), "Goto " + std::to_string(later_g), "Ret"}));
}

TEST_F(scopes_test, LabelDefinedTwice) {
  run([&] {
    s.function(TYP_VOID, "f", {}, [&] {
      cg.define_label(script::tok("x", 1, 1));
      cg.define_label(script::tok("x", 2, 1));
    });
  });
  EXPECT_EQ(messages(), (lines{"(3,1): Semantic Error - label x already defined"}));
}

TEST_F(scopes_test, GotoToALabelOfAnotherFunction) {
  run([&] {
    s.function(TYP_VOID, "f", {}, [&] { cg.define_label(script::tok("here", 1, 1)); });
    s.function(TYP_VOID, "g", {}, [&] { cg.goto_label(script::tok("here", 4, 6)); });
  });
  EXPECT_EQ(messages(), (lines{"(5,6): Semantic Error - label here not defined"}));
}

TEST_F(scopes_test, SourceNameIsTheCurrentFile) {
  cg.srcname = "/p/a.tc";
  EXPECT_STREQ(cg.source_name(), "/p/a.tc");
}

}  // namespace
