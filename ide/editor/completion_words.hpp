#pragma once
// The completion words and keyword-correction items of an editor window, chosen from the six
// word lists of the language definitions by the project CPU and the file's language.

#include "syntax_types.hpp"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace tarn::editor {

// Completion word kinds.
inline constexpr int kKeywordWord = 1;
inline constexpr int kConstantWord = 2;
inline constexpr int kFunctionWord = 3;
inline constexpr int kVariableWord = 4;

struct CompletionWord {
  QString word;
  int kind = 0;
  bool operator==(const CompletionWord&) const = default;
};

// Lists by index: 0 TarnC keywords, 1 TarnBasic keywords, 2 and 3 functions and constants of the
// models 1 to 3, 4 and 5 those of model 4.
using WordLists = std::array<QStringList, 6>;

// The six lists as the language definitions store them.
WordLists storedWordLists();

// The order of the editor control's completion list, in which it searches the typed word:
// the UTF-8 bytes compared with the ASCII letters folded to upper case, so that "_" comes after
// the letters ("PORTA" before "Port_A"); a word comes before its longer continuations.
bool completionOrder(const QString& a, const QString& b);

// Functions (with "( )" appended) and constants of the CPU's model, and the keywords of the
// language (none for plain text), sorted without regard to case in completionOrder.
QList<CompletionWord> buildWordList(const WordLists& lists, int prj_chip,
                                    std::optional<syntax::Language> language);

// The correction items of the language (its keywords, then the functions of list 2), or nothing
// for plain text, which keeps the items it has.
std::optional<QStringList> autoReplaceItems(const WordLists& lists,
                                            std::optional<syntax::Language> language);

}  // namespace tarn::editor
