/*
 * Lists the outline of one editor window and moves the caret to the chosen entry. The window's
 * outlineChanged signal rebuilds the list, and each item carries the start offset that a jump
 * needs.
 */
#include "syntax_tree_view.hpp"

#include "editor_control.hpp"
#include "tmdi_child.hpp"

namespace tarn::editor {

SyntaxTreeView::SyntaxTreeView(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setRootIsDecorated(false);
  connect(this, &QTreeWidget::itemActivated, this, &SyntaxTreeView::jumpTo);
  connect(this, &QTreeWidget::itemClicked, this, &SyntaxTreeView::jumpTo);
}

void SyntaxTreeView::setEditor(TMDIChild* child) {
  // Without this, the previous window would go on triggering rebuilds.
  disconnect(outline_connection_);
  child_ = child;
  if (child)
    outline_connection_ =
        connect(child, &TMDIChild::outlineChanged, this, &SyntaxTreeView::rebuild);
  rebuild();
}

void SyntaxTreeView::rebuild() {
  clear();
  // The QPointer turns null once the window is destroyed.
  if (!child_) return;
  for (const syntax::SyntaxRange& range : child_->outline()) {
    auto* item = new QTreeWidgetItem(this, QStringList{range.tree_text});
    item->setData(0, Qt::UserRole, range.start);
  }
}

void SyntaxTreeView::jumpTo(QTreeWidgetItem* item) {
  if (!child_ || !item) return;
  // The stored offset counts UTF-16 units, while SCI_GOTOPOS takes a byte position.
  const int position = child_->offsetToPosition(item->data(0, Qt::UserRole).toInt());
  EditorControl* e = child_->SynMem1;
  e->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, position);
  e->setFocus();
}

}  // namespace tarn::editor
