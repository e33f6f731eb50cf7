/*
 * Sorts the visible windows into minimized ones, which only reserve a bottom strip as high as the
 * tallest, and the rest, which share what remains in stacking order.
 */
#include "document_tiling.hpp"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

void TileDocuments(QMdiArea& area, Qt::Orientation tiles) {
  QList<QMdiSubWindow*> tiled;
  int icon_height = 0;
  for (QMdiSubWindow* w : area.subWindowList(QMdiArea::StackingOrder)) {
    if (!w->isVisible()) continue;
    if (w->isMinimized())
      icon_height = std::max(icon_height, w->height());
    else
      tiled << w;
  }
  if (tiled.isEmpty()) return;
  QRect space = area.viewport()->rect();
  space.setBottom(space.bottom() - icon_height);
  const int count = static_cast<int>(tiled.size());
  for (int i = 0; i < count; ++i) {
    QMdiSubWindow* w = tiled[i];
    if (w->isMaximized()) w->showNormal();
    // Integer shares that together fill the whole area.
    QRect part = space;
    if (tiles == Qt::Vertical) {
      // Multiplying before dividing leaves no gap: width 100 for 3 windows starts them at 0, 33
      // and 66, so they are 33, 33 and 34 wide. QRect's right edge is inclusive, hence the - 1.
      part.setLeft(space.left() + space.width() * i / count);
      part.setRight(space.left() + space.width() * (i + 1) / count - 1);
    } else {
      part.setTop(space.top() + space.height() * i / count);
      part.setBottom(space.top() + space.height() * (i + 1) / count - 1);
    }
    w->setGeometry(part);
  }
}
