#pragma once
// The project tree of the main window's left panel: a root node with the project name and one
// child node per project file, in project order. It is rebuilt from the project after every
// change, so the tree and the file list always agree; a node is named by its index (-1 the
// root), never kept as a pointer across a change.

#include <QObject>
#include <QPoint>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

namespace tarn::project {

class Project;

inline constexpr int kNoNode = -2;
inline constexpr int kRootNode = -1;

class ProjectTree : public QObject {
  Q_OBJECT

 public:
  ProjectTree(QTreeWidget* tree, Project& project, QObject* parent = nullptr);

  QTreeWidget* widget() const { return tree_; }
  // Shows the project again; the selected node stays selected by its index.
  void refresh();

  QTreeWidgetItem* root() const;
  QTreeWidgetItem* node(int index) const;  // kRootNode: the root; nullptr when missing
  // The index of a node (kRootNode for the root), kNoNode for none or one no longer shown.
  int indexOf(const QTreeWidgetItem* item) const;
  int selectedIndex() const;
  void select(int index);
  // The node under the mouse when the context menu opened.
  int contextIndex() const { return context_index_; }
  void setContextIndex(int index) { context_index_ = index; }
  // Starts editing the text of a node in place.
  void startRename(int index);

 signals:
  void fileActivated(int index);  // double click on a file node
  void moveRequested(bool up);    // Ctrl+Up / Ctrl+Down
  void nodeEdited(int index, const QString& text);
  void filesDropped(const QStringList& paths);
  void contextMenuRequested(int index, const QPoint& global_pos);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTreeWidget* tree_;
  Project& project_;
  int context_index_ = kNoNode;
  bool filling_ = false;
};

}  // namespace tarn::project
