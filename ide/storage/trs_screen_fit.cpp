/*
 * Places window frames inside screen areas: TrsFitFrame picks one screen by overlap, or by
 * distance when nothing overlaps, then shrinks and shifts the frame into it, while TrsCentreFrame
 * centres a size on a given screen.
 */
#include "trs_screen_fit.hpp"

#include <algorithm>
#include <cstdlib>

namespace {

long long overlapArea(const QRect& a, const QRect& b) {
  const QRect common = a.intersected(b);
  return common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
}

// How far the frame lies from the screen (0 when they touch or overlap).
long long distanceTo(const QRect& frame, const QRect& screen) {
  // At most one difference is positive. With a screen ending at x = 1919 and a frame starting at
  // 2000, dx is 81; the result is the squared distance, enough for comparing.
  const int dx = std::max({0, screen.left() - frame.right(), frame.left() - screen.right()});
  const int dy = std::max({0, screen.top() - frame.bottom(), frame.top() - screen.bottom()});
  return static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy;
}

}  // namespace

QRect TrsFitFrame(const QRect& frame, const QList<QRect>& screens) {
  if (screens.isEmpty()) return frame;
  const QRect* best = &screens.first();
  // Below any real overlap, so the first screen is always taken and sets best_distance.
  long long best_overlap = -1;
  long long best_distance = 0;
  for (const QRect& screen : screens) {
    const long long overlap = overlapArea(frame, screen);
    const long long distance = distanceTo(frame, screen);
    // Equal positive overlaps keep the earlier screen.
    if (overlap > best_overlap || (overlap == 0 && best_overlap == 0 && distance < best_distance)) {
      best = &screen;
      best_overlap = overlap;
      best_distance = distance;
    }
  }
  const QRect& area = *best;
  // Shrinking comes first; otherwise the left and top moves could push the far edges out again. On
  // an area 0 to 1919, a frame at 1800 and 400 wide ends at 2199 and moves to start at 1520.
  QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
  if (fitted.right() > area.right()) fitted.moveRight(area.right());
  if (fitted.bottom() > area.bottom()) fitted.moveBottom(area.bottom());
  if (fitted.left() < area.left()) fitted.moveLeft(area.left());
  if (fitted.top() < area.top()) fitted.moveTop(area.top());
  return fitted;
}

QRect TrsCentreFrame(const QSize& size, const QRect& screen) {
  QRect frame(QPoint(0, 0), size.boundedTo(screen.size()));
  frame.moveCenter(screen.center());
  return frame;
}
