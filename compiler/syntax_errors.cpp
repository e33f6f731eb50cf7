// Syntax-error reports: the texts for the run time's mismatched-token and
// no-viable-alternative exceptions, built from catalogue pieces in the active language.

#include "syntax_errors.hpp"

#include <antlr/MismatchedTokenException.hpp>
#include <antlr/NoViableAltException.hpp>

#include <cstdio>
#include <string_view>
#include <typeinfo>

#include "catalogue.hpp"
#include "codegen.hpp"

namespace {

std::string piece(const char* key) {
  std::string text;
  ids_text_copy(text, key);
  return text;
}

// Token names that are words of one language are shown in the active one; every other
// name (upper-case token names, punctuation, quoted keywords) is the same in both.
struct worded_name {
  const char* name;
  const char* key;
};
constexpr worded_name worded_names[] = {
    {"Symbolnamen", "IDS_980"},  // the identifier, in both dialects' name tables
};

std::string token_name(int type, const char* const* names, int count) {
  if (!names || type < 0 || type >= count || !names[type]) return "<" + std::to_string(type) + ">";
  const std::string_view name = names[type];
  for (const auto& worded : worded_names)
    if (name == worded.name) return piece(worded.key);
  return names[type];
}

// The text of a found token as the message shows it: a line end (LF, CR LF or a lone CR)
// and a tab are named in words, any other control character by its code, so the message
// stays on one line however the token was cut.
std::string shown_text(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\n' || c == '\r')
      shown += piece("IDS_981");
    else if (c == '\t')
      shown += piece("IDS_982");
    else if (c < 0x20 || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "<0x%02X>", c);
      shown += code;
    } else
      shown += static_cast<char>(c);
  }
  return shown;
}

std::string mismatch_text(const antlr::MismatchedTokenException& ex, const char* const* names,
                          int count, bool at_end) {
  const std::string found = at_end ? std::string() : shown_text(ex.tokenText);
  switch (ex.mismatchType) {
    case antlr::MismatchedTokenException::TOKEN:
      return piece("IDS_0") + token_name(ex.expecting, names, count) + piece("IDS_1") + found + "'";
    case antlr::MismatchedTokenException::NOT_TOKEN:
      return piece("IDS_2") + token_name(ex.expecting, names, count) + piece("IDS_3");
    case antlr::MismatchedTokenException::RANGE:
      return piece("IDS_4") + token_name(ex.expecting, names, count) + ".." +
             token_name(ex.upper, names, count) + piece("IDS_5") + found + "'";
    case antlr::MismatchedTokenException::NOT_RANGE:
      return piece("IDS_6") + token_name(ex.expecting, names, count) + ".." +
             token_name(ex.upper, names, count) + piece("IDS_7") + found + "'";
    case antlr::MismatchedTokenException::SET:
    case antlr::MismatchedTokenException::NOT_SET: {
      std::string text = piece("IDS_8");
      if (ex.mismatchType == antlr::MismatchedTokenException::NOT_SET) text += piece("IDS_9");
      text += piece("IDS_10");
      for (unsigned int type : ex.set.toArray())
        text += " " + token_name(static_cast<int>(type), names, count);
      return text + piece("IDS_11") + found + "'";
    }
    default: return "";
  }
}

std::string no_viable_text(const antlr::NoViableAltException& ex, bool at_end) {
  if (!ex.token) return "";
  if (at_end) return piece("IDS_12");
  switch (ex.token->getType()) {
    case antlr::Token::EOF_TYPE: return piece("IDS_12");
    case antlr::Token::NULL_TREE_LOOKAHEAD: return piece("IDS_13");
    default: return piece("IDS_14") + shown_text(ex.token->getText()) + "'";
  }
}

// The text for ex; at_end: as if the offending token were the end of the input.
std::string error_text(const antlr::RecognitionException& ex, const char* const* token_names,
                       int num_tokens, bool at_end) {
  // Only the run time's own classes; anything derived from them keeps the empty text.
  if (typeid(ex) == typeid(antlr::MismatchedTokenException))
    return mismatch_text(static_cast<const antlr::MismatchedTokenException&>(ex), token_names,
                         num_tokens, at_end);
  if (typeid(ex) == typeid(antlr::NoViableAltException))
    return no_viable_text(static_cast<const antlr::NoViableAltException&>(ex), at_end);
  return "";
}

}  // namespace

std::string syntax_error_text(const antlr::RecognitionException& ex, const char* const* token_names,
                              int num_tokens) {
  return error_text(ex, token_names, num_tokens, false);
}

void report_syntax_error(const antlr::RecognitionException& ex, const char* const* token_names,
                         int num_tokens) {
  const std::string text = syntax_error_text(ex, token_names, num_tokens);
  g_codegen.report(REPORT_SYNTAX, text.c_str(), ex.getLine(), ex.getColumn());
}

void report_syntax_error_at(const antlr::RecognitionException& ex, const char* const* token_names,
                            int num_tokens, int line, int column, bool as_input_end) {
  const std::string text = error_text(ex, token_names, num_tokens, as_input_end);
  g_codegen.report(REPORT_SYNTAX, text.c_str(), line, column);
}
