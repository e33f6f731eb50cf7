#include "literal_captions.hpp"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTimer>

QString LiteralCaption(const QString& text) {
  QString caption = text;
  return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

LiteralTabCaptions::LiteralTabCaptions(QMdiArea* area) : QObject(area), area_(area) {
  // Sub-windows become children of the viewport, the tab bar a child of the area.
  area_->installEventFilter(this);
  area_->viewport()->installEventFilter(this);
}

bool LiteralTabCaptions::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ChildAdded:
      if (auto* window = qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(event)->child())) {
        window->installEventFilter(this);
      }
      scheduleRefresh();
      break;
    case QEvent::WindowTitleChange:
    case QEvent::ModifiedChange:
      // The area's own filter sets the raw title after this one: escape it afterwards.
      if (watched != area_) scheduleRefresh();
      break;
    default: break;
  }
  return false;
}

void LiteralTabCaptions::scheduleRefresh() {
  if (refresh_pending_) return;
  refresh_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    refresh_pending_ = false;
    refresh();
  });
}

void LiteralTabCaptions::refresh() {
  auto* bar = area_->findChild<QTabBar*>();
  if (bar == nullptr) return;
  for (int i = 0; i < bar->count(); ++i) {
    // A tab whose caption is the escaped form of the title it was last given is up to date;
    // any other caption is a raw title the area has just set.
    const QString shown_for = bar->tabData(i).toString();
    if (bar->tabData(i).isValid() && bar->tabText(i) == LiteralCaption(shown_for)) continue;
    const QString title = bar->tabText(i);
    bar->setTabData(i, title);
    bar->setTabText(i, LiteralCaption(title));
  }
}
