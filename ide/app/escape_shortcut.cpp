/*
 * Filters the application's events for the ShortcutOverride that Qt sends ahead of a key press,
 * and withholds a plain Escape from the focused widget.
 */
#include "escape_shortcut.hpp"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

EscapeShortcut::EscapeShortcut(QWidget& window, QAction& action)
    : QObject(&action), window_(window), action_(action) {
  // The action is the parent, so this filter goes away with it.
  qApp->installEventFilter(this);
}

EscapeShortcut::~EscapeShortcut() {
  qApp->removeEventFilter(this);
}

bool EscapeShortcut::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride || !action_.isEnabled()) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Other windows, such as dialogs, keep their own Escape.
  if (!widget || widget->window() != &window_) return false;
  // Not overridden: the shortcut map hands the key to the action.
  event->ignore();
  return true;
}
