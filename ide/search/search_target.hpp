#pragma once
// SearchTarget: the text a search or replacement works on (an editor control, or a string in
// tests). Positions are indices into text() (UTF-16 code units).

#include <QString>

namespace tarn::search {

class SearchTarget {
 public:
  virtual ~SearchTarget() = default;

  virtual QString text() const = 0;
  virtual qsizetype caret() const = 0;
  virtual qsizetype selectionStart() const = 0;  // equal to selectionEnd() without a selection
  virtual qsizetype selectionEnd() const = 0;
  // Selects [start, end) and puts the caret at `end`.
  virtual void select(qsizetype start, qsizetype end) = 0;
  // Replaces [start, end) by `text`; the caret goes behind the new text.
  virtual void replaceRange(qsizetype start, qsizetype end, const QString& text) = 0;
  // Brackets a run of replacements so that one undo takes them back.
  virtual void beginEdit() {}
  virtual void endEdit() {}
};

// A target on a plain string: for tests, and for texts that live in no editor.
class StringTarget : public SearchTarget {
 public:
  explicit StringTarget(QString text = QString(), qsizetype caret = 0)
      : text_(std::move(text)), sel_start_(caret), sel_end_(caret) {}

  QString text() const override { return text_; }
  qsizetype caret() const override { return sel_end_; }
  qsizetype selectionStart() const override { return sel_start_; }
  qsizetype selectionEnd() const override { return sel_end_; }
  void select(qsizetype start, qsizetype end) override {
    sel_start_ = start;
    sel_end_ = end;
  }
  void replaceRange(qsizetype start, qsizetype end, const QString& text) override {
    text_.replace(start, end - start, text);
    sel_start_ = sel_end_ = start + text.size();
  }

 private:
  QString text_;
  qsizetype sel_start_ = 0;
  qsizetype sel_end_ = 0;
};

}  // namespace tarn::search
