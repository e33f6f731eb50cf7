#pragma once
// The editor's view of a text's syntax: its language by the file name, its tokens and the token
// at a place, and its outline (the Subs and functions the syntax tree lists).

#include "syntax_ranges.hpp"
#include "tokenizer.hpp"

#include <QString>

#include <optional>
#include <vector>

namespace tarn::editor {

using Token = syntax::Token;
using TokenList = std::vector<syntax::Token>;
// The name hosts use for a token they hand to the editor.
using TokenSpan = syntax::Token;

// The tokenizer of the file's language (by its extension, in any case); nullptr for plain text.
const syntax::Tokenizer* tokenizerForFile(const QString& file_name);

// The token that covers `position` (tokens in text order), or nullptr.
const Token* tokenAt(const TokenList& tokens, int position);

// The ranges the syntax tree shows (Subs and functions), in text order.
std::vector<syntax::SyntaxRange> outlineRanges(const syntax::Tokenizer& tokenizer,
                                               const QString& text);

}  // namespace tarn::editor
