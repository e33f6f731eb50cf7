// The pragma and thread directives: build settings, message language, the user's
// Warning / Error / Message lines, thread tables, and the Language switch with its nesting.

#include <climits>
#include <sstream>
#include <vector>

#include "TBAS_Lexer.hpp"
#include "TBAS_Parser.hpp"
#include "catalogue.hpp"
#include "codegen_fixture.hpp"
#include "directives.hpp"
#include "token_factory.hpp"

namespace {

class PragmaTest : public codegen_fixture {
 protected:
  void SetUp() override {
    h.set_message_language(LANG_ENGLISH);
    g_dialects = dialect_links();
  }
  // Tests below store links to local parsers and lambdas that capture locals or the fixture;
  // clearing them here leaves none dangling.
  void TearDown() override { g_dialects = dialect_links(); }

  // Token types do not matter to the pragma: it reads the texts and the name's position.
  void pragma(const std::string& name, const std::string& value, int line = 6, int column = 9) {
    cg.pragma(make_token(57, name, line, column), make_token(61, value, line, column + 8));
  }

  // A reference, so clearing it in a test clears the captured output itself.
  std::string& out = h.out;
};

TEST_F(PragmaTest, OptionsSetDebugAndMapFileFromTheirBits) {
  cg.debug = 1;  // as after "-debg"
  pragma("Options", "\"5\"");
  EXPECT_EQ(cg.options, 5);
  EXPECT_EQ(cg.debug, 1);
  EXPECT_EQ(cg.mapfile, 1);
  pragma("Options", "\"0\"");
  EXPECT_EQ(cg.options, 0);
  EXPECT_EQ(cg.debug, 0);
  EXPECT_EQ(cg.mapfile, 0);
  // 60 is binary 111100 and 5 is 101. Both have bit 2 set, giving mapfile 1, but only 5 has bit 0,
  // so debug is 0 here.
  pragma("Options", "\"60\"");
  EXPECT_EQ(cg.options, 60);
  EXPECT_EQ(cg.debug, 0);
  EXPECT_EQ(cg.mapfile, 1);
}

TEST_F(PragmaTest, MalformedOptionsGiveTheWordZero) {
  cg.debug = 1;
  for (const char* value : {"\"x5\"", "5", "\"\"", "\""}) {
    SCOPED_TRACE(value);
    // Preset to a nonzero word, so the zero below proves that a malformed value is stored as 0 and
    // does not keep the earlier setting.
    cg.options = 7;
    pragma("Options", value);
    EXPECT_EQ(cg.options, 0);
    EXPECT_EQ(cg.debug, 0);
  }
}

TEST_F(PragmaTest, ChipWords) {
  pragma("Chip", "\"ORSKA\"");
  EXPECT_EQ(cg.chip, 4);
  EXPECT_EQ(cg.addr_base, 0x8000);
  pragma("Chip", "\"VIRNA\"");
  EXPECT_EQ(cg.chip, 2);
  EXPECT_EQ(cg.addr_base, 0x8000);  // only ORSKA changes the base
  pragma("Chip", "\"VIRNANET\"");
  EXPECT_EQ(cg.chip, 3);
  pragma("Chip", "\"KALDO\"");
  EXPECT_EQ(cg.chip, 1);
  // The chip is 1 from the line above, so a match would show as 4. Wrong case, missing quotes, a
  // missing closing quote and a trailing blank each prevent one.
  for (const char* ignored : {"\"orska\"", "ORSKA", "\"ORSKA", "\"ORSKA \""}) {
    pragma("Chip", ignored);
    EXPECT_EQ(cg.chip, 1) << ignored;
  }
}

TEST_F(PragmaTest, InterpreterLengthAndId) {
  pragma("IPLen", "\"24576\"");
  EXPECT_EQ(cg.iplen, 24576);
  // Unlike Options, a value without a number leaves the earlier length in place.
  pragma("IPLen", "\"abc\"");
  EXPECT_EQ(cg.iplen, 24576);
  pragma("IPLen", "\" 12kB\"");  // as %d reads it: blanks skipped, the rest ignored
  EXPECT_EQ(cg.iplen, 12);
  pragma("IPLen", "\"99999999999\"");  // beyond an int: the largest int, not garbage
  EXPECT_EQ(cg.iplen, INT_MAX);
  pragma("IPLen", "\"-99999999999\"");
  EXPECT_EQ(cg.iplen, INT_MIN);

  // The value is read as hexadecimal and cut to its low 16 bits: 0x1A2B3 becomes 0xA2B3.
  pragma("IPCS", "\"1A2B3\"");
  EXPECT_EQ(cg.ipcs, 0xA2B3);
  pragma("IPCS", "\"zz\"");
  EXPECT_EQ(cg.ipcs, 0xA2B3);
  // Twenty digits exceed any built-in integer of 64 bits, yet the result is still a full 16-bit
  // word.
  pragma("IPCS", "\"FFFFFFFFFFFFFFFFFFFF\"");
  EXPECT_EQ(cg.ipcs, 0xFFFF);
}

TEST_F(PragmaTest, NamesAreExactAndUnknownOnesIgnored) {
  pragma("options", "\"5\"");
  pragma("CHIP", "\"ORSKA\"");
  pragma("Whatever", "\"1\"");
  EXPECT_EQ(cg.options, 0);
  EXPECT_EQ(cg.chip, 1);
  EXPECT_EQ(cg.errors + cg.warnings, 0);
  EXPECT_EQ(out, "");
}

TEST_F(PragmaTest, CompLangSwitchesTheMessageLanguage) {
  pragma("CompLang", "\"LANG_GER\"");
  EXPECT_EQ(active_language(), LANG_GERMAN);
  // Tried while German is active, to show that an unknown name keeps the current language instead
  // of falling back to English.
  pragma("CompLang", "\"LANG_FRA\"");
  EXPECT_EQ(active_language(), LANG_GERMAN);
  pragma("CompLang", "\"LANG_ENG\"");
  EXPECT_EQ(active_language(), LANG_ENGLISH);
}

TEST_F(PragmaTest, UserLinesActInPassTwoOnly) {
  cg.srcname = "/p/a.tc";
  pragma("Warning", "\"check me\"");
  pragma("Error", "\"stop\"");
  pragma("Message", "\"hello\"");
  EXPECT_EQ(out, "");
  EXPECT_EQ(cg.errors + cg.warnings, 0);

  // emit is 0 in pass 1 and 1 in pass 2. Both passes read the same source, so acting in one of
  // them prints and counts each user line once.
  cg.emit = 1;
  pragma("Warning", "\"check me\"", 6, 9);
  pragma("Error", "\"stop\"", 7, 9);
  pragma("Message", "\"hello\"");
  EXPECT_EQ(out,
            "/p/a.tc(7,9): Warning - \"check me\"\n"
            "/p/a.tc(8,9): Semantic Error - \"stop\"\n"
            "Message \"hello\"\n");
  EXPECT_EQ(cg.warnings, 1);
  EXPECT_EQ(cg.errors, 1);
}

TEST_F(PragmaTest, ThreadDirectiveFillsTheTablesInPassOne) {
  valdesc nr, a, b;
  nr.type = a.type = b.type = VAL_DEC;
  nr.val = 13;
  a.val = 2;
  b.val = 3;
  cg.thread_setup(&nr, &a, &b);
  EXPECT_EQ(cg.thread_v1[13], 2);
  EXPECT_EQ(cg.thread_v2[13], 3);
  a.val = 5;
  cg.thread_setup(&nr, &a, &b);  // a later directive replaces the values
  EXPECT_EQ(cg.thread_v1[13], 5);

  // In pass 2 the directive is read again but must not write: the 9 is dropped and the 5 from pass
  // 1 remains.
  cg.emit = 1;
  a.val = 9;
  cg.thread_setup(&nr, &a, &b);
  EXPECT_EQ(cg.thread_v1[13], 5);
  EXPECT_EQ(cg.errors, 0);
}

TEST_F(PragmaTest, ThreadNumbersOutsideTheTableAreErrors) {
  struct bad {
    uint16_t kind;
    int32_t val;
    const char* named;
  };
  // Slot 13 is accepted in the test above, so 14 is the first number past the end. The last two
  // rows need the kind as well as the value: 3000000000 is negative as an int32_t, and the low 32
  // bits of 4294967301 are 5, a valid slot.
  const bad cases[] = {
      {VAL_DEC, 14, "14"},
      {VAL_DEC, -1, "-1"},
      {VAL_DWORD, static_cast<int32_t>(3000000000u), "3000000000"},  // unsigned, above an int
      {VAL_OVERFLOW, 5, "4294967301"},  // 2^32 + 5: beyond 32 bits, not thread 5
  };
  cg.srcname = "t.tc";
  for (const bad& c : cases) {
    SCOPED_TRACE(c.named);
    out.clear();
    cg.errors = 0;
    valdesc nr, a, b;
    nr.type = c.kind;
    nr.val = c.val;
    // A number that fits no type keeps its text, as the literal rule leaves it.
    if (c.kind == VAL_OVERFLOW) nr.str = cg.keep_text("4294967301");
    nr.line = 2;
    nr.column = 9;
    a.val = 7;
    cg.thread_setup(&nr, &a, &b);
    EXPECT_EQ(out, std::string("t.tc(3,9): Semantic Error - Thread Nr: ") + c.named +
                       " not in allowed range\n");
    EXPECT_EQ(cg.errors, 1);
    // A refused directive must leave the table alone; the 7 in a.val would show up here if it had
    // been stored.
    for (int i = 0; i < THREAD_SLOTS; ++i) EXPECT_EQ(cg.thread_v1[i], 0);
  }
}

// The Language switch, with recording stand-ins for the two start rules.
class LanguageSwitchTest : public PragmaTest {
 protected:
  void SetUp() override {
    PragmaTest::SetUp();
    g_dialects.tc_program = [this] { calls.push_back("TarnC"); };
    g_dialects.tbas_program = [this] { calls.push_back("TarnBasic"); };
  }
  std::vector<std::string> calls;
};

TEST_F(LanguageSwitchTest, StartsTheNamedDialectAndItsTypeNames) {
  pragma("Language", "\"TarnBasic\"");
  // Checked after the nested start rule has returned: the switch is not undone on return.
  EXPECT_EQ(cg.language, LANG_TARNBASIC);
  EXPECT_EQ(g_type_names, tbas_type_names.data());
  pragma("Language", "\"TarnC\"");
  EXPECT_EQ(cg.language, LANG_TARNC);
  EXPECT_EQ(g_type_names, tc_type_names.data());
  pragma("Language", "\"TarnC\"");  // also when it is the current dialect
  pragma("Language", "\"tarnc\"");
  pragma("Language", "TarnBasic");
  EXPECT_EQ(calls, (std::vector<std::string>{"TarnBasic", "TarnC", "TarnC"}));
  EXPECT_EQ(g_dialects.depth, 0);
}

TEST_F(LanguageSwitchTest, EmptiesTheLookAheadOfBothParsers) {
  std::istringstream tc_text("#pragma one two"), tbas_text("#thread 1, 2");
  TBAS_Lexer tc_lexer(tc_text), tbas_lexer(tbas_text);
  TBAS_Parser tc(tc_lexer), tbas(tbas_lexer);
  ASSERT_EQ(tc.LT(1)->getText(), "#");
  ASSERT_EQ(tbas.LT(2)->getText(), "thread");
  // A mark and a nonzero guessing level imitate a switch met during a syntactic predicate; both
  // must be dropped with the buffered tokens.
  tc.mark();
  tbas.getInputState()->guessing = 2;
  g_dialects.tc_parser = &tc;
  g_dialects.tbas_parser = &tbas;
  std::vector<std::string> seen;
  // The checks run inside the start rule, because the nested parse must already find the
  // look-ahead emptied.
  g_dialects.tbas_program = [&] {
    seen.push_back(tc.LT(1)->getText());
    seen.push_back(tbas.LT(1)->getText());
    EXPECT_EQ(tbas.getInputState()->guessing, 0);
  };
  pragma("Language", "\"TarnBasic\"");
  // The tokens read ahead are gone; each parser goes on with its lexer's next token.
  EXPECT_EQ(seen, (std::vector<std::string>{"pragma", "1"}));
}

TEST_F(LanguageSwitchTest, NestsUpToTheLimitThenReportsOnce) {
  int deepest = 0;
  auto again = [&](const char* dialect) {
    // The dialect is captured by value, since the parameter of again is gone by the time the rule
    // runs.
    return [&, dialect] {
      deepest = std::max(deepest, g_dialects.depth);
      pragma("Language", dialect, 40, 9);
    };
  };
  g_dialects.tc_program = again("\"TarnBasic\"");
  g_dialects.tbas_program = again("\"TarnC\"");
  cg.srcname = "deep.tc";
  // Each rule issues one further switch, so the two dialects call each other until the limit. The
  // innermost switch is refused without starting a rule, and the chain then unwinds, which leaves
  // exactly one error.
  pragma("Language", "\"TarnC\"");
  EXPECT_EQ(deepest, MAX_LANGUAGE_NESTING);
  EXPECT_EQ(cg.errors, 1);
  EXPECT_EQ(out, "deep.tc(41,9): Semantic Error - Language switches nested deeper than " +
                     std::to_string(MAX_LANGUAGE_NESTING) + "\n");
  EXPECT_EQ(g_dialects.depth, 0);
}

TEST_F(LanguageSwitchTest, DepthIsRestoredWhenTheNestedParseThrows) {
  g_dialects.tbas_program = [] { throw std::runtime_error("read error"); };
  EXPECT_THROW(pragma("Language", "\"TarnBasic\""), std::runtime_error);
  // If the exception skipped the decrement, later switches would start from a higher depth and
  // reach the limit too early.
  EXPECT_EQ(g_dialects.depth, 0);
}

}  // namespace
