/*
 * Connects the editor to the syntax library: a file name picks one of two shared tokenizers, a
 * binary search finds the token at a position, and the outline is the library's range list without
 * the ranges that are not in the tree.
 */
#include "source_syntax.hpp"

#include "lexer_definition.hpp"

#include <algorithm>

namespace tarn::editor {

const syntax::Tokenizer* tokenizerForFile(const QString& file_name) {
  // Both tokenizers are built on the first call and live until the program ends, so callers may
  // keep the returned pointer.
  static const syntax::Tokenizer basic(syntax::tarnBasicDefinition());
  static const syntax::Tokenizer c(syntax::tarnCDefinition());
  const syntax::LexerDefinition* definition = syntax::definitionForFile(file_name);
  if (!definition) return nullptr;
  return definition->language == syntax::Language::TarnBasic ? &basic : &c;
}

const Token* tokenAt(const TokenList& tokens, int position) {
  // The candidate is the last token that starts at or before the position.
  auto it = std::upper_bound(tokens.begin(), tokens.end(), position,
                             [](int pos, const Token& t) { return pos < t.start; });
  if (it == tokens.begin()) return nullptr;
  --it;
  // With tokens [0, 3) and [5, 8), position 4 has the first as candidate, but it ends at 3, so the
  // gap gives nullptr.
  return position < it->end() ? &*it : nullptr;
}

std::vector<syntax::SyntaxRange> outlineRanges(const syntax::Tokenizer& tokenizer,
                                               const QString& text) {
  std::vector<syntax::SyntaxRange> ranges = syntax::findRanges(tokenizer, text);
  std::erase_if(ranges, [](const syntax::SyntaxRange& r) { return !r.inTree(); });
  return ranges;
}

}  // namespace tarn::editor
