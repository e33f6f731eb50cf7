/*
 * Lets the search work on a Scintilla editor in UTF-16 positions, while the editor itself counts
 * UTF-8 bytes. Positions handed in pass through toBytes() and positions handed out through
 * fromBytes(). Replacements between beginEdit() and endEdit() form one undo step, with the
 * modification notices held back and the caret moved once at the end; outside such a run each
 * replacement moves the caret at once. The two calls must come in pairs. Without an editor the
 * public methods do nothing, or return an empty text or 0.
 */
#include "editor_search_target.hpp"

#include "held_modification_notices.hpp"

#include <Qsci/qsciscintilla.h>

namespace tarn::search {

using Sci = QsciScintillaBase;

EditorSearchTarget::EditorSearchTarget(QsciScintilla* editor) : editor_(editor) {
  // Keeps the UTF-16 positions of the lines so that conversions stay quick.
  if (editor_)
    editor_->SendScintilla(Sci::SCI_ALLOCATELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
}

EditorSearchTarget::~EditorSearchTarget() {
  if (editor_)
    editor_->SendScintilla(Sci::SCI_RELEASELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
}

// Both conversions go through the line's start, which the line index knows in both units,
// so that they cost the length of one line and not of the text before it.
long EditorSearchTarget::toBytes(qsizetype pos) const {
  // The callers have checked the editor. Example: a line "äbc" starts at unit 10 and byte 12.
  // Position 13 lies 3 units into it, and as "ä" takes two bytes, the result is 12 + 4 = 16.
  const long line =
      editor_->SendScintilla(Sci::SCI_LINEFROMINDEXPOSITION, pos, Sci::SC_LINECHARACTERINDEX_UTF16);
  const long line_units = editor_->SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, line,
                                                 Sci::SC_LINECHARACTERINDEX_UTF16);
  const long line_start = editor_->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
  return editor_->SendScintilla(Sci::SCI_POSITIONRELATIVECODEUNITS, line_start,
                                long(pos - line_units));
}

qsizetype EditorSearchTarget::fromBytes(long pos) const {
  // The same way back: byte 16 lies on the line that starts at byte 12 and unit 10, the bytes
  // between count as 3 units, and the result is 13.
  const long line = editor_->SendScintilla(Sci::SCI_LINEFROMPOSITION, pos);
  const long line_units = editor_->SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, line,
                                                 Sci::SC_LINECHARACTERINDEX_UTF16);
  const long line_start = editor_->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
  return qsizetype(line_units + editor_->SendScintilla(Sci::SCI_COUNTCODEUNITS, line_start, pos));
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
  // A selection made during a run takes the place of the remembered caret, which endEdit() would
  // otherwise set over it.
  pending_caret_.reset();
  editor_->SendScintilla(Sci::SCI_SETSEL, toBytes(start), toBytes(end));
  editor_->SendScintilla(Sci::SCI_SCROLLCARET);
}

void EditorSearchTarget::replaceRange(qsizetype start, qsizetype end, const QString& text) {
  if (!editor_) return;
  const long from = toBytes(start);
  editor_->SendScintilla(Sci::SCI_SETTARGETRANGE, from, toBytes(end));
  const QByteArray bytes = text.toUtf8();
  // The length is passed explicitly, so an empty replacement simply deletes the range.
  editor_->SendScintilla(Sci::SCI_REPLACETARGET, long(bytes.size()), bytes.constData());
  // Counted in UTF-8 bytes and not in characters: "für" put in at byte 20 ends at byte 24.
  const long after = from + long(bytes.size());
  // During a run the change is only noted and the caret position remembered; a later replacement
  // overwrites it, so the last one counts.
  if (held_) {
    held_->changed();
    pending_caret_ = after;
  } else {
    editor_->SendScintilla(Sci::SCI_SETSEL, after, after);
  }
}

void EditorSearchTarget::beginEdit() {
  if (!editor_) return;
  // The undo step opens before the notices are held and closes after they are released in
  // endEdit().
  editor_->beginUndoAction();
  held_ = std::make_unique<syntax::HeldModificationNotices>(editor_);
}

void EditorSearchTarget::endEdit() {
  if (!editor_) return;
  held_.reset();  // sends the one notice of the run
  // The caret goes behind the last replacement once, not after each one.
  if (pending_caret_) editor_->SendScintilla(Sci::SCI_SETSEL, *pending_caret_, *pending_caret_);
  // Cleared so that the next run starts without a caret. A run that replaced nothing leaves the
  // selection alone.
  pending_caret_.reset();
  editor_->endUndoAction();
}

void EditorSearchTarget::clearMarks() {
  if (!editor_) return;
  // The clear call works on the current indicator, so ours is chosen first and other indicators in
  // the text stay.
  editor_->SendScintilla(Sci::SCI_SETINDICATORCURRENT, kSearchIndicator);
  editor_->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0L,
                         editor_->SendScintilla(Sci::SCI_GETLENGTH));
}

void EditorSearchTarget::markAll(const QList<TextMatch>& matches) {
  if (!editor_) return;
  // Marks of an earlier search go first, as filling only adds to what is there.
  clearMarks();
  editor_->SendScintilla(Sci::SCI_INDICSETSTYLE, kSearchIndicator, Sci::INDIC_ROUNDBOX);
  editor_->SendScintilla(Sci::SCI_INDICSETFORE, kSearchIndicator, 0x00A5FF);  // BGR: orange
  editor_->SendScintilla(Sci::SCI_INDICSETALPHA, kSearchIndicator, 90);
  editor_->SendScintilla(Sci::SCI_SETINDICATORCURRENT, kSearchIndicator);
  for (const TextMatch& m : matches) {
    const long from = toBytes(m.start);
    // The fill call takes a start and a length, both in bytes, so each end is converted before the
    // subtraction.
    editor_->SendScintilla(Sci::SCI_INDICATORFILLRANGE, from, toBytes(m.end()) - from);
  }
}

}  // namespace tarn::search
