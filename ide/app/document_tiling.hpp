// Tiling the document windows of the main window's document area. Qt::Vertical tiles are tall
// columns side by side (Tile Vertically), Qt::Horizontal tiles wide rows stacked (Tile
// Horizontally). Minimized windows stay icons along the bottom; the others share the rest of
// the area in equal parts.
#pragma once

#include <Qt>

class QMdiArea;

void TileDocuments(QMdiArea& area, Qt::Orientation tiles);
