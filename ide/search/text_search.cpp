#include "text_search.hpp"

#include "search_options.hpp"

#include <algorithm>

namespace tarn::search {

TextSearch::TextSearch(SearchPattern pattern, SearchTarget& target)
    : pattern_(std::move(pattern)), target_(&target) {
  selected_only_ =
      (pattern_.options() & kSelectedOnly) && target.selectionStart() != target.selectionEnd();
  if (selected_only_) {
    scope_start_ = std::min(target.selectionStart(), target.selectionEnd());
    scope_end_ = std::max(target.selectionStart(), target.selectionEnd());
  }
}

std::optional<TextMatch> TextSearch::nextMatch(const QString& text) const {
  if (!target_ || !pattern_.isValid()) return std::nullopt;
  const qsizetype start = selected_only_ ? scope_start_ : 0;
  const qsizetype end = selected_only_ ? std::min(scope_end_, text.size()) : text.size();
  if (start > end) return std::nullopt;
  const QStringView scope = QStringView(text).mid(start, end - start);
  const bool backward = pattern_.options() & kBackward;
  const bool from_scope_edge = first_ && (pattern_.options() & kEntireScope);

  std::optional<TextMatch> match;
  if (backward) {
    // Before the selection, so that the match found last is not found again.
    qsizetype before = std::min(target_->selectionStart(), target_->selectionEnd());
    if (from_scope_edge) before = end;
    match = pattern_.findBackward(scope, std::clamp(before, start, end) - start);
  } else {
    qsizetype from = target_->caret();
    if (from_scope_edge) from = start;
    match = pattern_.findForward(scope, std::clamp(from, start, end) - start);
  }
  if (match) match->start += start;
  return match;
}

bool TextSearch::findNext() {
  const std::optional<TextMatch> match = nextMatch(target_ ? target_->text() : QString());
  first_ = false;
  if (!match) return false;
  target_->select(match->start, match->end());
  return true;
}

QList<TextMatch> TextSearch::findAll() const {
  if (!target_) return {};
  const QString text = target_->text();
  const qsizetype start = selected_only_ ? scope_start_ : 0;
  const qsizetype end = selected_only_ ? std::min(scope_end_, text.size()) : text.size();
  if (start > end) return {};
  QList<TextMatch> matches = pattern_.findAll(QStringView(text).mid(start, end - start));
  for (TextMatch& m : matches) m.start += start;
  return matches;
}

void TextSearch::replaceMatch(const TextMatch& match, const QString& replacement) {
  const QString with = pattern_.replacementFor(match, replacement);
  target_->replaceRange(match.start, match.end(), with);
  if (selected_only_) scope_end_ += with.size() - match.length;
  if (pattern_.options() & kBackward) target_->select(match.start, match.start);
}

bool TextSearch::replaceNext(const QString& replacement, const AskReplace& ask) {
  const std::optional<TextMatch> match = nextMatch(target_ ? target_->text() : QString());
  first_ = false;
  if (!match) return false;
  target_->select(match->start, match->end());
  if ((pattern_.options() & kPromptOnReplace) && ask) {
    const ReplaceAnswer answer = ask(*match);
    if (answer == ReplaceAnswer::No || answer == ReplaceAnswer::Cancel) return false;
  }
  target_->beginEdit();
  replaceMatch(*match, replacement);
  target_->endEdit();
  return true;
}

int TextSearch::replaceAll(const QString& replacement, const AskReplace& ask) {
  if (!target_ || !pattern_.isValid()) return 0;
  bool asking = (pattern_.options() & kPromptOnReplace) && ask;
  int count = 0;
  target_->beginEdit();
  for (;;) {
    const std::optional<TextMatch> match = nextMatch(target_->text());
    first_ = false;
    if (!match) break;
    target_->select(match->start, match->end());
    if (asking) {
      const ReplaceAnswer answer = ask(*match);
      if (answer == ReplaceAnswer::Cancel) break;
      if (answer == ReplaceAnswer::No) {
        // Step past it: forward the selection's end is the caret already; backward the next
        // search starts before the selection.
        continue;
      }
      if (answer == ReplaceAnswer::All) asking = false;
    }
    replaceMatch(*match, replacement);
    ++count;
  }
  target_->endEdit();
  return count;
}

}  // namespace tarn::search
