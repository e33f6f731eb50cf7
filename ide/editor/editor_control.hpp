#pragma once
// The editor control of an editor window: QScintilla with the window's key handling. Tab and
// Shift+Tab indent and unindent the lines of a selection instead of replacing the selected text;
// every undo and redo, by whichever key, menu entry or call, takes the one path that notices a
// long step's changes once. The text goes in and out whole, NUL characters included: the
// control holds any byte, but its own text() and setText() end at the first NUL.

#include <Qsci/qsciscintilla.h>

class QTimer;

namespace tarn::editor {

class EditorControl : public QsciScintilla {
  Q_OBJECT

 public:
  explicit EditorControl(QWidget* parent = nullptr);

  // Indents (unindents) every line the selection touches by one step, as one change that one
  // undo takes back, and keeps the selection on those lines.
  void indentSelection();
  void unindentSelection();
  // One undo step with its changes noticed as one.
  void undoOrRedo(bool redo);

  // The whole text. Hides the control's own text(), which is not virtual and stops at a NUL.
  using QsciScintilla::text;
  QString text() const;
  // Replaces the whole text (also in a read-only control) and forgets the undo steps; the caret
  // goes to the start.
  void setText(const QString& text) override;

 public slots:
  void undo() override;
  void redo() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  // The caret blinks while the user works and stands still after a while without a key or a
  // click, so that an idle window does not wake to draw it.
  static constexpr int kCaretRestMs = 5000;
  void wakeCaret();

  void shiftSelectedLines(bool forward);
  // The control's command for a key press, as its key map binds it (0 for none).
  int boundCommand(const QKeyEvent* event) const;

  QTimer* caret_rest_ = nullptr;
  long caret_period_ = 0;  // the blink period while the caret blinks
};

}  // namespace tarn::editor
