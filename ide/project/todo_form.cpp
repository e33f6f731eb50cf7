#include "todo_form.hpp"

#include "active_language.hpp"
#include "lang_table.hpp"
#include "todo_model.hpp"
#include "trs_widget_saver.hpp"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using tarn::project::TodoModel;

namespace {

// The completion as a bar with its percentage.
class CompletionDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The cell's background and selection without its text: the percentage is drawn once, on
    // the bar.
    QStyleOptionViewItem cell = option;
    // Fills the copy from the model, text included, so the text has to be cleared after this call
    // and not before.
    initStyleOption(&cell, index);
    cell.text.clear();
    cell.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    // UserRole gives the plain number, while DisplayRole gives a text such as "45%" that toInt()
    // would turn into 0. The clamp keeps the bar inside its frame.
    const int percent = std::clamp(index.data(Qt::UserRole).toInt(), 0, 100);
    const QRect frame = option.rect.adjusted(2, 3, -2, -3);
    painter->save();
    painter->setPen(QColor(160, 160, 160));
    painter->drawRect(frame.adjusted(0, 0, -1, -1));
    QRect bar = frame.adjusted(1, 1, -1, -1);
    // Integer arithmetic, rounded down: a bar 60 pixels wide at 45 % is filled for 60 * 45 / 100 =
    // 27 pixels.
    bar.setWidth(bar.width() * percent / 100);
    painter->fillRect(bar, TTodoForm::completionColor(percent));
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(frame, Qt::AlignCenter, QStringLiteral("%1%").arg(percent));
    painter->restore();
  }
  // Only the editor is made here. The base class moves the value in and out through the spin box's
  // user property, its number, which fits the int that the model gives and takes for EditRole.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* box = new QSpinBox(parent);
    box->setRange(0, 100);
    box->setSuffix(QStringLiteral("%"));
    return box;
  }
};

// The priority chosen from its texts.
class PriorityDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* box = new QComboBox(parent);
    box->addItems(TodoModel::priorityTexts());
    return box;
  }
  // The stored priority serves directly as the combo box index, because priorityTexts() lists the
  // texts in the order of the values: 3 selects "High".
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(Qt::EditRole).toInt());
  }
  // Writes the index and not the text. The base class would hand over the current text, which the
  // model's toInt() would read as 0, the lowest priority.
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    model->setData(index, static_cast<QComboBox*>(editor)->currentIndex(), Qt::EditRole);
  }
};

}  // namespace

TTodoForm::TTodoForm(tarn::project::TodoList& items, TrsStorage* settings,
                     std::function<void()> modified, QWidget* parent)
    : QWidget(parent, Qt::Tool) {
  setObjectName(QStringLiteral("TodoForm"));
  model_ = new TodoModel(items, this);
  // An empty function is not connected, since calling one throws.
  if (modified) connect(model_, &TodoModel::changed, this, [modified] { modified(); });
  TodoList1 = new QTableView(this);
  TodoList1->setObjectName(QStringLiteral("TodoList1"));
  TodoList1->setModel(model_);
  TodoList1->setSelectionBehavior(QAbstractItemView::SelectRows);
  TodoList1->setSelectionMode(QAbstractItemView::SingleSelection);
  TodoList1->verticalHeader()->hide();
  TodoList1->setItemDelegateForColumn(TodoModel::kCompletion, new CompletionDelegate(TodoList1));
  TodoList1->setItemDelegateForColumn(TodoModel::kPriority, new PriorityDelegate(TodoList1));
  const int widths[] = {32, 300, 65, 80, 75};
  for (int c = 0; c < TodoModel::kColumnCount; ++c) TodoList1->setColumnWidth(c, widths[c]);
  TodoList1->horizontalHeader()->setStretchLastSection(true);

  auto button = [this](const char* name) {
    auto* b = new QPushButton(this);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  LMDButtonCreate = button("LMDButtonCreate");
  LMDButtonDelete = button("LMDButtonDelete");
  LMDButtonClose = button("LMDButtonClose");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LMDButtonCreate);
  buttons->addWidget(LMDButtonDelete);
  buttons->addStretch();
  buttons->addWidget(LMDButtonClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TodoList1, 1);
  layout->addLayout(buttons);
  connect(LMDButtonCreate, &QPushButton::clicked, this, &TTodoForm::LMDButtonCreateClick);
  connect(LMDButtonDelete, &QPushButton::clicked, this, &TTodoForm::LMDButtonDeleteClick);
  connect(LMDButtonClose, &QPushButton::clicked, this, &TTodoForm::LMDButtonCloseClick);
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          &TTodoForm::retranslate);
  // Comes after the buttons and the first column widths, because it sets the button texts and
  // widens the columns from the widths they have now.
  retranslate();
  resize(600, 300);

  // Without settings there is no saver, and the window just starts at the size set above. The load
  // and save moments are set before start().
  if (settings != nullptr) {
    rsPropSaver1 = new TrsWidgetSaver(this, settings, QStringLiteral("TodoForm.rsPropSaver1"));
    rsPropSaver1->saver().WhenLoad = wlOnShow;
    rsPropSaver1->saver().WhenSave = wsOnHide;
    rsPropSaver1->start();
  }
}

void TTodoForm::retranslate() {
  setWindowTitle(QStringLiteral("Todo"));
  LMDButtonCreate->setText(LangPick("&Neuer Eintrag", "&New Entry"));
  LMDButtonDelete->setText(LangPick("&Löschen", "&Delete"));
  LMDButtonClose->setText(LangPick("&Schließen", "&Close"));
  // A column is at least as wide as its heading in the active language ("Completion" needs more
  // than the bar).
  const QHeaderView* header = TodoList1->horizontalHeader();
  // Columns are only widened, so a width the user enlarged survives a language change: 65 with a
  // heading that needs 80 becomes 80, while 120 stays 120.
  for (int c = 0; c < TodoModel::kColumnCount; ++c)
    TodoList1->setColumnWidth(c, std::max(TodoList1->columnWidth(c), header->sectionSizeHint(c)));
}

void TTodoForm::reload() {
  model_->reload();
}

// Only New depends on an open project. Delete stays enabled and checks for a selected row by
// itself.
void TTodoForm::setProjectOpen(bool open) {
  LMDButtonCreate->setEnabled(open);
}

void TTodoForm::LMDButtonCreateClick() {
  // The method is public and can be called without a click, so the disabled state is checked here
  // as well.
  if (!LMDButtonCreate->isEnabled()) return;
  const int row = model_->addEntry();
  // Selecting the new row also makes it the current one, so a Delete straight afterwards acts on
  // it.
  TodoList1->selectRow(row);
}

void TTodoForm::LMDButtonDeleteClick() {
  const QModelIndex current = TodoList1->currentIndex();
  // A table can keep a current cell after its row was deselected. Both are checked, so that Delete
  // removes only an entry shown as selected.
  if (!current.isValid() || !TodoList1->selectionModel()->isRowSelected(current.row(), {})) return;
  model_->removeEntry(current.row());
}

void TTodoForm::LMDButtonCloseClick() {
  // Only hides the window: Qt deletes a widget on close only with WA_DeleteOnClose, which is not
  // set here.
  close();
}

// The limits are tested from the top down, since 95 passes both: 69 is green, 70 and 89 are
// orange, 90 is red.
QColor TTodoForm::completionColor(int percent) {
  if (percent >= 90) return QColor(220, 60, 60);
  if (percent >= 70) return QColor(240, 160, 40);
  return QColor(80, 180, 80);
}
