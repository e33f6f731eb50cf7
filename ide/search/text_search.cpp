/*
 * Runs a compiled pattern over one target, within a scope fixed at construction. Each operation
 * reads the target's text anew, cuts the scope out of it, lets the pattern search that view and
 * moves the offsets found back to positions in the text. The target's caret and selection carry
 * the place from one call to the next, while first_ lets only the first search begin at the
 * scope's edge. Replacements move scope_end_ along. The target is held by pointer and must outlive
 * the search.
 */
#include "text_search.hpp"

#include "search_options.hpp"

#include <algorithm>

namespace tarn::search {

TextSearch::TextSearch(SearchPattern pattern, SearchTarget& target)
    : pattern_(std::move(pattern)), target_(&target) {
  // Options are read from pattern_, since the parameter has been moved from. With kSelectedOnly
  // but nothing selected, the whole text is searched.
  selected_only_ =
      (pattern_.options() & kSelectedOnly) && target.selectionStart() != target.selectionEnd();
  if (selected_only_) {
    scope_start_ = std::min(target.selectionStart(), target.selectionEnd());
    scope_end_ = std::max(target.selectionStart(), target.selectionEnd());
  }
}

TextSearch::TextSearch(SearchPattern pattern, SearchTarget& target, SearchScope scope)
    : pattern_(std::move(pattern)), target_(&target) {
  // Here the scope alone decides, not kSelectedOnly; an empty one means the whole text.
  selected_only_ = scope.start != scope.end;
  scope_start_ = std::min(scope.start, scope.end);
  scope_end_ = std::max(scope.start, scope.end);
  first_ = false;  // on from the caret, not from the scope's edge
}

std::optional<SearchScope> TextSearch::selectedScope() const {
  if (!selected_only_) return std::nullopt;
  return SearchScope{scope_start_, scope_end_};
}

std::pair<qsizetype, qsizetype> TextSearch::scopeIn(const QString& text) const {
  if (!selected_only_) return {0, text.size()};
  // The text may have become shorter since the set-up: a scope of 10 to 20 becomes 10 to 15 in a
  // text of 15, and the empty 5 to 5 in a text of 5.
  const qsizetype end = std::min(scope_end_, text.size());
  return {std::min(scope_start_, end), end};
}

bool TextSearch::fromScopeEdge() const {
  return first_ && ((pattern_.options() & kEntireScope) || selected_only_);
}

qsizetype TextSearch::startPoint(qsizetype start, qsizetype end) const {
  qsizetype at;
  if (pattern_.options() & kBackward) {
    // Before the selection, so that the match found last is not found again.
    at = fromScopeEdge() ? end : std::min(target_->selectionStart(), target_->selectionEnd());
  } else {
    at = fromScopeEdge() ? start : target_->caret();
  }
  // A caret outside the scope counts as its nearer edge: in a scope of 10 to 20, caret 25 gives
  // offset 10, where a forward search finds nothing, and caret 4 gives 0.
  return std::clamp(at, start, end) - start;
}

std::optional<TextMatch> TextSearch::nextMatch(const QString& text) const {
  if (!target_ || !pattern_.isValid()) return std::nullopt;
  const auto [start, end] = scopeIn(text);
  const QStringView scope = QStringView(text).mid(start, end - start);
  std::optional<TextMatch> match;
  if (pattern_.options() & kBackward)
    match = pattern_.findBackward(scope, startPoint(start, end));
  else
    match = pattern_.findForward(scope, startPoint(start, end));
  // The pattern saw only the scope: a match at 3 in a scope starting at 10 lies at 13 in the text.
  if (match) match->start += start;
  return match;
}

QList<TextMatch> TextSearch::matchesAhead(const QString& text,
                                          const std::optional<TextMatch>& selected) const {
  QList<TextMatch> matches;
  if (!target_ || !pattern_.isValid()) return matches;
  const auto [start, end] = scopeIn(text);
  const QStringView scope = QStringView(text).mid(start, end - start);
  if (pattern_.options() & kBackward) {
    // The end of the selected match lets it into the run; startPoint would give its start and
    // leave it out.
    const qsizetype before = selected ? selected->end() - start : startPoint(start, end);
    // Left to right as a backward search sees them, then the ones before the start point
    // from right to left.
    for (const TextMatch& m : pattern_.findAll(scope)) {
      if (m.end() > before) break;
      matches.append(m);
    }
    std::reverse(matches.begin(), matches.end());
  } else {
    // For the same reason a forward run begins at the selected match's start, as the caret may
    // stand at its end.
    matches = pattern_.findAll(scope, selected ? selected->start - start : startPoint(start, end));
  }
  for (TextMatch& m : matches) m.start += start;
  return matches;
}

std::optional<TextMatch> TextSearch::selectedMatch(const QString& text) const {
  if (!target_ || !pattern_.isValid()) return std::nullopt;
  const qsizetype from = std::min(target_->selectionStart(), target_->selectionEnd());
  const qsizetype to = std::max(target_->selectionStart(), target_->selectionEnd());
  const auto [start, end] = scopeIn(text);
  if (from == to || from < start || to > end) return std::nullopt;
  // Searched in the whole scope, so that whole words and look-arounds see the neighbours.
  const QStringView scope = QStringView(text).mid(start, end - start);
  // The match must cover the selection exactly: with "ab+" and "ab" selected in "abb", the match
  // found ends at 3 instead of 2, so the selection is none.
  std::optional<TextMatch> m = pattern_.findForward(scope, from - start);
  if (!m || m->start + start != from || m->end() + start != to) return std::nullopt;
  m->start += start;
  return m;
}

bool TextSearch::findNext() {
  const std::optional<TextMatch> match = nextMatch(target_ ? target_->text() : QString());
  // Cleared even when nothing is found, so the next call goes from the caret.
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
  // Happens when the text has shrunk to before the scope's start.
  if (start > end) return {};
  QList<TextMatch> matches = pattern_.findAll(QStringView(text).mid(start, end - start));
  for (TextMatch& m : matches) m.start += start;
  return matches;
}

qsizetype TextSearch::replaceMatch(const TextMatch& match, const QString& replacement) {
  const QString with = pattern_.replacementFor(match, replacement);
  target_->replaceRange(match.start, match.end(), with);
  const qsizetype grew = with.size() - match.length;
  // The start stays, as the match lies inside the scope: 3 characters replaced by 5 move an end of
  // 20 to 22.
  if (selected_only_) scope_end_ += grew;
  return grew;
}

bool TextSearch::replaceNext(const QString& replacement, const AskReplace& ask) {
  const QString text = target_ ? target_->text() : QString();
  // Comes before nextMatch, so a selected match is taken even when the first search would start at
  // the scope's edge.
  std::optional<TextMatch> match = selectedMatch(text);
  if (!match) match = nextMatch(text);
  first_ = false;
  if (!match) return false;
  target_->select(match->start, match->end());
  if ((pattern_.options() & kPromptOnReplace) && ask) {
    const ReplaceAnswer answer = ask(*match);
    // All counts as Yes here, since one match is handled per call.
    if (answer == ReplaceAnswer::No || answer == ReplaceAnswer::Cancel) return false;
  }
  target_->beginEdit();
  replaceMatch(*match, replacement);
  target_->endEdit();
  // Backward, the caret goes before the replacement, where the next search starts.
  if (pattern_.options() & kBackward) target_->select(match->start, match->start);
  return true;
}

qsizetype TextSearch::replaceInOneStep(const QString& text, QList<TextMatch> matches,
                                       qsizetype shift, const QString& replacement) {
  // Back into text order, which the copying below needs. `matches` must not be empty.
  if (pattern_.options() & kBackward) std::reverse(matches.begin(), matches.end());
  const qsizetype from = matches.first().start;
  const qsizetype to = matches.last().end();
  QString stretch;
  // Only an estimate: each match gives up at least one character, but captures can make the result
  // longer.
  stretch.reserve(to - from + matches.size() * std::max<qsizetype>(replacement.size() - 1, 0));
  qsizetype at = from;
  for (const TextMatch& m : matches) {
    stretch += QStringView(text).mid(at, m.start - at);
    stretch += pattern_.replacementFor(m, replacement);
    at = m.end();
  }
  // Positions count in the old text, so `shift` is added. With "a-a-a" and "bb" for "a", one
  // replacement made gives "bb-a-a" and shift 1; the rest spans 2 to 5, and "bb-bb" replaces 3 to
  // 6.
  target_->replaceRange(from + shift, to + shift, stretch);
  if (selected_only_) scope_end_ += stretch.size() - (to - from);
  return from + shift;
}

int TextSearch::replaceAll(const QString& replacement, const AskReplace& ask) {
  if (!target_ || !pattern_.isValid()) return 0;
  bool asking = (pattern_.options() & kPromptOnReplace) && ask;
  const bool backward = pattern_.options() & kBackward;
  const QString text = target_->text();
  // From the caret, a selected match is where the run begins, as Replace takes it.
  const std::optional<TextMatch> selected = fromScopeEdge() ? std::nullopt : selectedMatch(text);
  // All matches are fixed before the first change, so new text is not searched again and replacing
  // "a" by "aa" ends.
  const QList<TextMatch> matches = matchesAhead(text, selected);
  first_ = false;
  int count = 0;
  // Forward, each replacement moves the matches after it; backward, none is after it.
  qsizetype shift = 0;
  qsizetype last_start = -1;  // of the last replacement, -1 when none or declined since
  qsizetype next = 0;         // the first match not yet asked about
  target_->beginEdit();
  for (; asking && next < matches.size(); ++next) {
    TextMatch match = matches[next];
    match.start += shift;
    target_->select(match.start, match.end());
    const ReplaceAnswer answer = ask(match);
    if (answer == ReplaceAnswer::Cancel) {
      // Skips the joint replacement below; what was replaced before Cancel stays and is counted.
      next = matches.size();
      break;
    }
    if (answer == ReplaceAnswer::No) {
      last_start = -1;  // the declined match stays selected
      continue;
    }
    // `next` still names this match, so the joint replacement begins with it.
    if (answer == ReplaceAnswer::All) break;  // this one and the rest without asking
    const qsizetype grew = replaceMatch(match, replacement);
    if (!backward) shift += grew;
    last_start = match.start;
    ++count;
  }
  // Without asking, `next` is still 0 and the whole list goes in here.
  if (next < matches.size()) {
    last_start = replaceInOneStep(text, matches.mid(next), shift, replacement);
    count += int(matches.size() - next);
  }
  target_->endEdit();
  // Leaves the caret before the last replacement, so a further backward search does not meet the
  // new text.
  if (backward && last_start >= 0) target_->select(last_start, last_start);
  return count;
}

}  // namespace tarn::search
