/*
 * Shows the open project as a two-level tree, with the project as root and its files as children
 * in list order, and turns user input into signals. It does not change the project itself: edits,
 * moves and drops are only announced, and refresh rebuilds the tree from the project's data. Nodes
 * are passed around as indexes, where a file's child position equals its position in prj_files, so
 * refresh must follow each change of that list.
 */
#include "project_tree.hpp"

#include "project.hpp"
#include "project_paths.hpp"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>

namespace tarn::project {

ProjectTree::ProjectTree(QTreeWidget* tree, Project& project, QObject* parent)
    : QObject(parent), tree_(tree), project_(project) {
  tree_->setHeaderHidden(true);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  // No click or key opens the name editor by itself; startRename does so through editItem, which
  // works regardless of the triggers.
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setAcceptDrops(true);
  tree_->viewport()->setAcceptDrops(true);
  tree_->setDragDropMode(QAbstractItemView::DropOnly);
  // Key presses arrive at the tree widget but drag and drop events at its viewport, so the filter
  // is needed on both.
  tree_->installEventFilter(this);
  tree_->viewport()->installEventFilter(this);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    const int index = indexOf(item);
    if (index >= 0) emit fileActivated(index);
  });
  connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
    // itemChanged also fires for changes made by code, so without this check filling the tree
    // could be taken for a user's rename.
    if (filling_) return;
    const int index = indexOf(item);
    if (index == kNoNode) return;
    const QString text = item->text(0);
    // The tree is rebuilt by the answer: leave the editor's signal first.
    QMetaObject::invokeMethod(
        this, [this, index, text] { emit nodeEdited(index, text); }, Qt::QueuedConnection);
  });
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    if (tree_->topLevelItemCount() == 0) return;
    const int index = indexOf(tree_->itemAt(pos));
    context_index_ = index;
    if (index == kNoNode) return;
    select(index);
    emit contextMenuRequested(index, tree_->viewport()->mapToGlobal(pos));
  });
  refresh();
}

// The selection is read before clear, which deletes the items, and is restored by index. With
// three files and index 2 selected, removing one file leaves no node 2, so the root is selected
// instead.
void ProjectTree::refresh() {
  const int selected = selectedIndex();
  filling_ = true;
  tree_->clear();
  context_index_ = kNoNode;
  if (project_.isOpen()) {
    auto* root = new QTreeWidgetItem(tree_, {project_.prj_name});
    root->setToolTip(0, project_.prj_path);
    root->setFlags(root->flags() | Qt::ItemIsEditable);
    for (const QString& file : project_.prj_files) {
      auto* child = new QTreeWidgetItem(root, {FileNameOf(file)});
      child->setToolTip(0, file);
      child->setFlags(child->flags() | Qt::ItemIsEditable);
    }
    tree_->expandAll();
    select(selected == kNoNode || node(selected) == nullptr ? kRootNode : selected);
  }
  filling_ = false;
}

QTreeWidgetItem* ProjectTree::root() const {
  return tree_->topLevelItemCount() > 0 ? tree_->topLevelItem(0) : nullptr;
}

QTreeWidgetItem* ProjectTree::node(int index) const {
  QTreeWidgetItem* r = root();
  if (r == nullptr) return nullptr;
  if (index == kRootNode) return r;
  return index >= 0 && index < r->childCount() ? r->child(index) : nullptr;
}

// Inverse of node. The cast is needed because indexOfChild takes a non-const pointer; the item is
// only searched for, not changed.
int ProjectTree::indexOf(const QTreeWidgetItem* item) const {
  QTreeWidgetItem* r = root();
  if (item == nullptr || r == nullptr) return kNoNode;
  if (item == r) return kRootNode;
  const int i = r->indexOfChild(const_cast<QTreeWidgetItem*>(item));
  return i >= 0 ? i : kNoNode;
}

int ProjectTree::selectedIndex() const {
  return indexOf(tree_->currentItem());
}

void ProjectTree::select(int index) {
  if (QTreeWidgetItem* item = node(index)) tree_->setCurrentItem(item);
}

void ProjectTree::startRename(int index) {
  if (QTreeWidgetItem* item = node(index)) tree_->editItem(item, 0);
}

bool ProjectTree::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & Qt::ControlModifier) &&
        (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
      // Returning true keeps the key from the tree, which would otherwise also handle it as cursor
      // movement.
      emit moveRequested(key->key() == Qt::Key_Up);
      return true;
    }
  }
  if (watched == tree_->viewport()) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      // Drag-enter and drag-move events both derive from QDropEvent, so one cast serves both.
      // Moves must be accepted as well as the entry, or the drop could be refused.
      auto* drag = static_cast<QDropEvent*>(event);
      if (drag->mimeData()->hasUrls()) {
        drag->acceptProposedAction();
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      QStringList paths;
      // URLs that are not local files are skipped. If none is left, no signal goes out, but the
      // drop still counts as handled.
      for (const QUrl& url : drop->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
      drop->acceptProposedAction();
      if (!paths.isEmpty()) emit filesDropped(paths);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tarn::project
