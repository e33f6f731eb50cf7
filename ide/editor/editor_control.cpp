#include "editor_control.hpp"

#include "block_indent.hpp"
#include "held_modification_notices.hpp"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QKeyEvent>
#include <QTimer>

#include <vector>

namespace tarn::editor {

using Sci = QsciScintillaBase;

EditorControl::EditorControl(QWidget* parent) : QsciScintilla(parent) {
  caret_period_ = SendScintilla(SCI_GETCARETPERIOD);
  caret_rest_ = new QTimer(this);
  caret_rest_->setSingleShot(true);
  caret_rest_->setInterval(kCaretRestMs);
  connect(caret_rest_, &QTimer::timeout, this, [this] { SendScintilla(SCI_SETCARETPERIOD, 0L); });
  caret_rest_->start();
}

void EditorControl::wakeCaret() {
  if (SendScintilla(SCI_GETCARETPERIOD) != caret_period_)
    SendScintilla(SCI_SETCARETPERIOD, caret_period_);
  caret_rest_->start();
}

void EditorControl::mousePressEvent(QMouseEvent* event) {
  wakeCaret();
  QsciScintilla::mousePressEvent(event);
}

void EditorControl::focusInEvent(QFocusEvent* event) {
  wakeCaret();
  QsciScintilla::focusInEvent(event);
}

QString EditorControl::text() const {
  const long length = SendScintilla(SCI_GETLENGTH);
  // The control writes a terminating zero after the text.
  QByteArray bytes(qsizetype(length) + 1, '\0');
  SendScintilla(SCI_GETTEXT, static_cast<unsigned long>(length) + 1, bytes.data());
  bytes.chop(1);
  return QString::fromUtf8(bytes);
}

void EditorControl::setText(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  const bool read_only = isReadOnly();
  if (read_only) setReadOnly(false);
  // A replacement with a length takes NUL bytes; a plain set of the text would end at the first.
  SendScintilla(SCI_SETTARGETRANGE, 0L, SendScintilla(SCI_GETLENGTH));
  SendScintilla(SCI_REPLACETARGET, long(bytes.size()), bytes.constData());
  SendScintilla(SCI_SETEMPTYSELECTION, 0L);
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  if (read_only) setReadOnly(true);
}

void EditorControl::indentSelection() {
  shiftSelectedLines(true);
}

void EditorControl::unindentSelection() {
  shiftSelectedLines(false);
}

void EditorControl::shiftSelectedLines(bool forward) {
  const long sel_start = SendScintilla(SCI_GETSELECTIONSTART);
  const long sel_end = SendScintilla(SCI_GETSELECTIONEND);
  const long first = SendScintilla(SCI_LINEFROMPOSITION, sel_start);
  long last = SendScintilla(SCI_LINEFROMPOSITION, sel_end);
  // A selection that ends at the start of a line does not take that line.
  if (last > first && SendScintilla(SCI_POSITIONFROMLINE, last) == sel_end) --last;
  const long from = SendScintilla(SCI_POSITIONFROMLINE, first);
  const long to = SendScintilla(SCI_GETLINEENDPOSITION, last);

  std::vector<char> lines(size_t(to - from) + 1);
  SendScintilla(SCI_GETTEXTRANGE, from, to, lines.data());
  IndentStyle style;
  style.tab_width = tabWidth();
  style.step = indentationWidth();
  style.use_tabs = indentationsUseTabs();
  const QByteArrayView before(lines.data(), qsizetype(to - from));
  const QByteArray after = shiftedLines(before, style, forward);
  if (after != before) {
    // The block goes back as one replacement: one undo step of one change, however many lines.
    beginUndoAction();
    SendScintilla(SCI_SETTARGETRANGE, from, to);
    SendScintilla(SCI_REPLACETARGET, long(after.size()), after.constData());
    endUndoAction();
  }
  // The lines stay selected as a whole, so another Tab shifts them again.
  SendScintilla(SCI_SETSEL, SendScintilla(SCI_POSITIONFROMLINE, first),
                SendScintilla(SCI_GETLINEENDPOSITION, last));
}

int EditorControl::boundCommand(const QKeyEvent* event) const {
  const int modifiers = int(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                  Qt::AltModifier | Qt::MetaModifier));
  QsciCommand* command =
      const_cast<EditorControl*>(this)->standardCommands()->boundTo(event->key() | modifiers);
  return command ? int(command->command()) : 0;
}

void EditorControl::keyPressEvent(QKeyEvent* event) {
  wakeCaret();
  const bool plain = event->modifiers() == Qt::NoModifier;
  const bool shift_tab = event->key() == Qt::Key_Backtab ||
                         (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ShiftModifier);
  if (hasSelectedText() && ((event->key() == Qt::Key_Tab && plain) || shift_tab)) {
    shiftSelectedLines(!shift_tab);
    event->accept();
    return;
  }
  const int command = boundCommand(event);
  if (command == SCI_UNDO || command == SCI_REDO || event->matches(QKeySequence::Undo) ||
      event->matches(QKeySequence::Redo)) {
    undoOrRedo(command == SCI_REDO || event->matches(QKeySequence::Redo));
    event->accept();
    return;
  }
  QsciScintilla::keyPressEvent(event);
}

void EditorControl::undo() {
  undoOrRedo(false);
}

void EditorControl::redo() {
  undoOrRedo(true);
}

void EditorControl::undoOrRedo(bool redo) {
  // One step may hold many changes: noticed one by one, each costs time that grows with the
  // text.
  const bool possible = redo ? isRedoAvailable() : isUndoAvailable();
  if (!possible) return;
  syntax::HeldModificationNotices held(this);
  held.changed();
  SendScintilla(redo ? SCI_REDO : SCI_UNDO);
}

}  // namespace tarn::editor
