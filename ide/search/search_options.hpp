#pragma once
// The options of one search, one bit each, in the order the search dialog passes them on.

namespace tarn::search {

enum SearchOption : unsigned {
  kCaseSensitive = 1u << 0,
  kWholeWords = 1u << 1,
  kBackward = 1u << 2,
  kSelectedOnly = 1u << 3,
  kEntireScope = 1u << 4,  // from the start of the scope instead of the caret
  kRegularExpression = 1u << 5,
  kPromptOnReplace = 1u << 6,
};

}  // namespace tarn::search
