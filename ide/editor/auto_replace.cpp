/*
 * Looks up typed words without regard to case and decides whether their spelling is corrected.
 * setItems fills a map from folded word to stored spelling, which lookup reads; the other
 * functions are static and depend only on their arguments.
 */
#include "auto_replace.hpp"

namespace tarn::editor {

void AutoReplacer::setItems(const QStringList& items) {
  items_ = items;
  by_folded_.clear();
  for (const QString& item : items) {
    // The map drops blank entries and outer white space, while items_ keeps the list as given.
    const QString word = item.trimmed();
    if (!word.isEmpty() && !by_folded_.contains(word.toCaseFolded()))
      by_folded_.insert(word.toCaseFolded(), word);
  }
}

bool AutoReplacer::endsWord(QChar ch) {
  return ch == u' ' || ch == u'(' || ch == u',' || ch == u';' || ch == u'\n' || ch == u'\r' ||
         ch == u'\t';
}

bool AutoReplacer::isWordChar(QChar ch) {
  return ch.isLetterOrNumber() || ch == u'_' || ch == u'#';
}

QString AutoReplacer::wordBefore(const QString& text, int position, int* word_start) {
  // An outside position is clamped; in "x = portb", position 9 yields start 4 and "portb".
  int start = qBound(0, position, int(text.size()));
  const int end = start;
  while (start > 0 && isWordChar(text.at(start - 1))) --start;
  if (word_start) *word_start = start;
  return text.mid(start, end - start);
}

std::optional<QString> AutoReplacer::lookup(const QString& word) const {
  const auto it = by_folded_.constFind(word.toCaseFolded());
  if (it == by_folded_.constEnd()) return std::nullopt;
  return it.value();
}

bool AutoReplacer::accept(const TokenList* tokens, int position, const QString& typed,
                          const QString& replacement) {
  if (replacement == typed) return false;
  if (!tokens) return true;
  const Token* token = tokenAt(*tokens, position);
  // Without a token there, the replacement is made.
  return !token || token->type != syntax::kTokComment;
}

}  // namespace tarn::editor
