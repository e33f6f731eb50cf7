#pragma once
// Keyword correction while typing: a word the user ends with a blank, "(", ",", ";", a line break
// or a tab is looked up, without regard to case, among the correction words; a word that
// differs from its entry (in its capitals) is rewritten, except inside a comment.

#include "source_syntax.hpp"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarn::editor {

class AutoReplacer {
 public:
  // The first of several entries equal without regard to case wins.
  void setItems(const QStringList& items);
  const QStringList& items() const { return items_; }

  static bool endsWord(QChar ch);
  // Letters, digits, "_" and "#" (directive words are replaced whole).
  static bool isWordChar(QChar ch);

  // The word that ends just before `position` in `text` (empty when there is none).
  static QString wordBefore(const QString& text, int position, int* word_start = nullptr);

  // The entry for `word`, or nothing.
  std::optional<QString> lookup(const QString& word) const;

  // Whether a proposed replacement of the word at `position` is made: never in a comment,
  // never to the same text. Without a token list (`tokens` null) only the text is compared.
  static bool accept(const TokenList* tokens, int position, const QString& typed,
                     const QString& replacement);

 private:
  QStringList items_;
  QHash<QString, QString> by_folded_;
};

}  // namespace tarn::editor
