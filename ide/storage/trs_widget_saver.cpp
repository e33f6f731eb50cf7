#include "trs_widget_saver.hpp"

#include "trs_exception.hpp"
#include "trs_screen_fit.hpp"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QScreen>

namespace {

void logError(const QString& text) {
  qWarning().noquote() << "Settings:" << text;
}

std::function<void(const QString&)>& errorReport() {
  static std::function<void(const QString&)> report = logError;
  return report;
}

}  // namespace

QMargins TrsFrameMargins(const QWidget* window) {
  if (window->isVisible()) {
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    if (frame != inner)
      return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                      frame.right() - inner.right(), frame.bottom() - inner.bottom());
  }
  // Not yet framed: room for a usual title bar and borders.
  return QMargins(4, 32, 4, 4);
}

QRect TrsFitOnScreen(const QWidget* window, const QRect& geometry) {
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  const QMargins margins = TrsFrameMargins(window);
  return TrsFitFrame(geometry.marginsAdded(margins), screens).marginsRemoved(margins);
}

void TrsCentreOnScreen(QWidget* window, const QSize& size) {
  const QScreen* screen = window->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    window->resize(size);
    return;
  }
  const QMargins margins = TrsFrameMargins(window);
  const QSize frame = size.grownBy(margins);
  window->setGeometry(TrsCentreFrame(frame, screen->availableGeometry()).marginsRemoved(margins));
}

void TrsShowInFront(QWidget* window) {
  if (!window->isVisible()) {
    if (window->testAttribute(Qt::WA_Moved)) {
      window->setGeometry(TrsFitOnScreen(window, window->geometry()));
    } else {
      TrsCentreOnScreen(window, window->size());
    }
  }
  window->show();
  window->raise();
  window->activateWindow();
}

TrsWindowPlacement TrsWidgetPlacement::currentPlacement() const {
  TrsWindowPlacement p;
  if (!window_) return p;
  const QRect r = window_->isMaximized() || window_->isMinimized() ? window_->normalGeometry()
                                                                   : window_->geometry();
  p.left = r.left();
  p.top = r.top();
  p.right = r.left() + r.width();
  p.bottom = r.top() + r.height();
  if (!window_->isVisible()) {
    p.show_cmd = swHide;
  } else if (window_->isMinimized()) {
    p.show_cmd = swShowMinimized;
  } else if (window_->isMaximized()) {
    p.show_cmd = swShowMaximized;
  } else {
    p.show_cmd = swShowNormal;
  }
  return p;
}

void TrsWidgetPlacement::applyPlacement(const TrsPlacementResult& result) {
  if (!window_) return;
  if (result.normal.isValid()) {
    if (window_->isMaximized() || window_->isMinimized()) window_->showNormal();
    window_->setGeometry(TrsFitOnScreen(window_, result.normal));
  }
  if (!result.set_state) return;
  Qt::WindowStates state = window_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (result.state == TrsWindowState::Minimized) state |= Qt::WindowMinimized;
  if (result.state == TrsWindowState::Maximized) state |= Qt::WindowMaximized;
  window_->setWindowState(state);
}

TrsWidgetSaver::TrsWidgetSaver(QWidget* window, TrsStorage* storage, const QString& section)
    : QObject(window), window_(window), placement_(window) {
  saver_.SetStorage(storage);
  saver_.RootSection = section;
  saver_.PlacementHost = &placement_;
}

TrsWidgetSaver::~TrsWidgetSaver() {
  if (started_ && saver_.WhenSave == wsOnDestroy && window_) autoSave();
  if (window_) window_->removeEventFilter(this);
}

void TrsWidgetSaver::setErrorReport(std::function<void(const QString&)> report) {
  errorReport() = report ? std::move(report) : logError;
}

void TrsWidgetSaver::start() {
  if (started_ || !window_) return;
  started_ = true;
  window_->installEventFilter(this);
  if (saver_.WhenLoad == wlOnCreate) autoLoad();
}

void TrsWidgetSaver::autoLoad() {
  if (!saver_.Active) return;
  try {
    saver_.LoadValues();
  } catch (const TrsException& e) {
    errorReport()(e.Message());
  } catch (const std::exception& e) {
    errorReport()(QString::fromLocal8Bit(e.what()));
  }
}

void TrsWidgetSaver::autoSave() {
  if (!saver_.Active || !window_) return;
  try {
    saver_.SaveValues();
  } catch (const TrsException& e) {
    errorReport()(e.Message());
  } catch (const std::exception& e) {
    errorReport()(QString::fromLocal8Bit(e.what()));
  }
}

bool TrsWidgetSaver::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::Show:
      if (saver_.WhenLoad == wlOnShow) autoLoad();
      return false;
    case QEvent::WindowActivate:
      if (saver_.WhenLoad == wlOnActivate) autoLoad();
      return false;
    case QEvent::Close:
    case QEvent::Hide:
    case QEvent::WindowDeactivate: {
      const bool wanted =
          (event->type() == QEvent::Close && saver_.WhenSave == wsOnClose) ||
          (event->type() == QEvent::Hide && saver_.WhenSave == wsOnHide) ||
          (event->type() == QEvent::WindowDeactivate && saver_.WhenSave == wsOnDeactivate);
      if (!wanted) return false;
      // The window's own handler first (it may refuse to close), then the save.
      static_cast<QObject*>(window_.data())->event(event);
      if (event->type() != QEvent::Close || event->isAccepted()) autoSave();
      return true;
    }
    default: return false;
  }
}
