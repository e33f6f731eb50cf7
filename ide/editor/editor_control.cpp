#include "editor_control.hpp"

#include "held_modification_notices.hpp"

#include <QKeyEvent>

namespace tarn::editor {

EditorControl::EditorControl(QWidget* parent) : QsciScintilla(parent) {}

void EditorControl::indentSelection() {
  int line_from = 0;
  int index_from = 0;
  int line_to = 0;
  int index_to = 0;
  getSelection(&line_from, &index_from, &line_to, &index_to);
  if (line_from < 0) return;
  // A selection that ends at the start of a line does not take that line.
  const int last = (index_to == 0 && line_to > line_from) ? line_to - 1 : line_to;
  beginUndoAction();
  for (int line = line_from; line <= last; ++line) indent(line);
  endUndoAction();
  // The indented lines stay selected as a whole, so another Tab indents them again.
  SendScintilla(SCI_SETSEL, SendScintilla(SCI_POSITIONFROMLINE, line_from),
                SendScintilla(SCI_GETLINEENDPOSITION, last));
}

void EditorControl::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier && hasSelectedText()) {
    indentSelection();
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
    undoOrRedo(event->matches(QKeySequence::Redo));
    event->accept();
    return;
  }
  QsciScintilla::keyPressEvent(event);
}

void EditorControl::undoOrRedo(bool redo) {
  // One step may hold tens of thousands of changes (a Replace All): noticed one by one, they
  // would take minutes.
  const bool possible = redo ? isRedoAvailable() : isUndoAvailable();
  if (!possible) return;
  syntax::HeldModificationNotices held(this);
  held.changed();
  if (redo)
    QsciScintilla::redo();
  else
    QsciScintilla::undo();
}

}  // namespace tarn::editor
