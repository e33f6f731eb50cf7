#pragma once
// The ranges of a text that the editor folds, outlines and shades: TarnBasic "Sub ... End Sub";
// TarnC functions, "{ ... }" blocks, "#if ... #endif" and block comments.
//
// RangeTracker walks the tokens once, in order, and keeps all it needs in a 32-bit state, so
// the editor's highlighter can store it per line and restart at any line start.

#include "tokenizer.hpp"

#include <QString>

#include <cstdint>
#include <vector>

namespace tarn::syntax {

// The type number the rules give preprocessor lines (both languages).
inline constexpr int kPreprocessorLineType = 9;

enum class RangeKind {
  Sub,             // TarnBasic: folded, in the tree, shaded with "Sub background"
  Function,        // TarnC: folded, in the tree, bounds highlighted
  Block,           // TarnC "{ ... }": never folded, bounds shaded while the caret is inside
  PreprocessorIf,  // TarnC "#if..." to "#endif": folded
  Comment,         // a block comment over several lines: folded
};

struct SyntaxRange {
  RangeKind kind = RangeKind::Block;
  int start = 0;         // first character of the range's first token
  int end = 0;           // behind its last token (the text's end when never closed)
  int open_end = 0;      // behind the token where the range opened ("(" or "{" ...)
  int close_start = -1;  // start of the closing token; -1 when never closed
  int depth = 0;         // nesting among the ranges listed, 0 for the outermost
  QString tree_text;     // Sub: the name and "()"; Function: identifier up to ")"
  QString folded_text;   // what a folded range shows
  bool foldable() const { return kind != RangeKind::Block; }
  bool inTree() const { return kind == RangeKind::Sub || kind == RangeKind::Function; }
};

class RangeTracker {
 public:
  explicit RangeTracker(Language language, uint32_t state = 0)
      : language_(language), state_(state) {}

  uint32_t state() const { return state_; }
  // Folding depth (open foldable ranges) in this state.
  int foldDepth() const;

  struct Step {
    bool opened = false;  // the token opened a range of opened_kind
    RangeKind opened_kind = RangeKind::Block;
    bool closed = false;  // the token closed the innermost open range of closed_kind
    RangeKind closed_kind = RangeKind::Block;
    bool comment_fold = false;  // a comment over several lines: a fold of its own
  };
  // Feeds the next token; text is the token's own text.
  Step feed(const Token& token, QStringView text);

 private:
  Language language_;
  uint32_t state_;
};

// All ranges of a text, in the order they open (for the outline and for shading).
std::vector<SyntaxRange> findRanges(const Tokenizer& tokenizer, const QString& text);

// The innermost range of the kind the caret shades (Sub in TarnBasic, Block in TarnC) that
// holds position pos; nullptr when none.
const SyntaxRange* shadingRangeAt(const std::vector<SyntaxRange>& ranges, int pos);

}  // namespace tarn::syntax
