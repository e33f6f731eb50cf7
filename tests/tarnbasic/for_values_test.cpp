// A For statement's start, end and step values are loaded as Integer values, the counter's
// type: a Long, ULong or Single value is converted, never stored as the low half of its bits.
#include <gtest/gtest.h>

#include "codegen_fixture.hpp"
#include "tbas_parser_support.hpp"

namespace {

class TbasForValues : public codegen_fixture {};

valdesc constant(uint16_t kind, int32_t value) {
  valdesc v;
  v.type = kind;
  v.val = value;
  return v;
}

valdesc on_stack(uint16_t type) {
  valdesc v;
  v.type = type;
  return v;
}

TEST_F(TbasForValues, ValuesOfEveryKind) {
  valdesc single = constant(VAL_FLOAT, 0);
  single.set_fval(2.75f);
  const struct {
    const char* what;
    valdesc value;
    lines code;
  } cases[] = {
      {"a small constant as before", constant(VAL_LONG, 5), {"LoadImm8 5"}},
      {"an Integer constant", constant(VAL_LONG, 300), {"LoadImm16 300"}},
      {"a Long constant, brought into range", constant(VAL_LONG, 70000), {"LoadImm16 4464"}},
      {"a Single constant, truncated", single, {"LoadImm16 2"}},
      {"an Integer value", on_stack(TYP_INT), {}},
      {"a Word value", on_stack(TYP_WORD), {}},
      {"a Long value", on_stack(TYP_LONG), {"ConvGLX 4"}},
      {"a ULong value", on_stack(TYP_DWORD), {"ConvGLX 6"}},
      {"a Single value", on_stack(TYP_FLOAT), {"ConvGLX 0"}},
  };
  h.begin_emitting();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    h.clear_code();
    valdesc v = c.value;
    tbas_load_for_value(cg, &v);
    EXPECT_EQ(h.listing(), c.code);
    EXPECT_NE(v.type, TYP_LONG);
    EXPECT_NE(v.type, TYP_FLOAT);
  }
}

TEST_F(TbasForValues, NothingWhileNoCodeIsEmitted) {
  valdesc v = on_stack(TYP_LONG);
  tbas_load_for_value(cg, &v);
  EXPECT_EQ(h.listing(), lines{});
  EXPECT_EQ(v.type, TYP_LONG);
}

}  // namespace
