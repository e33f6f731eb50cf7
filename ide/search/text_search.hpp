#pragma once
// TextSearch: one search or replacement in one text, with the dialog's options: direction,
// the selected text as the scope, the start at the caret or at the scope's start, asking before
// each replacement. The scope is taken when the search is set up and follows the replacements
// made in it, so "Weitersuchen" stays inside the selection it began with.

#include "search_pattern.hpp"
#include "search_target.hpp"

#include <QList>

#include <functional>
#include <optional>
#include <utility>

namespace tarn::search {

enum class ReplaceAnswer { Yes, No, All, Cancel };

// A selected scope: [start, end) of the text.
struct SearchScope {
  qsizetype start = 0;
  qsizetype end = 0;
  bool operator==(const SearchScope&) const = default;
};

class TextSearch {
 public:
  // The question before one replacement; the match is selected in the target when it is asked.
  using AskReplace = std::function<ReplaceAnswer(const TextMatch&)>;

  TextSearch() = default;
  // Sets up a search of `pattern` in `target` with the pattern's options: the scope is the
  // target's selection (kSelectedOnly) or the whole text; the first search starts at the
  // scope's start (kEntireScope; its end when backward) or at the caret.
  TextSearch(SearchPattern pattern, SearchTarget& target);
  // Goes on with an earlier search in the selected scope it was set up with ("Weitersuchen"):
  // from the caret, inside `scope`.
  TextSearch(SearchPattern pattern, SearchTarget& target, SearchScope scope);

  const SearchPattern& pattern() const { return pattern_; }
  // The selected scope as the searches and replacements so far have left it; none when the
  // search runs through the whole text.
  std::optional<SearchScope> selectedScope() const;

  // The next match in the search's direction, selected in the target; false when none is left.
  bool findNext();
  // Every match in the scope ("Alle Suchen"), the target unchanged.
  QList<TextMatch> findAll() const;
  // Replaces the selected text when it is a match, else the next match (after asking, when
  // kPromptOnReplace is set); false when there is none or the question was answered No or
  // Cancel.
  bool replaceNext(const QString& replacement, const AskReplace& ask = {});
  // Replaces every match from the start point on in the search's direction ("Alle Ersetzen"
  // from the scope's start with kEntireScope; from the caret, a selected match is the first),
  // asking before each one when kPromptOnReplace is set (All stops asking, Cancel stops).
  // Returns the number of replacements; one undo takes them all back. The matches are found in
  // one pass over the text as it was, and the ones replaced without asking go into the text as
  // one replacement of the stretch from the first to the last, so the time (and that of undoing
  // and redoing it) grows with the text, not with the text times the matches.
  int replaceAll(const QString& replacement, const AskReplace& ask = {});

 private:
  // The scope's bounds in `text`: the selection taken at the set-up, or all of it.
  std::pair<qsizetype, qsizetype> scopeIn(const QString& text) const;
  // The first search of a set-up starts at the scope's edge: with kEntireScope, and in a
  // selected scope, where the caret stands at the selection's end.
  bool fromScopeEdge() const;
  // Where a search in the scope [start, end) starts, as an offset into the scope: the scope's
  // edge, the caret (forward) or the selection's start (backward).
  qsizetype startPoint(qsizetype start, qsizetype end) const;
  std::optional<TextMatch> nextMatch(const QString& text) const;
  // Every match a run from the start point meets, in the search's direction; with `selected`,
  // the run begins with that match.
  QList<TextMatch> matchesAhead(const QString& text,
                                const std::optional<TextMatch>& selected = std::nullopt) const;
  // The selection, when it is exactly a match in the scope.
  std::optional<TextMatch> selectedMatch(const QString& text) const;
  // Replaces `match`; returns by how much the text grew.
  qsizetype replaceMatch(const TextMatch& match, const QString& replacement);
  // Replaces `matches` (positions in `text`, in the search's direction, none replaced yet and
  // the text around them unchanged since, moved by `shift`) as one replacement of the stretch
  // they span. Returns the start of that stretch in the target.
  qsizetype replaceInOneStep(const QString& text, QList<TextMatch> matches, qsizetype shift,
                             const QString& replacement);

  SearchPattern pattern_;
  SearchTarget* target_ = nullptr;
  bool selected_only_ = false;
  qsizetype scope_start_ = 0;
  qsizetype scope_end_ = 0;  // selected scope only
  bool first_ = true;        // the next search is the first of this set-up
};

}  // namespace tarn::search
