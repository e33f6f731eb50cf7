/*
 * Presents the to-do list to Qt's views and writes their edits straight into the list it holds by
 * reference, without a copy of its own. Reads go through data(), which picks the value by column
 * and role; edits go through setData(), addEntry() and removeEntry(), which tell the views first
 * and then emit `changed`. reload() and a language change refresh the views without `changed`,
 * because the project itself is not altered by them. The list must outlive the model, and code
 * that changes it from outside has to call reload() afterwards.
 */
#include "todo_model.hpp"

#include "active_language.hpp"
#include "lang_table.hpp"
#include "todo_stream.hpp"

#include <QBrush>
#include <QColor>
#include <QDate>
#include <QFont>

#include <algorithm>

namespace tarn::project {

TodoModel::TodoModel(TodoList& items, QObject* parent)
    : QAbstractTableModel(parent), items_(items) {
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this, [this] {
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
    // The cells are repainted too, since the priority texts depend on the language. With no
    // entries the last row would be -1 and give an invalid index, hence the check.
    if (!items_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
  });
}

// The views drop what they knew of the rows, their selection included, and read the list again.
void TodoModel::reload() {
  beginResetModel();
  endResetModel();
}

int TodoModel::addEntry() {
  const int row = rowCount();
  // Qt needs the row announced before the list grows. The new row's index is the old size: with
  // three entries it is row 3.
  beginInsertRows({}, row, row);
  TodoItem item;
  item.CreationDate = TodoDateFromDate(QDate::currentDate());
  items_.push_back(item);
  endInsertRows();
  emit changed();
  return row;
}

bool TodoModel::removeEntry(int row) {
  if (row < 0 || row >= rowCount()) return false;
  beginRemoveRows({}, row, row);
  items_.erase(items_.begin() + row);
  endRemoveRows();
  emit changed();
  return true;
}

QStringList TodoModel::priorityTexts() {
  if (LangDispatcher::instance().activeLanguage() == kLangGerman)
    return {QStringLiteral("Niedrigste"), QStringLiteral("Niedrig"), QStringLiteral("Normal"),
            QStringLiteral("Hoch"), QStringLiteral("Höchste")};
  return {QStringLiteral("Lowest"), QStringLiteral("Low"), QStringLiteral("Normal"),
          QStringLiteral("High"), QStringLiteral("Highest")};
}

QString TodoModel::dateText(double days) {
  const QDate date = TodoDateToDate(days);
  return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("None");
}

int TodoModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(items_.size());
}

int TodoModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant TodoModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TodoItem& item = items_[size_t(index.row())];
  // Tested before the column is looked at, so a completed entry is grey and struck out across its
  // whole row.
  if (role == Qt::ForegroundRole && item.Complete) return QBrush(QColor(Qt::gray));
  if (role == Qt::FontRole && item.Complete) {
    QFont font;
    font.setStrikeOut(true);
    return font;
  }
  switch (index.column()) {
    case kDone:
      if (role == Qt::CheckStateRole) return item.Complete ? Qt::Checked : Qt::Unchecked;
      break;
    case kSubject:
      if (role == Qt::DisplayRole || role == Qt::EditRole) return item.Subject;
      break;
    case kCompletion:
      if (role == Qt::DisplayRole) return QStringLiteral("%1%").arg(item.Completion);
      // The plain number under two roles: EditRole fills the spin box, UserRole feeds the painted
      // bar.
      if (role == Qt::EditRole || role == Qt::UserRole) return int(item.Completion);
      break;
    case kPriority: {
      const QStringList texts = priorityTexts();
      if (role == Qt::DisplayRole)
        return item.Priority < texts.size() ? texts[item.Priority] : QString::number(item.Priority);
      if (role == Qt::EditRole) return int(item.Priority);
      break;
    }
    case kCreated:
      if (role == Qt::DisplayRole) return dateText(item.CreationDate);
      if (role == Qt::EditRole) {
        const QDate date = TodoDateToDate(item.CreationDate);
        // An entry without a date opens its editor on today, while the cell itself shows "None".
        return date.isValid() ? date : QDate::currentDate();
      }
      break;
    default: break;
  }
  if (role == Qt::TextAlignmentRole && index.column() == kDone) return int(Qt::AlignCenter);
  return {};
}

bool TodoModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.row() >= rowCount()) return false;
  TodoItem& item = items_[size_t(index.row())];
  // Kept for the comparison at the end: closing an editor without a new value must not mark the
  // project modified.
  const TodoItem before = item;
  switch (index.column()) {
    case kDone:
      if (role != Qt::CheckStateRole) return false;
      item.Complete = value.toInt() == Qt::Checked;
      // Ticking the check also sets the completion to 100 and the completion date to today.
      // Unticking changes only the check and the status; percentage and date stay as they are.
      item.Status = item.Complete ? tsCompleted : tsNotStarted;
      if (item.Complete) {
        item.Completion = 100;
        item.CompletionDate = TodoDateFromDate(QDate::currentDate());
      }
      break;
    case kSubject:
      if (role != Qt::EditRole) return false;
      // Cut already on entry, so that the list holds the same text that the stream can store.
      item.Subject = CutTodoText(value.toString());
      break;
    case kCompletion:
      if (role != Qt::EditRole) return false;
      // Clamped before the cast, because a larger number would wrap in eight bits: 300 would
      // become 44.
      item.Completion = uint8_t(std::clamp(value.toInt(), 0, 100));
      break;
    case kPriority:
      if (role != Qt::EditRole) return false;
      item.Priority = uint8_t(std::clamp(value.toInt(), 0, 4));
      break;
    case kCreated:
      if (role != Qt::EditRole) return false;
      // An invalid date is stored as 0, which means no date.
      item.CreationDate = TodoDateFromDate(value.toDate());
      break;
    default: return false;
  }
  if (item == before) return true;
  // The whole row is announced and not just the cell, because the done check also changes the
  // completion and the look of the other columns.
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kColumnCount - 1));
  emit changed();
  return true;
}

Qt::ItemFlags TodoModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The done column is switched by its check box and gets no text editor.
  if (index.column() == kDone) return f | Qt::ItemIsUserCheckable;
  return f | Qt::ItemIsEditable;
}

QVariant TodoModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kDone: return QString();
    case kSubject: return LangPick("Thema", "Subject");
    case kCompletion: return LangPick("Erfüllt", "Completion");
    case kPriority: return LangPick("Priorität", "Priority");
    case kCreated: return LangPick("Erzeugt", "Created");
    default: return {};
  }
}

}  // namespace tarn::project
