#pragma once
// The histories of the search dialog's text lists: the newest text first, at most 21 texts,
// none twice.

#include <QString>
#include <QStringList>

namespace tarn::search {

inline constexpr int kHistorySize = 21;

// Puts `text` at the top of `history`: taken out where it already stood, else the oldest text
// dropped when the list is full. An empty text is not kept.
void AddToHistory(QStringList& history, const QString& text);

}  // namespace tarn::search
