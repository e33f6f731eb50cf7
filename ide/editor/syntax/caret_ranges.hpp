#pragma once
// What the editor marks around the caret, worked out from a text's ranges: the TarnBasic Sub the
// caret stands in (shaded whole), the bounds of the TarnC ranges it stands in (the innermost
// "{ ... }" block, function and "#if"), the lines that separate routines, and the range a
// selection grows to. All positions are UTF-16 offsets into the text.

#include "syntax_ranges.hpp"

#include <optional>
#include <vector>

namespace tarn::syntax {

struct TextSpan {
  int start = 0;
  int end = 0;  // behind the last character
  bool operator==(const TextSpan&) const = default;
};

struct CaretMarks {
  std::optional<TextSpan> shaded;  // the Sub around the caret, from "Sub" to behind "End Sub"
  std::vector<TextSpan> bounds;    // the tokens that open and close the ranges around it
  bool operator==(const CaretMarks&) const = default;
};

// A range holds the caret from its first character up to behind its last one.
CaretMarks caretMarks(const std::vector<SyntaxRange>& ranges, QStringView text, int caret);

// Where each routine (Sub, function) starts, in text order: a separator line stands above it.
std::vector<int> routineStarts(const std::vector<SyntaxRange>& ranges);

// The smallest range (block, function, Sub, "#if") that holds the selection [from, to) and is
// larger than it; nothing when no range is.
std::optional<TextSpan> grownSelection(const std::vector<SyntaxRange>& ranges, int from, int to);

}  // namespace tarn::syntax
