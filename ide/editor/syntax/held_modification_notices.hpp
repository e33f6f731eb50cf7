#pragma once
// Holds an editor control's modification notices back while one long edit runs (a Replace All,
// or the undo or redo of one) and sends one notice for the whole edit at its end. The control's
// own handling of each notice costs time that grows with the text, so tens of thousands of
// changes, each noticed, took minutes; everything that listens (the change signals, the shading)
// still hears of the edit, once.

#include <Qsci/qsciscintillabase.h>

#include <QPointer>

namespace tarn::syntax {

class HeldModificationNotices {
 public:
  explicit HeldModificationNotices(QsciScintillaBase* editor);
  ~HeldModificationNotices();
  HeldModificationNotices(const HeldModificationNotices&) = delete;
  HeldModificationNotices& operator=(const HeldModificationNotices&) = delete;

  // The text changed during the hold: the notice at the end is sent.
  void changed() { changed_ = true; }

 private:
  QPointer<QsciScintillaBase> editor_;
  unsigned long saved_mask_ = 0;
  long lines_before_ = 0;
  bool changed_ = false;
};

}  // namespace tarn::syntax
