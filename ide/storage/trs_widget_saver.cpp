#include "trs_widget_saver.hpp"

#include "trs_exception.hpp"
#include "trs_screen_fit.hpp"
#include "wm_frame_extents.hpp"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

void logError(const QString& text) {
  qWarning().noquote() << "Settings:" << text;
}

std::function<void(const QString&)>& errorReport() {
  static std::function<void(const QString&)> report = logError;
  return report;
}

}  // namespace

bool TrsFrameKnown(const QWidget* window) {
  return !TrsFrameMargins(window).isNull();
}

QMargins TrsFrameMargins(const QWidget* window) {
  const std::optional<QMargins> m = WmFrameExtents(window);
  // A frame half built (margins below zero) counts as none yet.
  if (!m || m->left() < 0 || m->top() < 0 || m->right() < 0 || m->bottom() < 0) return QMargins();
  return *m;
}

namespace {

QRect fitOnScreen(const QWidget* window, const QRect& geometry) {
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  const QMargins margins = TrsFrameMargins(window);
  return TrsFitFrame(geometry.marginsAdded(margins), screens).marginsRemoved(margins);
}

QRect centredOnScreen(const QWidget* window, const QSize& size) {
  const QScreen* screen = window->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return QRect(window->pos(), size);
  const QMargins margins = TrsFrameMargins(window);
  return TrsCentreFrame(size.grownBy(margins), screen->availableGeometry()).marginsRemoved(margins);
}

QRect centredOnParent(const QWidget* window, const QSize& size) {
  const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  if (parent == nullptr || !parent->isVisible() || parent->isMinimized())
    return centredOnScreen(window, size);
  const QMargins margins = TrsFrameMargins(window);
  const QRect parent_frame = parent->geometry().marginsAdded(TrsFrameMargins(parent));
  QRect frame(QPoint(), size.grownBy(margins));
  frame.moveCenter(parent_frame.center());
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  return TrsFitFrame(frame, screens).marginsRemoved(margins);
}

// Gives the window its place, also for its next showing. Qt hands a hidden window's place to
// the window system only where it differs from the last one the window system reported, and
// then lets the window manager choose: a window the user had moved by its frame would open
// wherever the window manager puts new windows.
void setPlace(QWidget* window, const QRect& geometry) {
  window->setGeometry(geometry);
  // Not shown on the screen yet (also while its show event runs, when the widget already
  // counts as visible).
  if (QWindow* handle = window->windowHandle(); handle != nullptr && !handle->isVisible())
    handle->setGeometry(geometry);
}

enum class Placing { Fit, CentreOnScreen, CentreOnParent };

// Until the window manager has framed the window, a place is fitted with the bare window alone:
// an assumed frame would move a place that fits as it is. Once the real frame is known (after
// the window is shown in it), the place is fitted or centred once more with that frame.
// While the frame is put around the window, the window system may for a moment report the
// window at the frame's own corner; the place fitted then is the one asked for, never that
// passing report (a window at the screen's bottom right would otherwise jump to the top left).
class FrameWatch : public QObject {
 public:
  FrameWatch(QWidget* window, Placing placing)
      : QObject(window),
        window_(window),
        placing_(placing),
        // The window's own corner, not pos(): a window shown before in a frame counts the old
        // frame into pos() while hidden, and fitting that corner moved the window up and left
        // by the frame at every opening.
        asked_at_(window->geometry().topLeft()) {
    window->installEventFilter(this);
    // The window system tells no event when the frame arrives: looked at while showing.
    poll_.setInterval(20);
    connect(&poll_, &QTimer::timeout, this, [this] { check(); });
    if (window->isVisible()) poll_.start();
  }

  static void watch(QWidget* window, Placing placing) {
    for (QObject* child : window->children())
      if (auto* old = dynamic_cast<FrameWatch*>(child)) old->finish();
    if (!TrsFrameKnown(window)) new FrameWatch(window, placing);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show && !done_) {
      ticks_ = 0;
      poll_.start();
      check();  // some window systems frame the window before it shows
    }
    return false;
  }

 private:
  void finish() {
    done_ = true;
    poll_.stop();
    window_->removeEventFilter(this);
    deleteLater();
  }

  void check() {
    if (done_) return;
    if (!window_->isVisible() || ++ticks_ > kMaxTicks) {
      poll_.stop();  // shown again later: looked at again then
      return;
    }
    if (!TrsFrameKnown(window_)) return;
    QWidget* window = window_;
    finish();
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
      return;
    QRect wanted;
    switch (placing_) {
      case Placing::Fit: wanted = fitOnScreen(window, QRect(asked_at_, window->size())); break;
      case Placing::CentreOnScreen: wanted = centredOnScreen(window, window->size()); break;
      case Placing::CentreOnParent: wanted = centredOnParent(window, window->size()); break;
    }
    if (wanted != window->geometry()) setPlace(window, wanted);
  }

  static constexpr int kMaxTicks = 250;  // 5 s; a window manager without frames gives none
  QWidget* window_;
  QTimer poll_;
  int ticks_ = 0;
  Placing placing_;
  QPoint asked_at_;
  bool done_ = false;
};

}  // namespace

QRect TrsFitOnScreen(const QWidget* window, const QRect& geometry) {
  return fitOnScreen(window, geometry);
}

void TrsPlaceOnScreen(QWidget* window, const QRect& geometry) {
  setPlace(window, fitOnScreen(window, geometry));
  FrameWatch::watch(window, Placing::Fit);
}

void TrsCentreOnScreen(QWidget* window, const QSize& size) {
  setPlace(window, centredOnScreen(window, size));
  FrameWatch::watch(window, Placing::CentreOnScreen);
}

void TrsCentreOnParent(QWidget* window) {
  setPlace(window, centredOnParent(window, window->size()));
  FrameWatch::watch(window, Placing::CentreOnParent);
}

void TrsShowInFront(QWidget* window) {
  if (!window->isVisible()) {
    if (window->testAttribute(Qt::WA_Moved)) {
      TrsPlaceOnScreen(window, window->geometry());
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
  // A hidden window keeps its state: a tool window closed maximised opens maximised again.
  if (window_->isMinimized()) {
    p.show_cmd = swShowMinimized;
  } else if (window_->isMaximized()) {
    p.show_cmd = swShowMaximized;
  } else if (!window_->isVisible()) {
    p.show_cmd = swHide;
  } else {
    p.show_cmd = swShowNormal;
  }
  return p;
}

void TrsWidgetPlacement::applyPlacement(const TrsPlacementResult& result) {
  if (!window_) return;
  const Qt::WindowStates plain =
      window_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (result.normal.isValid()) {
    if (window_->windowState() != plain) window_->setWindowState(plain);
    TrsPlaceOnScreen(window_, result.normal);
  }
  if (!result.set_state) return;
  Qt::WindowStates state = plain;
  if (result.state == TrsWindowState::Minimized) state |= Qt::WindowMinimized;
  if (result.state == TrsWindowState::Maximized) state |= Qt::WindowMaximized;
  if (state != window_->windowState()) window_->setWindowState(state);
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
      // A place the window had earlier in this session comes back, whether or not one is
      // stored yet (a dialog would otherwise be centred again, a tool window placed anew).
      if (!session_place_.isEmpty() && (saver_.Options() & poStoreFormPlacement))
        saver_.SetFormPlacement(session_place_);
      if (saver_.WhenLoad == wlOnShow) autoLoad();
      return false;
    case QEvent::WindowActivate:
      if (saver_.WhenLoad == wlOnActivate) autoLoad();
      return false;
    case QEvent::Close:
    case QEvent::Hide:
    case QEvent::WindowDeactivate: {
      if (event->type() == QEvent::Hide) session_place_ = saver_.FormPlacement();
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
