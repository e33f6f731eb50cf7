#include "token_span.hpp"

#include <algorithm>

namespace tarn::editor {

const TokenSpan* tokenAt(const TokenList& tokens, int position) {
  // Tokens are in text order and do not overlap: the candidate is the last one starting at or
  // before the position.
  auto it = std::upper_bound(tokens.begin(), tokens.end(), position,
                             [](int pos, const TokenSpan& t) { return pos < t.start; });
  if (it == tokens.begin()) return nullptr;
  --it;
  return position < it->start + it->length ? &*it : nullptr;
}

}  // namespace tarn::editor
