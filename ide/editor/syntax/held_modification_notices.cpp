/*
 * Silences the control by setting its modification event mask to zero for the object's lifetime,
 * then restores the mask and, if changed() was called, emits one summary signal.
 */
#include "held_modification_notices.hpp"

namespace tarn::syntax {

using Sci = QsciScintillaBase;

HeldModificationNotices::HeldModificationNotices(QsciScintillaBase* editor) : editor_(editor) {
  if (!editor_) return;
  saved_mask_ = static_cast<unsigned long>(editor_->SendScintilla(Sci::SCI_GETMODEVENTMASK));
  // Taken before the edit, as the summary reports the difference in lines: 100 before and 97 after
  // gives -3.
  lines_before_ = editor_->SendScintilla(Sci::SCI_GETLINECOUNT);
  editor_->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0UL);
}

HeldModificationNotices::~HeldModificationNotices() {
  // The QPointer turns null if the control is destroyed during the hold.
  if (!editor_) return;
  editor_->SendScintilla(Sci::SCI_SETMODEVENTMASK, saved_mask_);
  if (!changed_) return;
  // One notice that the whole text may have changed, with the lines it gained or lost.
  const int length = int(editor_->SendScintilla(Sci::SCI_GETLENGTH));
  const int lines_added = int(editor_->SendScintilla(Sci::SCI_GETLINECOUNT) - lines_before_);
  emit editor_->SCN_MODIFIED(0, Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT, nullptr, length,
                             lines_added, 0, 0, 0, 0, 0);
}

}  // namespace tarn::syntax
