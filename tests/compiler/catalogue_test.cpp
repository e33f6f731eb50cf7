/*
 * Checks the compiler's message catalogue: that its German and English texts agree, that lookups
 * follow the active language, and that stored escapes decode as expected. The fixture creates the
 * catalogue before a test and destroys it afterwards, since lookups work on shared global state.
 * The table check walks the entries directly and decodes both texts first, while the lookup tests
 * go through ids_text, whose results share one string. Escape decoding runs without the fixture,
 * from a table of stored and decoded texts.
 */
#include "catalogue.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class catalogue_test : public ::testing::Test {
 protected:
  // A failed assertion here is fatal, so GoogleTest skips the test body instead of running lookups
  // without a catalogue.
  void SetUp() override { ASSERT_NE(create_catalogue(), nullptr); }
  void TearDown() override { destroy_catalogue(); }
};

// The printf conversions of a text, in order ("%%" is no conversion).
std::vector<std::string> conversions(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    std::size_t j = i + 1;
    if (j < text.size() && text[j] == '%') {
      // Stepping onto the second percent sign keeps it from opening a conversion of its own: "%%d"
      // yields nothing, not "%d".
      i = j;
      continue;
    }
    // Skips flags, width, precision and length modifiers, so j stops at the conversion letter.
    // "%-5.2lf" is recorded whole, and a blank counts as a flag, so "% d" is one conversion too.
    while (j < text.size() &&
           std::string_view("-+ #0123456789.*hlLqjzt").find(text[j]) != std::string_view::npos)
      ++j;
    // A text that ends inside a conversion has j at its size; substr then clamps the length and
    // records the unfinished piece.
    out.push_back(text.substr(i, j - i + 1));
    i = j;
  }
  return out;
}

// Every key the compiler's parts print.
const char* const all_keys[] = {
    "IDS_0",   "IDS_1",   "IDS_2",   "IDS_3",   "IDS_4",   "IDS_5",   "IDS_6",   "IDS_7",
    "IDS_8",   "IDS_9",   "IDS_10",  "IDS_11",  "IDS_12",  "IDS_13",  "IDS_14",  "IDS_15",
    "IDS_16",  "IDS_17",  "IDS_18",  "IDS_19",  "IDS_20",  "IDS_21",  "IDS_22",  "IDS_23",
    "IDS_24",  "IDS_25",  "IDS_26",  "IDS_27",  "IDS_28",  "IDS_29",  "IDS_122", "IDS_123",
    "IDS_124", "IDS_133", "IDS_136", "IDS_137", "IDS_141", "IDS_142", "IDS_144", "IDS_151",
    "IDS_152", "IDS_153", "IDS_154", "IDS_156", "IDS_157", "IDS_158", "IDS_162", "IDS_169",
    "IDS_171", "IDS_173", "IDS_175", "IDS_177", "IDS_178", "IDS_179", "IDS_189", "IDS_191",
    "IDS_210", "IDS_211", "IDS_212", "IDS_213", "IDS_214", "IDS_215", "IDS_216", "IDS_217",
    "IDS_218", "IDS_219", "IDS_220", "IDS_221", "IDS_223", "IDS_224", "IDS_225", "IDS_226",
    "IDS_227", "IDS_228", "IDS_229", "IDS_230", "IDS_231", "IDS_232", "IDS_233", "IDS_234",
    "IDS_235", "IDS_238", "IDS_239", "IDS_245", "IDS_252", "IDS_253", "IDS_254", "IDS_257",
    "IDS_259", "IDS_260", "IDS_261", "IDS_262", "IDS_263", "IDS_264", "IDS_265", "IDS_266",
    "IDS_267", "IDS_268", "IDS_270", "IDS_271", "IDS_274", "IDS_275", "IDS_276", "IDS_277",
    "IDS_278", "IDS_279", "IDS_282", "IDS_284", "IDS_287", "IDS_288", "IDS_289", "IDS_290",
    "IDS_291", "IDS_293", "IDS_294", "IDS_295", "IDS_296", "IDS_298", "IDS_300", "IDS_301",
    "IDS_306", "IDS_307", "IDS_308", "IDS_310", "IDS_311", "IDS_312", "IDS_313", "IDS_314",
    "IDS_315", "IDS_316", "IDS_317", "IDS_318", "IDS_319", "IDS_324", "IDS_364", "IDS_373",
    "IDS_382", "IDS_386", "IDS_389", "IDS_396", "IDS_413", "IDS_422", "IDS_423", "IDS_424",
    "IDS_425", "IDS_426", "IDS_427", "IDS_428", "IDS_433", "IDS_437", "IDS_447", "IDS_452",
    "IDS_453", "IDS_458", "IDS_460", "IDS_487", "IDS_498", "IDS_501", "IDS_520", "IDS_521",
    "IDS_900", "IDS_923",
};

TEST_F(catalogue_test, every_key_has_both_texts_with_the_same_conversions) {
  // Keys added later for new messages are checked the same way.
  std::set<std::string> seen;
  for (const auto& e : catalogue_entries()) {
    SCOPED_TRACE(e.key);
    EXPECT_TRUE(seen.insert(e.key).second) << "key twice in the table";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(e.key).rfind("IDS_", 0), 0u);
    std::string german = decode_escapes(e.german);
    std::string english = decode_escapes(e.english);
    EXPECT_FALSE(german.empty());
    EXPECT_FALSE(english.empty());
    // The order counts as well as the set: a caller passes the same arguments whichever language
    // is active, so swapping %s and %d in one text would misread them.
    EXPECT_EQ(conversions(german), conversions(english));
  }
  // Checked in one direction: a listed key must exist, but a table entry absent from the list is
  // no failure.
  for (const char* key : all_keys) EXPECT_TRUE(seen.count(key)) << key << " missing";
}

TEST_F(catalogue_test, lookup_in_both_languages) {
  EXPECT_EQ(active_language(), LANG_ENGLISH);
  EXPECT_STREQ(ids_text("IDS_15"), "%s(%d,%d): Syntax Error - %s\n");
  set_language(LANG_GERMAN);
  EXPECT_STREQ(ids_text("IDS_15"), "%s(%d,%d): Syntax Fehler - %s\n");
  EXPECT_STREQ(ids_text("IDS_25"), "Fehler: Kann von Datei \"%s\" nicht lesen\n");
  // Pieces that stay English in German mode.
  EXPECT_STREQ(ids_text("IDS_2"), "expecting anything but ");
  set_language(7);  // not a language: ignored
  EXPECT_EQ(active_language(), LANG_GERMAN);
  set_language(LANG_ENGLISH);
  EXPECT_STREQ(ids_text("IDS_25"), "Error: Cannot read from file \"%s\"\n");
}

TEST_F(catalogue_test, unknown_keys_give_the_empty_string) {
  EXPECT_STREQ(ids_text("IDS_99999"), "");
  // Keys are case-sensitive.
  EXPECT_STREQ(ids_text("ids_15"), "");
  EXPECT_STREQ(ids_text(""), "");
  EXPECT_STREQ(ids_text(nullptr), "");
  // Starting from "old" shows that a miss clears the target rather than leaving it alone.
  std::string copy = "old";
  ids_text_copy(copy, "IDS_4711");
  EXPECT_EQ(copy, "");
}

TEST_F(catalogue_test, one_result_string_for_all_lookups) {
  const char* first = ids_text("IDS_287");
  const char* second = ids_text("IDS_324");  // longer: the storage must not move
  EXPECT_EQ(first, second);
  // The pointer from the first lookup now reads the text of IDS_324, so a result must be used or
  // copied before the next lookup.
  EXPECT_STREQ(first, "%s(%d,%d): Semantic Error - Operator  '%s' not allowed for type %s\n");
  std::string owned;
  ids_text_copy(owned, "IDS_288");
  ids_text("IDS_289");
  EXPECT_EQ(owned, "Syntax Error") << "a copy is not overwritten";
}

TEST_F(catalogue_test, lookup_without_catalogue_is_english) {
  // TearDown calls destroy_catalogue again after this, so destroying must also work when no
  // catalogue exists.
  destroy_catalogue();
  set_language(LANG_GERMAN);  // nothing to switch
  EXPECT_STREQ(ids_text("IDS_287"), "Warning");
}

TEST(escape_decoding, table) {
  struct row {
    const char* stored;
    // A std::string, because the row for \0 decodes to one zero byte, which a C string would show
    // as empty.
    std::string decoded;
  };
  const row rows[] = {
      {R"(a\nb)", "a\nb"},
      {R"(\r\t\v\a\b\f)", "\r\t\v\a\b\f"},
      {R"(\\ \" \' \?)", "\\ \" ' ?"},
      {R"(\101\0612)", "A12"},  // up to three octal digits
      {R"(\x41\x4a4)", "AJ4"},  // up to two hex digits
      {R"(\q)", "\\q"},         // unknown escape keeps its backslash
      {R"(\xg)", "\\xg"},       // \x without a hex digit
      {R"(end\)", "end\\"},     // a lone backslash at the end stays
      {R"(\0)", std::string(1, '\0')},
      {R"(%d%%\n)", "%d%%\n"},
  };
  for (const auto& r : rows) EXPECT_EQ(decode_escapes(r.stored), r.decoded) << r.stored;
}

}  // namespace
