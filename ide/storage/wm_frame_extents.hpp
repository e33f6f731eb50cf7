#pragma once
// The frame a window manager puts around a top-level window, as the window manager itself
// publishes it on an X11 desktop.

#include <QMargins>
#include <QWidget>

#include <optional>

// The frame's margins once the window manager has published them for `window`; no value while
// it has not (yet). Without an X11 display, or under a window manager that publishes no frame
// sizes, the window system's own answer is taken as it is.
std::optional<QMargins> WmFrameExtents(const QWidget* window);
