/*
 * Builds a language's completion words and its keyword-correction list from one indexed set of
 * word lists. Both entry points take the keyword list's index from the same switch, so a language
 * added there reaches both.
 */
#include "word_lists.hpp"

#include <algorithm>

#include "chips.hpp"

namespace tarn::editor {

namespace {

void append(QList<CompletionWord>& out, const QStringList& words, int kind, const char* suffix) {
  for (const QString& w : words) out.push_back({w + QLatin1StringView(suffix), kind});
}

int keywordList(SourceLanguage language) {
  switch (language) {
    case SourceLanguage::TarnC: return 0;
    case SourceLanguage::TarnBasic: return 1;
    case SourceLanguage::PlainText: break;
  }
  // Negative means no keyword list: completion then offers functions and constants alone, and
  // autoReplaceItems returns nullopt.
  return -1;
}

}  // namespace

QList<CompletionWord> buildWordList(const WordLists& lists, int prj_chip, SourceLanguage language) {
  QList<CompletionWord> words;
  // The 32-bit model has function and constant lists of its own.
  const bool wide = chip_info_of(prj_chip).is_32bit();
  append(words, lists[wide ? 4 : 2], kFunctionWord, "( )");
  append(words, lists[wide ? 5 : 3], kConstantWord, "");
  if (const int keywords = keywordList(language); keywords >= 0)
    append(words, lists[size_t(keywords)], kKeywordWord, "");
  // Stable, so words that differ only in case keep their append order: functions, constants,
  // keywords.
  std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
    return QString::compare(a.word, b.word, Qt::CaseInsensitive) < 0;
  });
  return words;
}

std::optional<QStringList> autoReplaceItems(const WordLists& lists, SourceLanguage language) {
  const int keywords = keywordList(language);
  if (keywords < 0) return std::nullopt;
  return lists[size_t(keywords)] + lists[2];
}

}  // namespace tarn::editor
