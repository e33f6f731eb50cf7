// An array window ("Array: <name>"): one row per element with its index and value, an OK and a
// refresh button, and a popup menu of the three refresh modes. A view of one ArrayView; rows
// are virtual, so only the visible ones ask for their values.
#pragma once

#include <QAbstractTableModel>
#include <QAction>
#include <QPushButton>
#include <QTreeView>
#include <QWidget>

#include "array_view.hpp"

namespace tarn::debug {

class ArrayModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ArrayModel(ArrayView& view, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The layout may have changed (a new binding).
  void reset();
  // Every value cell is to be asked again (their texts changed, not the layout).
  void valuesChanged();
  // The column headers' language.
  void setLanguage(Language lang);

 private:
  ArrayView& view_;
  int rows_ = 0;
  Language lang_ = Language::German;
};

class ArrayWindow : public QWidget {
  Q_OBJECT
 public:
  ArrayWindow(ArrayView& view, Language lang, QWidget* parent = nullptr);

  QTreeView* tree() const { return VirtualStringTree1; }
  QPushButton* okButton() const { return LMDButton3; }
  QPushButton* refreshButton() const { return LMDButton1; }
  QAction* modeAction(int mode) const { return mode_actions_[mode]; }
  ArrayModel* arrayModel() const { return model_; }
  // The button and popup captions in this language (the environment's language changed).
  void retranslate(Language lang);

 signals:
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void updateVisibleRows();

  ArrayView& view_;
  ArrayModel* model_;
  QTreeView* VirtualStringTree1;
  QPushButton* LMDButton1;  // refresh
  QPushButton* LMDButton3;  // OK
  QAction* mode_actions_[3];
};

}  // namespace tarn::debug
