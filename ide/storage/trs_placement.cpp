/*
 * Turns a window placement into ten comma-separated integers and back, and works out what a stored
 * placement would do to a window. The writer and the parser list the fields in the same order, so
 * a change to one must be made in the other. The merge only computes a rectangle and a state;
 * applying them is left to its caller.
 */
#include "trs_placement.hpp"

#include <QStringList>

QString TrsPlacementText(const TrsWindowPlacement& p) {
  const int items[] = {p.flags, p.show_cmd, p.min_x, p.min_y, p.max_x,
                       p.max_y, p.left,     p.top,   p.right, p.bottom};
  QStringList parts;
  for (int v : items) parts << QString::number(v);
  return parts.join(u',');
}

std::optional<TrsWindowPlacement> TrsParsePlacement(const QString& text) {
  const QStringList parts = text.split(u',');
  // The split keeps empty parts, so a trailing comma gives eleven parts and is rejected.
  if (parts.size() != 10) return std::nullopt;
  int v[10];
  for (int i = 0; i < 10; ++i) {
    bool ok = false;
    v[i] = parts[i].trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
  }
  TrsWindowPlacement p;
  p.flags = v[0];
  p.show_cmd = v[1];
  p.min_x = v[2];
  p.min_y = v[3];
  p.max_x = v[4];
  p.max_y = v[5];
  p.left = v[6];
  p.top = v[7];
  p.right = v[8];
  p.bottom = v[9];
  return p;
}

TrsPlacementResult TrsMergePlacement(const TrsWindowPlacement& current,
                                     const TrsWindowPlacement& stored, unsigned pfp_options,
                                     bool not_restore_minimized) {
  TrsPlacementResult r;
  const bool place = pfp_options & pfpPlacement;
  const bool size = pfp_options & pfpSize;
  const int left = place ? stored.left : current.left;
  const int top = place ? stored.top : current.top;
  // Size is taken as a difference, so position can change alone: with stored left 20, current left
  // 100 and right 500, and no pfpSize, the result starts at 20 and stays 400 wide.
  const int width = size ? stored.right - stored.left : current.right - current.left;
  const int height = size ? stored.bottom - stored.top : current.bottom - current.top;
  // A stored rectangle turned inside out keeps the window's own size.
  r.normal = QRect(left, top, width > 0 ? width : current.right - current.left,
                   height > 0 ? height : current.bottom - current.top);
  if (pfp_options & pfpState) {
    r.set_state = true;
    switch (stored.show_cmd) {
      case swShowMinimized:
      case swMinimize:
      case swShowMinNoActive:
        r.state = not_restore_minimized ? TrsWindowState::Normal : TrsWindowState::Minimized;
        break;
      case swShowMaximized: r.state = TrsWindowState::Maximized; break;
      // Hidden and unlisted show commands also end as Normal.
      default: r.state = TrsWindowState::Normal; break;
    }
  }
  return r;
}
