// Sizes beyond the module's 16-bit addresses, refused bindings, the call depth, the
// address rule of ptr parameters, and the copies that would overwrite memory.

#include <algorithm>
#include <tuple>

#include "decl_script.hpp"

namespace {

class limits_test : public decl_fixture {
 protected:
  lines body(const char* fn = "main") { return decl_fixture::body(fn); }
};

TEST_F(limits_test, HugeDimensionsAreAnErrorNeverAWrappedSize) {
  run([&] {
    s.var(TYP_LONG, "a", {65535, 65535}, {}, 0, 1, 5);
    s.var(TYP_INT, "b", {65535}, {}, 0, 2, 5);
    s.var(TYP_LONG, "c", std::vector<long long>(16, 65535), {}, 0, 3, 5);
    s.var(TYP_LONG, "fl", {65535, 65535}, {s.num(1)}, MOD_FLASH, 4, 5);
    s.var(TYP_CHAR, "ok", {32767}, {}, 0, 5, 5);
    s.var(TYP_INT, "edge", {16384}, {}, 0, 6, 5);
  });
  EXPECT_EQ(
      messages(),
      (lines{
          "(2,5): Semantic Error - variable a is too large: 17179344900 bytes, at most 65535 are "
          "allowed",
          "(3,5): Semantic Error - variable b is too large: 131070 bytes, at most 65535 are "
          "allowed",
          "(4,5): Semantic Error - variable c is too large: 4611686018427387904 bytes, at most "
          "65535 are allowed",
          "(5,5): Semantic Error - variable fl is too large: 17179344900 bytes, at most 65535 are "
          "allowed",
      }));
  EXPECT_EQ(global("a")->size, 0);
  EXPECT_EQ(global("fl")->attach_block(SLOT_INIT_DATA), nullptr);  // nothing was allocated for it
  EXPECT_EQ(global("ok")->size, 32767);
  EXPECT_EQ(global("edge")->size, 32768);
  EXPECT_EQ(cg.global_size, 65535);
}

TEST_F(limits_test, GlobalAreaAboveTheLimitIsReportedOnce) {
  run([&] {
    s.var(TYP_CHAR, "a", {40000});
    s.var(TYP_CHAR, "b", {30000}, {}, 0, 2, 5);
    s.var(TYP_CHAR, "c", {10}, {}, 0, 3, 5);
  });
  EXPECT_EQ(messages(),
            (lines{"(3,5): Semantic Error - global variables take more than 65535 bytes with b"}));
}

struct frame_limit_case {
  int chip;
  std::vector<long long> locals;  // char arrays
  std::vector<param_decl> params;
  std::string message;  // "" when the frame fits
};

class frame_limit_test : public limits_test,
                         public ::testing::WithParamInterface<frame_limit_case> {};

TEST_P(frame_limit_test, FrameAboveTheLimitIsAnError) {
  const frame_limit_case& c = GetParam();
  cg.chip = c.chip;
  run([&] {
    s.function(
        TYP_VOID, "f", c.params,
        [&] {
          int n = 0;
          for (long long size : c.locals)
            s.var(TYP_CHAR, ("v" + std::to_string(n++)).c_str(), {size});
        },
        6);
  });
  if (c.message.empty()) {
    EXPECT_EQ(cg.errors, 0) << h.out;
  } else {
    EXPECT_EQ(messages(), (lines{c.message}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, frame_limit_test,
    ::testing::Values(
        frame_limit_case{1,
                         {40000, 30000},
                         {},
                         "(8,1): Semantic Error - frame of function f is too large: 70002 "
                         "bytes, at most 65535 are allowed"},
        frame_limit_case{1, {65533}, {}, ""},
        frame_limit_case{1,
                         {65533},
                         {{TYP_INT, "p"}},
                         "(8,1): Semantic Error - frame of function f is too large: "
                         "65537 bytes, at most 65535 are allowed"},
        frame_limit_case{4, {65527}, {}, ""},
        frame_limit_case{
            4,
            {65529},
            {},
            "(8,1): Semantic Error - frame of function f is too large: 65536 bytes, at "
            "most 65535 are allowed"}));

TEST_F(limits_test, RefusedBindingsBindNothing) {
  const valdesc too_big = s.num(300);
  const valdesc negative = s.num(-1);
  const valdesc real = s.flt("1.5");
  const valdesc number = s.num(5);
  const valdesc ok = s.num(255);
  const valdesc other = s.num(60000);
  cg.emit = 0;
  s.prototype(TYP_VOID, "a", {}, &too_big);
  s.prototype(TYP_VOID, "b", {}, &negative);
  s.prototype(TYP_VOID, "c", {}, &real);
  s.prototype(TYP_VOID, "d", {}, nullptr, &number);
  s.prototype(TYP_VOID, "e", {}, &ok);
  s.prototype(TYP_VOID, "f", {}, &other);
  EXPECT_EQ(messages(), (lines{"(1,0): Semantic Error - maximal value is 255",
                               "(1,0): Semantic Error - maximal value is 255",
                               "(1,0): Semantic Error - only integer constants allowed",
                               "(1,0): Semantic Error - only string constants allowed"}));
  for (const char* name : {"a", "b", "c", "d"}) {
    EXPECT_FALSE(function(name)->flags & (MOD_GENFUNC | MOD_ASM)) << name;
    EXPECT_GT(function(name)->attach_value(SLOT_CODE), 0) << name;  // an ordinary code label
  }
  EXPECT_TRUE(function("e")->flags & MOD_GENFUNC);
  EXPECT_EQ(function("e")->attach_value(SLOT_CODE), 255);
  EXPECT_EQ(function("f")->attach_value(SLOT_CODE), 60000);
}

TEST_F(limits_test, AssemblerNameHasOneOwner) {
  // Pass 1 hands each name to its entry; pass 2 makes new copies that the code generator
  // frees; a refused definition leaves its name with the code generator. Run under the
  // sanitizers this shows that no name is freed twice or lost.
  const valdesc first = s.str("r1");
  const valdesc second = s.str("r2");
  run([&] {
    s.prototype(TYP_VOID, "x", {}, nullptr, &first);
    s.prototype(TYP_VOID, "y", {}, nullptr, &second);
    s.function(TYP_VOID, "main", {}, nullptr);
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  EXPECT_STREQ(static_cast<const char*>(function("x")->attach_block(SLOT_CODE)), "\"r1\"");
  EXPECT_STREQ(static_cast<const char*>(function("y")->attach_block(SLOT_CODE)), "\"r2\"");
  cg.emit = 0;
  s.prototype(TYP_VOID, "x", {}, nullptr, &second);  // IDS_216: the entry keeps its own name
  EXPECT_STREQ(static_cast<const char*>(function("x")->attach_block(SLOT_CODE)), "\"r1\"");
  EXPECT_EQ(cg.errors, 1);
}

TEST_F(limits_test, CallDepthReturnsToZeroAfterAnUnknownCallee) {
  run([&] {
    s.prototype(TYP_VOID, "f", {{TYP_INT, "a"}});
    s.function(TYP_VOID, "main", {}, [&] {
      s.stmt([&] { s.call("f", {s.cl("missing", {s.k(1)})}); });
      EXPECT_EQ(cg.nested_calls, 0);
    });
  });
  EXPECT_EQ(cg.nested_calls, 0);
  EXPECT_EQ(messages()[0], "(1,0): Semantic Error - function missing not defined ");
}

TEST_F(limits_test, OnlyAWholeVariableArgumentPassesItsAddressToAPtrParameter) {
  run([&] {
    s.prototype(TYP_VOID, "f", {{TYP_VARPTR, "p"}});
    s.prototype(TYP_INT, "g", {{TYP_INT, "v"}});
    s.function(TYP_VOID, "main", {}, [&] {
      s.var(TYP_INT, "a", {4});
      s.var(TYP_INT, "i");
      s.var(TYP_INT, "x");
      s.stmt([&] { s.call("f", {s.ld("x")}); });                        // address of x
      s.stmt([&] { s.call("f", {s.ld("a", {s.ld("i")}, 0)}, 0, 0); });  // i is a value
      s.stmt([&] { s.call("f", {s.cl("g", {s.ld("x")})}); });           // x is g's value
    });
  });
  // F = 12: a at offset 4, i at 2, x at 0.
  const lines code = body();
  EXPECT_EQ(lines(code.begin(), code.begin() + 4),
            (lines{"LoadAdrStRel 0", "WriteSP2", "Call 1", "IncSP_8Bit 2"}));
  EXPECT_EQ(code[4], "LoadStRel16 2");  // the index i, loaded as its value
  // a[i] is an element value, no address: refused as the argument of a ptr parameter, and
  // then too few arguments.
  EXPECT_EQ(
      messages(),
      (lines{"(1,0): Semantic Error - parameter nr 1 of function \"f\" has to be of type pointer",
             "(1,0): Semantic Error - not enough arguments for call of function f",
             "(1,0): Semantic Error - parameter nr 1 of function \"f\" has to be of type pointer",
             "(1,0): Semantic Error - not enough arguments for call of function f"}));
  // g(x): x pushed as a value for g.
  const auto g_call = std::find(code.begin(), code.end(), "Call 2");
  ASSERT_NE(g_call, code.end());
  EXPECT_EQ(*(g_call - 2), "LoadStRel16 0");
}

TEST_F(limits_test, AssemblerRoutineNameIsNoValue) {
  const valdesc name = s.str("r");
  run([&] {
    s.prototype(TYP_VOID, "am", {}, nullptr, &name);
    s.prototype(TYP_VOID, "k", {{TYP_LONG, "fp"}});
    s.function(TYP_VOID, "main", {},
               [&] { s.stmt([&] { s.call("k", {[&] { return s.load("am", {}, 0, 2, 7); }}); }); });
  });
  EXPECT_EQ(messages(), (lines{"(3,7): Semantic Error - internal library calls not allowed"}));
}

TEST_F(limits_test, FlashArrayCopyNeedsTheSameElementType) {
  run([&] {
    s.var(TYP_CHAR, "t", {4}, {s.num(1)}, MOD_FLASH);
    s.var(TYP_INT, "r", {4});
    s.function(TYP_VOID, "main", {}, [&] { s.assign("r", {}, s.ld("t"), 2, 3); });
  });
  EXPECT_EQ(messages(), (lines{"(3,3): Semantic Error - only arrays with same dimensions can be "
                               "assigned to each other"}));
}

TEST_F(limits_test, StringLongerThanItsArrayIsAnError) {
  run([&] {
    s.var(TYP_CHAR, "b", {3});
    s.function(TYP_VOID, "main", {}, [&] {
      s.assign("b", {}, s.s("ab"));
      s.assign("b", {}, s.s("abc"), 3, 3);
    });
  });
  EXPECT_EQ(messages(),
            (lines{"(4,3): Semantic Error - array variable b too small for string constant"}));
  EXPECT_EQ(body(), (lines{"LoadAdrTopRel 3", "StorageCopy 2"}));  // only the copy that fits
}

}  // namespace

namespace {

// A char, byte, int or word parameter keeps a value of its type on every chip. Chips 1 to 3
// hold it in a slot of its own width; chip 4 holds it in the last bytes of a 4-byte slot
// that loads read whole, so each write in the value's own width (the caller's, a store, an
// increment or decrement) is followed by a refill of the whole slot from those bytes.
using narrow_case = std::tuple<uint16_t, int>;  // parameter type, chip

class narrow_parameter_test : public limits_test,
                              public ::testing::WithParamInterface<narrow_case> {};

TEST_P(narrow_parameter_test, WritesWrapInTheParametersOwnWidth) {
  const auto [type, chip] = GetParam();
  cg.chip = chip;
  run([&] {
    s.function(TYP_VOID, "f", {{type, "p"}}, [&] {
      s.assign("p", {}, s.k(5));
      s.stmt([&] { s.load("p", {}, LOAD_POST_INC); });
      s.stmt([&] { s.load("p", {}, LOAD_PRE_DEC); });
      s.stmt([&] { s.load("p"); });
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  const bool wide = type == TYP_INT || type == TYP_WORD;
  const std::string bits = wide ? "16" : "8";
  const bool sign = type == TYP_CHAR || (type == TYP_INT && chip == 4);
  const std::string load = "LoadStRel" + bits + (sign ? "_SExt" : "");
  // F = 0, P = the slot: p at R (chips 1 to 3) or at 4 with its value at 4 + 4 - size.
  const int r = chip == 1 ? 2 : (chip == 4 ? 4 : 3);
  const int value = chip == 4 ? (wide ? 6 : 7) : r;
  const std::string at = " " + std::to_string(value);
  lines refill;
  if (chip == 4) refill = {load + at, "StoreStRel32 4"};
  lines expected = refill;
  auto add = [&](lines more, bool then_refill) {
    expected.insert(expected.end(), more.begin(), more.end());
    if (then_refill) expected.insert(expected.end(), refill.begin(), refill.end());
  };
  add({"LoadImm8 5", "StoreStRel" + bits + at}, true);
  add({"LoadAdrStRel" + at, "AddAdr" + bits + "SigPst 1"}, true);
  add({"Drop 1", "LoadAdrStRel" + at, "AddAdr" + bits + "SigPre 255"}, true);
  add({"Drop 1", chip == 4 ? "LoadStRel32 4" : load + at, "Drop 1"}, false);
  EXPECT_EQ(body("f"), expected);
}

INSTANTIATE_TEST_SUITE_P(TypesAndChips, narrow_parameter_test,
                         ::testing::Combine(::testing::Values(TYP_CHAR, TYP_BYTE, TYP_INT,
                                                              TYP_WORD),
                                            ::testing::Values(1, 2, 4)));

}  // namespace

namespace {

class ptr_parameter_test : public limits_test, public ::testing::WithParamInterface<int> {};

TEST_P(ptr_parameter_test, ParametersGivenForAPtrParameter) {
  cg.chip = GetParam();
  run([&] {
    s.prototype(TYP_VOID, "take", {{TYP_VARPTR, "q"}});
    s.function(TYP_VOID, "f", {{TYP_VARPTR, "p"}, {TYP_INT, "n"}}, [&] {
      s.stmt([&] { s.call("take", {s.ld("p")}); });  // the address p holds
      s.stmt([&] { s.call("take", {s.ld("n")}); });  // the address of n's value
    });
  });
  ASSERT_EQ(cg.errors, 0) << h.out;
  const bool big = cg.chip == 4;
  const int r = cg.chip == 1 ? 2 : (big ? 4 : 3);
  const int p = big ? r + 8 - 4 : r + 4 - 2;  // F = 0: F + R + P - end offset
  const int n = big ? r + 8 - 8 : r + 4 - 4;
  const std::string write = big ? "WriteSP4" : "WriteSP2";
  // On chip 4 n's slot is refilled from its value on entry and after the call that was
  // given the value's address.
  const lines refill_n{"LoadStRel16_SExt " + std::to_string(n + 2),
                       "StoreStRel32 " + std::to_string(n)};
  lines expected = big ? refill_n : lines{};
  expected.insert(
      expected.end(),
      {std::string(big ? "LoadStRel32 " : "LoadStRel16 ") + std::to_string(p), write, "Call 1",
       big ? "IncSP_8Bit 4" : "IncSP_8Bit 2", "LoadAdrStRel " + std::to_string(big ? n + 2 : n),
       write, "Call 1", big ? "IncSP_8Bit 4" : "IncSP_8Bit 2"});
  if (big) expected.insert(expected.end(), refill_n.begin(), refill_n.end());
  EXPECT_EQ(body("f"), expected);
}

INSTANTIATE_TEST_SUITE_P(Chips, ptr_parameter_test, ::testing::Values(1, 2, 4));

TEST_F(limits_test, ExternFunctionWithoutTypeReturnsAValue) {
  run([&] {
    cg.reset_decl(0);
    cg.set_type(16);  // what "extern" leaves without a return type
    cg.begin_function(script::tok("ext", 0, 12));
    cg.open_scope();
    cg.close_scope();
    cg.end_function(script::tok("}", 2, 1));
    s.function(TYP_VOID, "main", {}, nullptr);
  });
  EXPECT_EQ(function("ext")->type, 16);
  EXPECT_EQ(messages(),
            (lines{"(3,1): Warning - function ext can reach its end without return: it returns "
                   "0 there"}));
}

TEST_F(limits_test, NoExpectedParameterFromDepthTwentyOn) {
  // take(id(id(...id(x)...))) with take at depth 20: x is not turned into its address there.
  run([&] {
    s.prototype(TYP_INT, "id", {{TYP_INT, "v"}});
    s.prototype(TYP_INT, "take", {{TYP_VARPTR, "q"}});
    s.function(TYP_VOID, "main", {}, [&] {
      s.var(TYP_INT, "x");
      std::function<valdesc(int)> nest = [&](int depth) -> valdesc {
        if (depth == 20) return s.call("take", {s.ld("x")});
        return s.call("id", {[&, depth] { return nest(depth + 1); }});
      };
      s.stmt([&] { nest(1); });
    });
  });
  EXPECT_EQ(
      messages(),
      (lines{
          "(1,0): Semantic Error - parameter nr 1 of function \"take\" has to be of type pointer",
          "(1,0): Semantic Error - not enough arguments for call of function take"}));
  EXPECT_EQ(cg.nested_calls, 0);
}

}  // namespace
