#pragma once
// The to-do window: the project's to-do list as a table with New, Delete and Close. It is made
// once and lives as long as the program; its placement is kept in the settings section
// "TodoForm.rsPropSaver1" (loaded when shown, saved when closed).

#include "todo_item.hpp"

#include <QWidget>

#include <functional>

class QPushButton;
class QTableView;
class TrsStorage;
class TrsWidgetSaver;

namespace tarn::project {
class TodoModel;
}

class TTodoForm : public QWidget {
  Q_OBJECT

 public:
  // items: the project's list; modified: called for every change through the window.
  TTodoForm(tarn::project::TodoList& items, TrsStorage* settings, std::function<void()> modified,
            QWidget* parent = nullptr);

  // The list was replaced from outside.
  void reload();
  // Entries belong to a project: without one none can be made.
  void setProjectOpen(bool open);

  void LMDButtonCreateClick();
  void LMDButtonDeleteClick();
  void LMDButtonCloseClick();

  // The bar colour of a completion: green up to 70 %, then orange, from 90 % red.
  static QColor completionColor(int percent);

  tarn::project::TodoModel* model() const { return model_; }
  QTableView* TodoList1 = nullptr;
  QPushButton* LMDButtonCreate = nullptr;
  QPushButton* LMDButtonDelete = nullptr;
  QPushButton* LMDButtonClose = nullptr;

 private:
  void retranslate();
  tarn::project::TodoModel* model_ = nullptr;
  TrsWidgetSaver* rsPropSaver1 = nullptr;
};
