// The pragma and thread directives: build settings, the message language, the switch
// between the two dialects, the user's Warning / Error / Message lines and the thread
// tables of the byte-code header.

#include "directives.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "catalogue.hpp"
#include "codegen.hpp"
#include "output_channels.hpp"

dialect_links g_dialects;

namespace {

// A value of the form double quote, number: the number as a quoted "%d" (base 10) or "%x"
// (base 16) would read it, without the undefined results of an overflow. Decimal numbers
// beyond the int range are taken as INT_MIN or INT_MAX; hexadecimal ones keep their low
// 32 bits. False when the text after the quote holds no number.
bool read_quoted_number(const std::string& value, int base, int32_t& number) {
  if (value.empty() || value[0] != '"') return false;
  const char* start = value.c_str() + 1;
  char* end = nullptr;
  errno = 0;
  if (base == 10) {
    const long long n = std::strtoll(start, &end, 10);
    if (end == start) return false;
    number = n < INT_MIN ? INT_MIN : n > INT_MAX ? INT_MAX : static_cast<int32_t>(n);
  } else {
    const unsigned long long n = std::strtoull(start, &end, 16);
    if (end == start) return false;
    number = static_cast<int32_t>(static_cast<uint32_t>(n));
  }
  return true;
}

// Leaves the depth as it was however the nested parse ends.
struct nesting_guard {
  explicit nesting_guard(int& depth) : depth_(depth) { ++depth_; }
  ~nesting_guard() { --depth_; }
  nesting_guard(const nesting_guard&) = delete;
  nesting_guard& operator=(const nesting_guard&) = delete;
  int& depth_;
};

// The lexer of the dialect taking over reads on where the other one stopped: from the
// characters that one had taken from the shared source for its look-ahead without using
// them (what follows the Language line's value, such as its line end), and at its line and
// column, so that both forms of the line, with and without a second word, count the same.
void hand_over_source(int from, int to) {
  if (from == to) return;
  const bool to_tarnc = to == LANG_TARNC;
  antlr::CharScanner* old_lexer = to_tarnc ? g_dialects.tbas_lexer : g_dialects.tc_lexer;
  antlr::CharScanner* next_lexer = to_tarnc ? g_dialects.tc_lexer : g_dialects.tbas_lexer;
  source_char_buffer* old_chars = to_tarnc ? g_dialects.tbas_chars : g_dialects.tc_chars;
  source_char_buffer* next_chars = to_tarnc ? g_dialects.tc_chars : g_dialects.tbas_chars;
  if (old_chars && next_chars) old_chars->hand_over(*next_chars);
  if (old_lexer && next_lexer) {
    next_lexer->setLine(old_lexer->getLine());
    next_lexer->setColumn(old_lexer->getColumn());
  }
}

// The Language switch: the rest of the input is parsed by the named dialect's start rule,
// nested inside the rule that read the pragma.
void switch_dialect(codegen& cg, int language, const antlr::RefToken& name) {
  const std::function<void()>& program =
      language == LANG_TARNC ? g_dialects.tc_program : g_dialects.tbas_program;
  if (g_dialects.depth >= MAX_LANGUAGE_NESTING) {
    std::string text;
    ids_text_copy(text, "IDS_900");
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, text.c_str(), MAX_LANGUAGE_NESTING);
    cg.report(REPORT_SEMANTIC, buffer, name->getLine(), name->getColumn());
    return;
  }
  empty_lookahead(g_dialects.tc_parser);
  empty_lookahead(g_dialects.tbas_parser);
  hand_over_source(cg.language, language);
  cg.language = language;
  g_type_names = language == LANG_TARNC ? tc_type_names.data() : tbas_type_names.data();
  if (!program) return;
  nesting_guard guard(g_dialects.depth);
  program();
}

}  // namespace

void empty_lookahead(antlr::Parser* parser) {
  if (parser) parser->getInputState()->reset();
}

int marker_number(const std::string& text) {
  long long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > MAX_MARKER_LINE) return MAX_MARKER_LINE;
  }
  return static_cast<int>(n);
}

void set_marker_line(antlr::CharScanner& lexer, const std::string& number_text) {
  lexer.setLine(marker_number(number_text) - 1);
}

int64_t directive_value(const valdesc& value) {
  if (value.type == VAL_DWORD) return value.uval();
  return value.val;
}

void codegen::pragma(antlr::RefToken name, antlr::RefToken value) {
  if (!name || !value) return;
  const std::string n = name->getText();
  const std::string v = value->getText();
  int32_t number = 0;

  if (n == "IPLen" && read_quoted_number(v, 10, number)) iplen = number;
  if (n == "IPCS" && read_quoted_number(v, 16, number))
    ipcs = static_cast<uint16_t>(number & 0xFFFF);
  if (n == "Options") {
    debug = 0;
    mapfile = 0;
    if (!read_quoted_number(v, 10, number)) number = 0;
    if (number & OPT_DEBUG) debug = 1;
    if (number & OPT_MAPFILE) mapfile = 1;
    options = number;
  }
  if (n == "Chip" && v.size() >= 2 && v.front() == '"' && v.back() == '"') {
    // The model's word, compared with its quotes. Only a model with a code base of its own
    // sets the base; the others leave it as it was.
    if (const chip_info* model = find_chip_word(std::string_view(v).substr(1, v.size() - 2))) {
      chip = model->number;
      if (model->code_base != 0) addr_base = static_cast<int>(model->code_base);
    }
  }
  if (n == "CompLang") {
    if (v == "\"LANG_GER\"")
      set_language(LANG_GERMAN);
    else if (v == "\"LANG_ENG\"")
      set_language(LANG_ENGLISH);
  }
  if (n == "Language") {
    if (v == "\"TarnC\"")
      switch_dialect(*this, LANG_TARNC, name);
    else if (v == "\"TarnBasic\"")
      switch_dialect(*this, LANG_TARNBASIC, name);
  }

  const int at_line = name->getLine();
  const int at_column = name->getColumn();
  if (emit == 1) {
    if (n == "Warning") report(REPORT_WARNING, v.c_str(), at_line, at_column);
    if (n == "Error") report(REPORT_SEMANTIC, v.c_str(), at_line, at_column);
    if (n == "Message") con_print("Message %s\n", v.c_str());
  }
}

void codegen::thread_setup(valdesc* number, valdesc* first, valdesc* second) {
  if (emit == 1 || !number || !first || !second) return;
  // A number too large for any type names no thread; it is reported as written.
  const int64_t n = number->type == VAL_OVERFLOW ? INT64_MAX : directive_value(*number);
  if (n < 0 || n >= THREAD_SLOTS) {
    std::string text;
    ids_text_copy(text, "IDS_364");
    report_printf(REPORT_SEMANTIC, *number, text.c_str(), constant_text(*number).c_str());
    return;
  }
  // The header keeps each value in 16 bits: a larger one is refused, not cut.
  bool in_range = true;
  for (const valdesc* value : {first, second}) {
    const int64_t v = value->type == VAL_OVERFLOW ? INT64_MAX : directive_value(*value);
    if (v < 0 || v > 65535) {
      std::string text;
      ids_text_copy(text, "IDS_960");
      report_printf(REPORT_SEMANTIC, *value, text.c_str(), constant_text(*value).c_str());
      in_range = false;
    }
  }
  if (!in_range) return;
  thread_v1[n] = static_cast<int>(directive_value(*first));
  thread_v2[n] = static_cast<int>(directive_value(*second));
}
