#pragma once
// The marks a lexer's formats put on an editor beyond the tokens' own styles: the Sub around the
// caret shaded with "Sub background" (TarnBasic), the bounds of the block, function and "#if"
// around the caret highlighted with it (TarnC), a "Line separator" above each routine, and the
// selection drawn in "Marked block". Ctrl+Shift+Up grows the selection to the smallest range
// around it. Made by the lexer for the editor it is attached to.

#include "caret_ranges.hpp"
#include "lexer_format.hpp"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class QsciScintilla;
class QTimer;

namespace tarn::syntax {

class RangeShading : public QObject {
  Q_OBJECT

 public:
  // Line markers and indicators of the editor that these marks take.
  static constexpr int kShadeMarker = 22;      // a line of the shaded Sub
  static constexpr int kSeparatorMarker = 23;  // a line drawn under the line above a routine
  static constexpr int kBoundPaperIndicator = 22;
  static constexpr int kBoundTextIndicator = 23;

  RangeShading(QsciScintilla* editor, const Tokenizer& tokenizer, const LexerFormats& formats);
  // Takes its marks off the editor and gives the selection its own colours back.
  ~RangeShading() override;

  // The colours of "Sub background", "Line separator" and "Marked block".
  void applyFormats(const LexerFormats& formats);
  // Selects the smallest range around the selection (first the "{ ... }" block or Sub).
  void growSelection();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void textChanged();
  void refresh();
  void refreshLater();
  const std::vector<SyntaxRange>& ranges();
  int offsetOf(long position) const;
  unsigned otherLineColours() const;
  void showSeparators();
  void showCaretMarks(const CaretMarks& marks);

  QPointer<QsciScintilla> editor_;
  const Tokenizer& tokenizer_;
  QString text_;
  std::vector<SyntaxRange> ranges_;
  bool stale_ = true;
  bool separators_stale_ = true;
  bool refresh_pending_ = false;
  bool applying_ = false;    // the marks' own changes are not news
  QTimer* pause_ = nullptr;  // a long text's ranges are found again once typing pauses
  std::optional<CaretMarks> shown_;
};

}  // namespace tarn::syntax
