#pragma once
// One token of a highlighted text as the editor's own logic reads it: where it stands and its
// token type (1 comment, 2 identifier, 3 symbol, 9 preprocessor line, ...).

#include <QString>

#include <vector>

namespace tarn::editor {

inline constexpr int kCommentToken = 1;
inline constexpr int kIdentifierToken = 2;
inline constexpr int kSymbolToken = 3;

struct TokenSpan {
  int start = 0;  // offset in the text, in UTF-16 code units
  int length = 0;
  int type = 0;
};

using TokenList = std::vector<TokenSpan>;

// The token that covers `position`, or nullptr.
const TokenSpan* tokenAt(const TokenList& tokens, int position);

}  // namespace tarn::editor
