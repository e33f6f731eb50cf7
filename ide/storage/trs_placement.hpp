#pragma once
// The placement text of a window: ten decimal integers, comma-separated: flags, show command,
// minimized x and y, maximized x and y, normal rectangle left, top, right, bottom.

#include <QRect>
#include <QString>

#include <optional>

enum TrsShowCommand : int {
  swHide = 0,
  swShowNormal = 1,
  swShowMinimized = 2,
  swShowMaximized = 3,
  swMinimize = 6,
  swShowMinNoActive = 7,
};

enum TrsFormPlacementOption : unsigned {
  pfpPlacement = 0x1,  // position
  pfpSize = 0x2,
  pfpState = 0x4,  // normal, minimized, maximized
};
inline constexpr unsigned kAllPlacementOptions = pfpPlacement | pfpSize | pfpState;

enum class TrsWindowState { Normal, Minimized, Maximized };

struct TrsWindowPlacement {
  int flags = 0;
  int show_cmd = swShowNormal;
  int min_x = -1, min_y = -1;
  int max_x = -1, max_y = -1;
  int left = 0, top = 0, right = 0, bottom = 0;  // normal rectangle
  QRect normalRect() const { return QRect(left, top, right - left, bottom - top); }
  bool operator==(const TrsWindowPlacement&) const = default;
};

QString TrsPlacementText(const TrsWindowPlacement& p);
// Exactly ten integers, else nothing (a damaged settings file counts as having none).
std::optional<TrsWindowPlacement> TrsParsePlacement(const QString& text);

// What applying a stored placement to a window does: the normal rectangle and the state.
struct TrsPlacementResult {
  QRect normal;
  TrsWindowState state = TrsWindowState::Normal;
  bool set_state = false;  // false: leave the window's state as it is
};
// current: the window's placement now (show command 0 when hidden); stored: the parsed text.
TrsPlacementResult TrsMergePlacement(const TrsWindowPlacement& current,
                                     const TrsWindowPlacement& stored, unsigned pfp_options,
                                     bool not_restore_minimized);

// The window a saver places; the widget side implements it for a QWidget.
class TrsPlacementHost {
 public:
  virtual ~TrsPlacementHost() = default;
  virtual TrsWindowPlacement currentPlacement() const = 0;
  virtual void applyPlacement(const TrsPlacementResult& result) = 0;
};
