// The variable window: watched names and their values in two columns ("Variablen", "Wert"),
// names and values edited in place, and the list's popup menu. A view of the WatchList model.
#pragma once

#include <QAbstractTableModel>
#include <QAction>
#include <QTreeView>

#include "watch_list.hpp"

namespace tarn::debug {

class WatchModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  WatchModel(WatchList& list, DebugState& state, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  // The entry's id of a row, 0 for none.
  int idAt(int row) const;
  // The column headers' language.
  void setLanguage(Language lang);

 private:
  WatchList& list_;
  DebugState& state_;
  Language lang_ = Language::German;
};

class VariableWindow : public QTreeView {
  Q_OBJECT
 public:
  VariableWindow(WatchList& list, DebugState& state, Language lang, QWidget* parent = nullptr);

  // The popup's actions in menu order (separators left out).
  QAction* insertAction() const { return VarWinInsert1; }
  QAction* editAction() const { return VarWinEdit1; }
  QAction* editValueAction() const { return VarValEdit1; }
  QAction* removeAction() const { return VarWinDel1; }
  QAction* refreshAction() const { return VarWinUpdate; }
  QAction* removeAllAction() const { return VarWinDelAll1; }
  QAction* autoRefreshAction() const { return VarWinAutoUpdate1; }
  WatchModel* watchModel() const { return model_; }
  // Enables the actions by the list's and the debugger's state.
  void updateActions();
  // The popup's captions in this language (the environment's language changed).
  void retranslate(Language lang);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  int currentId() const;

  WatchList& list_;
  DebugState& state_;
  WatchModel* model_;
  QAction* VarWinInsert1;
  QAction* VarWinEdit1;
  QAction* VarValEdit1;
  QAction* VarWinDel1;
  QAction* VarWinUpdate;
  QAction* VarWinDelAll1;
  QAction* VarWinAutoUpdate1;
};

}  // namespace tarn::debug
