#pragma once
// Where a window may lie: its frame (the window with the title bar and borders the window
// manager adds) inside the available area of one screen.

#include <QList>
#include <QRect>
#include <QSize>

// The frame moved, and shrunk where it is larger than the screen, so that it lies inside the
// available area of the screen it overlaps most; a frame that overlaps no screen goes onto the
// nearest one. Without screens the frame stays as it is.
QRect TrsFitFrame(const QRect& frame, const QList<QRect>& screens);

// A frame of `size` (shrunk to the screen where larger) centred on the available area `screen`.
QRect TrsCentreFrame(const QSize& size, const QRect& screen);
