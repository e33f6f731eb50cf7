/*
 * Assembles an editor's completion list and its keyword-correction items from the same six word
 * lists. The chip picks the function and constant lists, the language picks the keyword list, and
 * the merged completion words are sorted with completionOrder. Correction items stay unsorted and
 * do not depend on the chip.
 */
#include "completion_words.hpp"

#include "syntax/word_lists.hpp"

#include <algorithm>

#include "chips.hpp"

namespace tarn::editor {

namespace {

void append(QList<CompletionWord>& out, const QStringList& words, int kind, const char* suffix) {
  for (const QString& w : words) out.push_back({w + QLatin1StringView(suffix), kind});
}

// The index of the language's keyword list, -1 for plain text.
int keywordList(std::optional<syntax::Language> language) {
  if (!language) return -1;
  return *language == syntax::Language::TarnC ? 0 : 1;
}

// Bytes of multi-byte UTF-8 characters lie outside a to z and pass unchanged.
char upperAscii(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

}  // namespace

bool completionOrder(const QString& a, const QString& b) {
  const QByteArray x = a.toUtf8();
  const QByteArray y = b.toUtf8();
  const qsizetype common = std::min(x.size(), y.size());
  for (qsizetype i = 0; i < common; ++i) {
    // Compared as unsigned, bytes from 0x80 up sort after ASCII; as signed char they would come
    // first.
    const auto cx = static_cast<unsigned char>(upperAscii(x[i]));
    const auto cy = static_cast<unsigned char>(upperAscii(y[i]));
    if (cx != cy) return cx < cy;
  }
  // With the common part equal, the shorter word comes first; words that differ only in ASCII case
  // count as equal.
  return x.size() < y.size();
}

WordLists storedWordLists() {
  WordLists lists;
  for (int i = 0; i < syntax::kWordListCount; ++i) lists[size_t(i)] = syntax::wordList(i);
  return lists;
}

QList<CompletionWord> buildWordList(const WordLists& lists, int prj_chip,
                                    std::optional<syntax::Language> language) {
  QList<CompletionWord> words;
  // The 32-bit model has function and constant lists of its own.
  const bool wide = chip_info_of(prj_chip).is_32bit();
  append(words, lists[wide ? 4 : 2], kFunctionWord, "( )");
  append(words, lists[wide ? 5 : 3], kConstantWord, "");
  if (const int keywords = keywordList(language); keywords >= 0)
    append(words, lists[size_t(keywords)], kKeywordWord, "");
  // Stability keeps such equal words in the order appended: functions, constants, then keywords.
  std::stable_sort(words.begin(), words.end(),
                   [](const auto& a, const auto& b) { return completionOrder(a.word, b.word); });
  return words;
}

std::optional<QStringList> autoReplaceItems(const WordLists& lists,
                                            std::optional<syntax::Language> language) {
  const int keywords = keywordList(language);
  // This also keeps -1 from being used as an index below.
  if (keywords < 0) return std::nullopt;
  return lists[size_t(keywords)] + lists[2];
}

}  // namespace tarn::editor
