#pragma once
// What a user does to the windows in the window tests: clicks on buttons and menu items, and
// answers to the modal windows that a click opens.

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

// Runs `step` on the modal dialog of type T once it shows (the click that opens it waits for
// the dialog's end). A dialog that `step` leaves open (a check failed in it) is rejected, so
// that the test goes on. Watching ends with the returned timer.
template <typename T>
std::unique_ptr<QTimer> whenModal(std::function<void(T&)> step) {
  auto timer = std::make_unique<QTimer>();
  QTimer* t = timer.get();
  QObject::connect(t, &QTimer::timeout, [t, step] {
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    if (window == nullptr) return;
    t->stop();
    QPointer<T> dialog(window);
    step(*window);
    if (dialog && dialog->isVisible()) dialog->reject();
  });
  t->start(20);
  return timer;
}

// The menu of the menu bar that holds `action`.
inline QMenu* menuOf(QMainWindow& form, QAction* action) {
  for (QAction* entry : form.menuBar()->actions())
    if (entry->menu() != nullptr && entry->menu()->actions().contains(action)) return entry->menu();
  return nullptr;
}

// Opens `menu` on the menu bar and clicks `action` in it, with the mouse.
inline void clickMenuItem(QMainWindow& form, QMenu* menu, QAction* action) {
  QMenuBar* bar = form.menuBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
  QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }, kWaitMs));
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// A click near the left end: on a check box's mark, inside a push button.
inline void click(QAbstractButton* button) {
  const QPoint at(std::min(10, button->width() / 2), button->height() / 2);
  QTest::mouseClick(button, Qt::LeftButton, {}, at);
}
