#pragma once
// Escape as the shortcut of one action in one window, also while a widget that takes Escape for
// itself has the focus. The editor claims Escape (it cancels its own pop-ups), so without this
// the action's shortcut never fires while an editor has the focus.

#include <QObject>

class QAction;
class QWidget;

class EscapeShortcut : public QObject {
 public:
  // While action is enabled, Escape pressed anywhere in window goes to action's shortcut.
  EscapeShortcut(QWidget& window, QAction& action);
  ~EscapeShortcut() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  QAction& action_;
};
