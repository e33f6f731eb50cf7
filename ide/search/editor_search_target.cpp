#include "editor_search_target.hpp"

#include <Qsci/qsciscintilla.h>

namespace tarn::search {

using Sci = QsciScintillaBase;

EditorSearchTarget::EditorSearchTarget(QsciScintilla* editor) : editor_(editor) {
  // Keeps the UTF-16 positions of the lines so that conversions stay quick.
  if (editor_)
    editor_->SendScintilla(Sci::SCI_ALLOCATELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
}

long EditorSearchTarget::toBytes(qsizetype pos) const {
  return editor_->SendScintilla(Sci::SCI_POSITIONRELATIVECODEUNITS, 0UL, long(pos));
}

qsizetype EditorSearchTarget::fromBytes(long pos) const {
  return qsizetype(editor_->SendScintilla(Sci::SCI_COUNTCODEUNITS, 0UL, pos));
}

QString EditorSearchTarget::text() const {
  return editor_ ? editor_->text() : QString();
}

qsizetype EditorSearchTarget::caret() const {
  return editor_ ? fromBytes(editor_->SendScintilla(Sci::SCI_GETCURRENTPOS)) : 0;
}

qsizetype EditorSearchTarget::selectionStart() const {
  return editor_ ? fromBytes(editor_->SendScintilla(Sci::SCI_GETSELECTIONSTART)) : 0;
}

qsizetype EditorSearchTarget::selectionEnd() const {
  return editor_ ? fromBytes(editor_->SendScintilla(Sci::SCI_GETSELECTIONEND)) : 0;
}

void EditorSearchTarget::select(qsizetype start, qsizetype end) {
  if (!editor_) return;
  editor_->SendScintilla(Sci::SCI_SETSEL, toBytes(start), toBytes(end));
  editor_->SendScintilla(Sci::SCI_SCROLLCARET);
}

void EditorSearchTarget::replaceRange(qsizetype start, qsizetype end, const QString& text) {
  if (!editor_) return;
  const long from = toBytes(start);
  editor_->SendScintilla(Sci::SCI_SETTARGETRANGE, from, toBytes(end));
  const QByteArray bytes = text.toUtf8();
  editor_->SendScintilla(Sci::SCI_REPLACETARGET, long(bytes.size()), bytes.constData());
  const long after = from + long(bytes.size());
  editor_->SendScintilla(Sci::SCI_SETSEL, after, after);
}

void EditorSearchTarget::beginEdit() {
  if (editor_) editor_->beginUndoAction();
}

void EditorSearchTarget::endEdit() {
  if (editor_) editor_->endUndoAction();
}

void EditorSearchTarget::clearMarks() {
  if (!editor_) return;
  editor_->SendScintilla(Sci::SCI_SETINDICATORCURRENT, kSearchIndicator);
  editor_->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0L,
                         editor_->SendScintilla(Sci::SCI_GETLENGTH));
}

void EditorSearchTarget::markAll(const QList<TextMatch>& matches) {
  if (!editor_) return;
  clearMarks();
  editor_->SendScintilla(Sci::SCI_INDICSETSTYLE, kSearchIndicator, Sci::INDIC_ROUNDBOX);
  editor_->SendScintilla(Sci::SCI_INDICSETFORE, kSearchIndicator, 0x00A5FF);  // BGR: orange
  editor_->SendScintilla(Sci::SCI_INDICSETALPHA, kSearchIndicator, 90);
  editor_->SendScintilla(Sci::SCI_SETINDICATORCURRENT, kSearchIndicator);
  for (const TextMatch& m : matches) {
    const long from = toBytes(m.start);
    editor_->SendScintilla(Sci::SCI_INDICATORFILLRANGE, from, toBytes(m.end()) - from);
  }
}

}  // namespace tarn::search
