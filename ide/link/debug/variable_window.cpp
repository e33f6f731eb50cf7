/*
 * Shows the watch list as a two-column table and turns edits and menu actions into calls on it.
 * WatchModel keeps no rows of its own: it reads the list's entries on demand, and the list's
 * change callback tells the view what to repaint. VariableWindow owns the actions and applies most
 * of them to the current row, found by entry id. The debugger's state decides whether values can
 * be edited, so updateActions has to run again when that state or the current row changes.
 */
#include "variable_window.hpp"

#include <QBrush>
#include <QContextMenuEvent>
#include <QFont>
#include <QHeaderView>
#include <QMenu>

#include "debug_ui_texts.hpp"

namespace tarn::debug {

WatchModel::WatchModel(WatchList& list, DebugState& state, QObject* parent)
    : QAbstractTableModel(parent), list_(list), state_(state) {
  // The list holds a single callback, so registering another one would cut this model off from
  // changes.
  list_.OnChanged([this](int id) {
    // A negative id means that rows may have come or gone; the reset makes the view fetch
    // everything anew and drops its current index.
    if (id < 0) {
      beginResetModel();
      endResetModel();
      return;
    }
    const auto& entries = list_.entries();
    for (size_t row = 0; row < entries.size(); ++row) {
      if (entries[row].id == id)
        emit dataChanged(index(static_cast<int>(row), 0), index(static_cast<int>(row), 1));
    }
  });
}

// A valid parent has no rows, which keeps the table flat inside a tree view.
int WatchModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.entries().size());
}

int WatchModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

// 0 can stand for "no entry" because the list hands out ids from 1 upwards.
int WatchModel::idAt(int row) const {
  const auto& entries = list_.entries();
  return row >= 0 && row < static_cast<int>(entries.size()) ? entries[row].id : 0;
}

QVariant WatchModel::data(const QModelIndex& index, int role) const {
  const auto& entries = list_.entries();
  if (!index.isValid() || index.row() >= static_cast<int>(entries.size())) return {};
  const WatchEntry& e = entries[index.row()];
  // The editor opens with the text on display. For an int, "18 (0x12)" left unchanged parses as 18
  // again, since text after the digits is ignored.
  if (role == Qt::DisplayRole || role == Qt::EditRole)
    return QString::fromStdString(index.column() == 0 ? e.name : e.value_text);
  // The styles below belong to the value column; names keep the view's default look.
  if (index.column() != 1) return {};
  if (role == Qt::FontRole && (e.state == WatchEntry::kError || e.state == WatchEntry::kNote)) {
    QFont f;
    f.setItalic(true);
    return f;
  }
  if (role == Qt::ForegroundRole) {
    switch (e.state) {
      case WatchEntry::kError: return QBrush(Qt::red);
      case WatchEntry::kNote: return QBrush(Qt::gray);
      case WatchEntry::kValue: return QBrush(QColor(0x80, 0, 0));  // maroon
      default: return {};
    }
  }
  return {};
}

QVariant WatchModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == 0 ? UiText(lang_, "Variablen", "Variables") : UiText(lang_, "Wert", "Value");
}

void WatchModel::setLanguage(Language lang) {
  lang_ = lang;
  // The view asks for the captions again only when told that they changed.
  emit headerDataChanged(Qt::Horizontal, 0, 1);
}

Qt::ItemFlags WatchModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (!index.isValid()) return f;
  // Names can be edited at any time, values only while the list allows a write.
  if (index.column() == 0 || list_.CanEditValue(idAt(index.row()))) f |= Qt::ItemIsEditable;
  return f;
}

bool WatchModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid()) return false;
  const int id = idAt(index.row());
  if (index.column() == 0) {
    list_.SetName(id, value.toString().toStdString());
    // A new name is resolved and evaluated at once, so the value column is reported as changed
    // along with the name.
    emit dataChanged(index, this->index(index.row(), 1));
    return true;
  }
  // Checked again here, because the program may have gone on while the editor was open.
  if (!(state_.debug_mode && state_.halted && state_.symbols().debug_info())) return false;
  list_.WriteWatchValue(id, value.toString().toStdString());
  emit dataChanged(index, index);
  return true;
}

// Needs all seven actions to exist, so the constructor calls it only after creating them. It also
// passes the language on to the column headers.
void VariableWindow::retranslate(Language lang) {
  const struct {
    QAction* action;
    const char* german;
    const char* english;
  } texts[] = {
      {VarWinInsert1, "Variable Einfügen", "Insert Variable"},
      {VarWinEdit1, "Variable Ändern", "Edit Variable"},
      {VarValEdit1, "Wert Ändern", "Edit Value"},
      {VarWinDel1, "Variable Entfernen", "Remove Variable"},
      {VarWinUpdate, "Variablen Aktualisieren", "Refresh Variable"},
      {VarWinDelAll1, "Alle Variablen entfernen", "Remove all Variables"},
      {VarWinAutoUpdate1, "Auto Aktualisieren", "Auto Refresh"},
  };
  for (const auto& t : texts) t.action->setText(UiText(lang, t.german, t.english));
  model_->setLanguage(lang);
}

VariableWindow::VariableWindow(WatchList& list, DebugState& state, Language lang, QWidget* parent)
    : QTreeView(parent), list_(list), state_(state), model_(new WatchModel(list, state, this)) {
  setObjectName("debugTreeList1");
  setModel(model_);
  setRootIsDecorated(false);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  header()->setStretchLastSection(true);
  // The window is the parent of each action, so Qt deletes them with it.
  auto make = [this](const char* name) {
    auto* a = new QAction(this);
    a->setObjectName(name);
    return a;
  };
  VarWinInsert1 = make("VarWinInsert1");
  VarWinEdit1 = make("VarWinEdit1");
  VarValEdit1 = make("VarValEdit1");
  VarWinDel1 = make("VarWinDel1");
  VarWinUpdate = make("VarWinUpdate");
  VarWinDelAll1 = make("VarWinDelAll1");
  VarWinAutoUpdate1 = make("VarWinAutoUpdate1");
  retranslate(lang);
  VarWinAutoUpdate1->setCheckable(true);
  // Set before the toggled signal is connected, so this first check mark does not reach the list.
  VarWinAutoUpdate1->setChecked(true);

  connect(VarWinInsert1, &QAction::triggered, this, [this] {
    state_.env().ShowOutputPage();
    list_.Append();
    // Append resets the model, so the index is made afterwards. The new entry is the last row, and
    // its name is typed in place.
    const QModelIndex at = model_->index(model_->rowCount() - 1, 0);
    setFocus();
    setCurrentIndex(at);
    edit(at);
  });
  connect(VarWinEdit1, &QAction::triggered, this, [this] {
    const QModelIndex at = model_->index(currentIndex().row(), 0);
    setCurrentIndex(at);
    edit(at);
  });
  connect(VarValEdit1, &QAction::triggered, this, [this] {
    const QModelIndex at = model_->index(currentIndex().row(), 1);
    setCurrentIndex(at);
    edit(at);
  });
  connect(VarWinDel1, &QAction::triggered, this, [this] { list_.Remove(currentId()); });
  // Forced, so entries with automatic refresh switched off are read too.
  connect(VarWinUpdate, &QAction::triggered, this, [this] { list_.EvaluateWatches(true); });
  connect(VarWinDelAll1, &QAction::triggered, this, [this] { list_.ClearWatches(); });
  // toggled also fires when code changes the check mark, which is why updateActions blocks the
  // signals.
  connect(VarWinAutoUpdate1, &QAction::toggled, this,
          [this](bool on) { list_.SetAutoUpdate(currentId(), on); });
  updateActions();
}

int VariableWindow::currentId() const {
  return currentIndex().isValid() ? model_->idAt(currentIndex().row()) : 0;
}

// With no current row the id is 0 and Find gives null, which leaves only inserting and, if the
// list has entries, removing all of them enabled.
void VariableWindow::updateActions() {
  const int id = currentId();
  const WatchEntry* e = list_.Find(id);
  const bool halted = state_.debug_mode && state_.halted;
  VarWinEdit1->setEnabled(e != nullptr);
  VarValEdit1->setEnabled(halted && e && e->has_data && !e->no_value);
  VarWinDel1->setEnabled(e != nullptr);
  VarWinUpdate->setEnabled(halted && e != nullptr);
  VarWinDelAll1->setEnabled(!list_.entries().empty());
  VarWinAutoUpdate1->setEnabled(e != nullptr);
  // Without the blocker, showing the current entry's setting would come back as a user's toggle
  // and could start a read through SetAutoUpdate.
  const QSignalBlocker quiet(VarWinAutoUpdate1);
  VarWinAutoUpdate1->setChecked(e ? e->auto_update : true);
}

void VariableWindow::contextMenuEvent(QContextMenuEvent* event) {
  // The actions are brought up to date just before they are shown, as the debugger may have
  // stopped or gone on since the last call.
  updateActions();
  QMenu menu(this);
  menu.addAction(VarWinInsert1);
  menu.addAction(VarWinEdit1);
  menu.addAction(VarValEdit1);
  menu.addAction(VarWinDel1);
  menu.addAction(VarWinUpdate);
  menu.addSeparator();
  menu.addAction(VarWinDelAll1);
  menu.addSeparator();
  menu.addAction(VarWinAutoUpdate1);
  menu.exec(event->globalPos());
}

}  // namespace tarn::debug
