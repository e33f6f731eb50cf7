/*
 * Works out what to mark around the caret and how a selection grows, from the list of syntax
 * ranges alone. The shared search goes through the list for the innermost range of one kind, with
 * a small function that says which span of a range counts. caretMarks runs it for Subs, braces,
 * functions and conditionals and merges the resulting tokens into one sorted list. Nothing is kept
 * between calls, so ranges and text must belong to the same state of the document.
 */
#include "caret_ranges.hpp"

#include <algorithm>

namespace tarn::syntax {
namespace {

bool isWordChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
         u == u'_';
}

bool holds(const TextSpan& span, int pos) {
  return span.start <= pos && pos <= span.end;
}

// The "{ ... }" part of a block or a function: every "{" opens one.
std::optional<TextSpan> braceSpan(const SyntaxRange& r) {
  if (r.kind == RangeKind::Block) return TextSpan{r.start, r.end};
  // A function's opening part ends just behind its "{", so the brace itself is one before
  // open_end.
  if (r.kind == RangeKind::Function) return TextSpan{r.open_end - 1, r.end};
  return std::nullopt;
}

// The innermost of the spans that hold pos: the one that starts last.
template <typename SpanOf>
const SyntaxRange* innermost(const std::vector<SyntaxRange>& ranges, int pos, SpanOf span_of) {
  const SyntaxRange* best = nullptr;
  int best_start = -1;
  for (const SyntaxRange& r : ranges) {
    const std::optional<TextSpan> span = span_of(r);
    // Touching spans can both hold the caret: at 3, between [0, 3) and [3, 6), the second wins
    // because it starts later. On equal starts the range later in the list wins.
    if (!span || !holds(*span, pos) || span->start < best_start) continue;
    best = &r;
    best_start = span->start;
  }
  return best;
}

void addClosing(const SyntaxRange& r, std::vector<TextSpan>& bounds) {
  // A negative close_start means that the range has no closing token, so there is nothing to mark.
  if (r.close_start >= 0) bounds.push_back({r.close_start, r.end});
}

}  // namespace

CaretMarks caretMarks(const std::vector<SyntaxRange>& ranges, QStringView text, int caret) {
  CaretMarks marks;
  auto whole = [](RangeKind kind) {
    return [kind](const SyntaxRange& r) -> std::optional<TextSpan> {
      if (r.kind != kind) return std::nullopt;
      return TextSpan{r.start, r.end};
    };
  };
  if (const SyntaxRange* sub = innermost(ranges, caret, whole(RangeKind::Sub)))
    marks.shaded = TextSpan{sub->start, sub->end};

  if (const SyntaxRange* block = innermost(ranges, caret, braceSpan)) {
    const TextSpan span = *braceSpan(*block);
    marks.bounds.push_back({span.start, span.start + 1});
    addClosing(*block, marks.bounds);
  }
  if (const SyntaxRange* function = innermost(ranges, caret, whole(RangeKind::Function))) {
    // The function's name (a leading "~" belongs to it).
    int name_end = function->start;
    if (name_end < text.size() && text[name_end] == u'~') ++name_end;
    while (name_end < text.size() && isWordChar(text[name_end])) ++name_end;
    // For "Foo() { }" with the caret at 7, the braces give [6, 7) and [8, 9), and the function
    // gives [0, 3) and once more [8, 9).
    marks.bounds.push_back({function->start, name_end});
    addClosing(*function, marks.bounds);
  }
  if (const SyntaxRange* conditional = innermost(ranges, caret, whole(RangeKind::PreprocessorIf))) {
    marks.bounds.push_back({conditional->start, conditional->open_end});
    addClosing(*conditional, marks.bounds);
  }
  std::sort(marks.bounds.begin(), marks.bounds.end(),
            [](const TextSpan& a, const TextSpan& b) { return a.start < b.start; });
  // unique removes neighbours only, so it relies on the sort. It drops the closing brace that was
  // added both for the block and for the function.
  marks.bounds.erase(std::unique(marks.bounds.begin(), marks.bounds.end()), marks.bounds.end());
  return marks;
}

std::vector<int> routineStarts(const std::vector<SyntaxRange>& ranges) {
  std::vector<int> starts;
  for (const SyntaxRange& r : ranges) {
    if (r.kind == RangeKind::Sub || r.kind == RangeKind::Function) starts.push_back(r.start);
  }
  return starts;
}

std::optional<TextSpan> grownSelection(const std::vector<SyntaxRange>& ranges, int from, int to) {
  std::optional<TextSpan> best;
  auto consider = [&](const TextSpan& span) {
    // The span must be strictly longer than the selection. Otherwise a selection that already
    // equals a range would find itself again and never grow further.
    if (span.start > from || span.end < to || span.end - span.start <= to - from) return;
    if (!best || span.end - span.start < best->end - best->start) best = span;
  };
  for (const SyntaxRange& r : ranges) {
    if (r.kind == RangeKind::Comment) continue;
    consider({r.start, r.end});
    // A function offers two steps: first its braces with their content, then the whole with its
    // header.
    if (const std::optional<TextSpan> braces = braceSpan(r)) consider(*braces);
  }
  return best;
}

}  // namespace tarn::syntax
