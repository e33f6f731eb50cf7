#pragma once
// The editor control of an editor window: QScintilla with the window's key handling. The Tab key
// indents the lines of a selection instead of replacing the selected text.

#include <Qsci/qsciscintilla.h>

namespace tarn::editor {

class EditorControl : public QsciScintilla {
  Q_OBJECT

 public:
  explicit EditorControl(QWidget* parent = nullptr);

  // Indents every line the selection touches by one step and keeps the selection on them.
  void indentSelection();
  // Ctrl+Z and its redo: one undo step with its changes noticed as one.
  void undoOrRedo(bool redo);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tarn::editor
