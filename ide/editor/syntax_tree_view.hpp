#pragma once
// The syntax tree of the active editor window: one entry per Sub or function of its text, in
// text order. Choosing an entry puts the caret on the first line of its range.

#include <QPointer>
#include <QTreeWidget>

namespace tarn::editor {

class TMDIChild;

class SyntaxTreeView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit SyntaxTreeView(QWidget* parent = nullptr);

  // Shows the outline of `child` (nullptr: nothing) and follows its changes.
  void setEditor(TMDIChild* child);
  TMDIChild* editor() const { return child_; }

 private:
  void rebuild();
  void jumpTo(QTreeWidgetItem* item);

  QPointer<TMDIChild> child_;
  QMetaObject::Connection outline_connection_;
};

}  // namespace tarn::editor
