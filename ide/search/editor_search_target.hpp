#pragma once
// A search target on an editor control: positions of the text (UTF-16 code units) turned into
// the control's byte positions and back, replacements made through the control so that they
// can be undone.

#include "search_pattern.hpp"
#include "search_target.hpp"

#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

class QsciScintilla;

namespace tarn::syntax {
class HeldModificationNotices;
}

namespace tarn::search {

class EditorSearchTarget : public SearchTarget {
 public:
  explicit EditorSearchTarget(QsciScintilla* editor);
  ~EditorSearchTarget() override;
  EditorSearchTarget(const EditorSearchTarget&) = delete;
  EditorSearchTarget& operator=(const EditorSearchTarget&) = delete;

  QString text() const override;
  qsizetype caret() const override;
  qsizetype selectionStart() const override;
  qsizetype selectionEnd() const override;
  void select(qsizetype start, qsizetype end) override;
  void replaceRange(qsizetype start, qsizetype end, const QString& text) override;
  void beginEdit() override;
  void endEdit() override;

  // Marks every match with the search indicator (earlier marks removed).
  void markAll(const QList<TextMatch>& matches);
  void clearMarks();

  static constexpr int kSearchIndicator = 9;

 private:
  long toBytes(qsizetype pos) const;
  qsizetype fromBytes(long pos) const;

  QPointer<QsciScintilla> editor_;
  // While a run of replacements (beginEdit to endEdit) goes on: the notices it holds back and
  // where the caret goes at its end.
  std::unique_ptr<syntax::HeldModificationNotices> held_;
  std::optional<long> pending_caret_;
};

}  // namespace tarn::search
