/*
 * Edits the caller's list in place; only a text not yet listed can push others out.
 */
#include "search_history.hpp"

namespace tarn::search {

void AddToHistory(QStringList& history, const QString& text) {
  if (text.isEmpty()) return;
  if (!history.removeOne(text)) {
    while (history.size() >= kHistorySize) history.removeLast();
  }
  history.prepend(text);
}

}  // namespace tarn::search
