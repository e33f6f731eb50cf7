// Syntax-error reports: the texts for the run time's mismatched-token and
// no-viable-alternative exceptions, built from catalogue pieces in the active language.

#include "syntax_errors.hpp"

#include <antlr/MismatchedTokenException.hpp>
#include <antlr/NoViableAltException.hpp>

#include <typeinfo>

#include "catalogue.hpp"
#include "codegen.hpp"

namespace {

std::string piece(const char* key) {
  std::string text;
  ids_text_copy(text, key);
  return text;
}

std::string token_name(int type, const char* const* names, int count) {
  if (names && type >= 0 && type < count && names[type]) return names[type];
  return "<" + std::to_string(type) + ">";
}

std::string mismatch_text(const antlr::MismatchedTokenException& ex, const char* const* names,
                          int count, bool at_end) {
  const std::string found = at_end ? std::string() : ex.tokenText;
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
    default: return piece("IDS_14") + ex.token->getText() + "'";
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
