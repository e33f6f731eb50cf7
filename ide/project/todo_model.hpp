#pragma once
// The to-do list as a table: done check, subject, completion (a bar), priority and creation date.
// Every change through the table (an edit, a new or a deleted entry) is reported by `changed`, so
// the holder can mark the project modified.

#include "todo_item.hpp"

#include <QAbstractTableModel>
#include <QStringList>

namespace tarn::project {

class TodoModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kDone, kSubject, kCompletion, kPriority, kCreated, kColumnCount };

  explicit TodoModel(TodoList& items, QObject* parent = nullptr);

  // The list was replaced from outside (a project was loaded or closed).
  void reload();
  // Appends an entry created today; its row.
  int addEntry();
  bool removeEntry(int row);

  static QStringList priorityTexts();    // in the active language
  static QString dateText(double days);  // "dd.MM.yyyy", "None" for no date

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 signals:
  void changed();

 private:
  TodoList& items_;
};

}  // namespace tarn::project
