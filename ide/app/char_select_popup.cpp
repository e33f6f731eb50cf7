/*
 * Fills a grid with one cell per character and turns a click or an activation into the dialog's
 * result. Both signals run the same handler, which stores the character before it accepts, so the
 * caller can read it once the dialog has closed. A choice made from code emits the click signal
 * and so takes the same path.
 */
#include "char_select_popup.hpp"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kColumns = 16;

// Printable characters of the code page: 0x20 to 0x7E and 0xA0 to 0xFF.
QList<QChar> printable() {
  QList<QChar> out;
  for (int c = 0x20; c <= 0xFF; ++c)
    if (c < 0x7F || c >= 0xA0) out << QChar(c);
  return out;
}

}  // namespace

CharSelectPopup::CharSelectPopup(QWidget* parent) : QDialog(parent, Qt::Popup) {
  setObjectName(QStringLiteral("ecSelCharPopup1"));
  const QList<QChar> chars = printable();
  // Rounded up to whole rows: 95 + 96 = 191 characters give (191 + 15) / 16 = 12 rows, which
  // leaves the last cell without an item.
  grid = new QTableWidget(int((chars.size() + kColumns - 1) / kColumns), kColumns, this);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->horizontalHeader()->setDefaultSectionSize(24);
  grid->verticalHeader()->setDefaultSectionSize(24);
  for (int i = 0; i < chars.size(); ++i) {
    auto* item = new QTableWidgetItem(QString(chars[i]));
    item->setTextAlignment(Qt::AlignCenter);
    item->setToolTip(QStringLiteral("#%1").arg(chars[i].unicode()));
    grid->setItem(i / kColumns, i % kColumns, item);
  }
  grid->setFixedSize(kColumns * 24 + 4, grid->rowCount() * 24 + 4);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(grid);
  // The popup is as large as the whole grid: no scrolling.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto pick = [this](QTableWidgetItem* item) {
    if (item == nullptr || item->text().isEmpty()) return;
    selected_ = item->text().at(0);
    accept();
  };
  connect(grid, &QTableWidget::itemClicked, this, pick);
  connect(grid, &QTableWidget::itemActivated, this, pick);
}

// Stops at the first match. Cells without an item are skipped, and a character outside the grid
// emits nothing, so the popup stays open.
bool CharSelectPopup::choose(QChar c) {
  for (int r = 0; r < grid->rowCount(); ++r)
    for (int col = 0; col < grid->columnCount(); ++col) {
      QTableWidgetItem* item = grid->item(r, col);
      if (item != nullptr && item->text() == QString(c)) {
        emit grid->itemClicked(item);
        return true;
      }
    }
  return false;
}
