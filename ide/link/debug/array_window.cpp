/*
 * Shows an ArrayView as a two-column table with a refresh button and a menu of refresh modes.
 * Painting asks the model for cell texts, which may start reads in the view; their completion
 * comes back through the rows-changed callback and becomes dataChanged, which paints the cells
 * again. The window in turn tells the view how many rows fit and when a paint has happened. The
 * view is held by reference, so it must outlive both model and window.
 */
#include "array_window.hpp"

#include <QActionGroup>
#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>

#include "debug_ui_texts.hpp"

namespace tarn::debug {

ArrayModel::ArrayModel(ArrayView& view, QObject* parent)
    : QAbstractTableModel(parent), view_(view), rows_(view.elem_count()) {
  view_.OnRowsChanged([this](int first, int count) {
    // rows_ is the count Qt was last told. Bind can change the view's count without a call to the
    // model, so a difference needs a full reset before any index is made.
    if (rows_ != view_.elem_count()) {
      reset();
      return;
    }
    if (count <= 0 || rows_ == 0) return;
    // Both ends are inclusive: first 0 with count 7 covers rows 0 to 6. The clamp keeps the last
    // index inside the table.
    emit dataChanged(index(first, 1), index(std::min(first + count, rows_) - 1, 1));
  });
}

void ArrayModel::valuesChanged() {
  if (rows_ > 0) emit dataChanged(index(0, 1), index(rows_ - 1, 1));
}

void ArrayModel::reset() {
  beginResetModel();
  rows_ = view_.elem_count();
  endResetModel();
}

// A valid parent is a cell, and cells have no children in this flat table.
int ArrayModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int ArrayModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant ArrayModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Although this method is const, asking for the text can start a read in the view.
  if (role == Qt::DisplayRole)
    return QString::fromStdString(view_.CellText(index.row(), index.column()));
  // Italics mark values that are not current or not in context.
  if (role == Qt::FontRole && index.column() == 1 && !view_.ValueUpright()) {
    QFont f;
    f.setItalic(true);
    return f;
  }
  return {};
}

QVariant ArrayModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == 0 ? QStringLiteral("Index") : UiText(lang_, "Wert", "Value");
}

void ArrayModel::setLanguage(Language lang) {
  lang_ = lang;
  emit headerDataChanged(Qt::Horizontal, 0, 1);
}

ArrayWindow::ArrayWindow(ArrayView& view, Language lang, QWidget* parent)
    : QWidget(parent, Qt::Window), view_(view), model_(new ArrayModel(view, this)) {
  setObjectName("TArrayForm");
  setWindowTitle(QString::fromStdString(view.caption()));
  // Closing deletes the window, so pointers to it must be dropped when closed() is emitted.
  setAttribute(Qt::WA_DeleteOnClose);
  VirtualStringTree1 = new QTreeView(this);
  VirtualStringTree1->setObjectName("VirtualStringTree1");
  VirtualStringTree1->setModel(model_);
  VirtualStringTree1->setRootIsDecorated(false);
  VirtualStringTree1->setUniformRowHeights(true);
  VirtualStringTree1->header()->setStretchLastSection(true);
  // The tree paints on its viewport, so the paint events have to be watched there.
  VirtualStringTree1->viewport()->installEventFilter(this);
  LMDButton3 = new QPushButton(QStringLiteral("OK"), this);
  LMDButton1 = new QPushButton(this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(LMDButton1);
  buttons->addWidget(LMDButton3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(VirtualStringTree1);
  layout->addLayout(buttons);
  resize(260, 360);

  connect(LMDButton3, &QPushButton::clicked, this, &QWidget::close);
  connect(LMDButton1, &QPushButton::clicked, this, [this] { view_.RefreshNow(); });
  // The group is exclusive, which keeps exactly one mode checked. The loop's numbers are the
  // RefreshMode values.
  auto* group = new QActionGroup(this);
  for (int mode = 0; mode < 3; ++mode) {
    QAction* a = new QAction(this);
    a->setCheckable(true);
    a->setData(mode);
    a->setChecked(mode == view_.refresh_mode());
    group->addAction(a);
    addAction(a);
    connect(a, &QAction::triggered, this, [this, mode] { view_.SetRefreshMode(mode); });
    mode_actions_[mode] = a;
  }
  setContextMenuPolicy(Qt::ActionsContextMenu);
  // The tree leaves context menu requests to its parent, so a right click on it opens the window's
  // action menu.
  VirtualStringTree1->setContextMenuPolicy(Qt::NoContextMenu);
  // This has to come after the buttons and actions exist, as it gives them their texts.
  retranslate(lang);
}

void ArrayWindow::retranslate(Language lang) {
  static const char* const kGerman[3] = {"Auto Aktualisieren", "bei Haltepunkt Aktual.",
                                         "manuell Aktualisieren"};
  static const char* const kEnglish[3] = {"Auto Refresh", "Refresh at Breakpoint",
                                          "manual Refresh"};
  LMDButton1->setText(UiText(lang, "Aktualisieren", "Refresh"));
  for (int mode = 0; mode < 3; ++mode)
    mode_actions_[mode]->setText(UiText(lang, kGerman[mode], kEnglish[mode]));
  model_->setLanguage(lang);
  // The value column's texts ("no Debug Mode", "no Context") follow at once.
  model_->valuesChanged();
}

void ArrayWindow::updateVisibleRows() {
  // The hint is negative while the table has no rows, so the font height stands in. A viewport of
  // 300 pixels with rows of 20 gives 15.
  int row_height = VirtualStringTree1->sizeHintForRow(0);
  if (row_height <= 0) row_height = fontMetrics().height() + 2;
  view_.SetVisibleRows(VirtualStringTree1->viewport()->height() / row_height);
}

void ArrayWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateVisibleRows();
}

bool ArrayWindow::eventFilter(QObject* watched, QEvent* event) {
  // Once the tree has painted, a requested refresh has been shown.
  if (watched == VirtualStringTree1->viewport() && event->type() == QEvent::Paint)
    QTimer::singleShot(0, this, [this] { view_.Painted(); });
  return QWidget::eventFilter(watched, event);
}

void ArrayWindow::closeEvent(QCloseEvent* event) {
  // Emitted before the close is accepted, while the window is still whole for its listeners.
  emit closed();
  event->accept();
}

}  // namespace tarn::debug
