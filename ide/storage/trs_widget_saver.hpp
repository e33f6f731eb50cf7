#pragma once
// The widget side of a property saver: places a QWidget by the stored placement text and loads
// and saves at the window's events (create, show, activate / close, hide, deactivate, destroy).

#include "trs_prop_saver.hpp"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Whether the window manager's frame around `window` is known (once it has been shown in it).
bool TrsFrameKnown(const QWidget* window);
// The margins the window manager's frame adds around `window`: the real ones once known, else
// none.
QMargins TrsFrameMargins(const QWidget* window);
// The window's rectangle (without its frame) moved, and shrunk where larger, so that its frame
// (as far as known) lies inside the available area of a screen.
QRect TrsFitOnScreen(const QWidget* window, const QRect& geometry);
// Places the window at `geometry` fitted on a screen; when its frame is not known yet, fitted
// again with the real frame once the window is shown in it.
void TrsPlaceOnScreen(QWidget* window, const QRect& geometry);
// Gives the window `size` (shrunk to the screen) and centres its frame on the available area of
// its screen; centred again with the real frame once that is known.
void TrsCentreOnScreen(QWidget* window, const QSize& size);

// Centres the window's frame on the frame of its parent's window (on its screen when it has no
// shown parent), kept on a screen; centred again with the real frame once that is known. A
// dialog placed so at each opening opens at the same place every time.
void TrsCentreOnParent(QWidget* window);

// Shows the window in front of the others and activates it. A window that is not showing yet
// is kept on a screen; one that was never placed is centred on its screen.
void TrsShowInFront(QWidget* window);

// The placement of a top-level QWidget; a stored placement is kept on a screen.
class TrsWidgetPlacement : public TrsPlacementHost {
 public:
  explicit TrsWidgetPlacement(QWidget* window) : window_(window) {}
  TrsWindowPlacement currentPlacement() const override;
  void applyPlacement(const TrsPlacementResult& result) override;

 private:
  QPointer<QWidget> window_;
};

// A saver on a window. Create it in the window's constructor, register the properties in
// saver().Registry(), set the saver's settings, then call start(): it loads at once with
// wlOnCreate and from then on follows WhenLoad and WhenSave. With wsOnDestroy it saves when it
// is destroyed itself, so make it the window's first child (deleted before the others) or
// delete it in the window's destructor.
class TrsWidgetSaver : public QObject {
  Q_OBJECT

 public:
  TrsWidgetSaver(QWidget* window, TrsStorage* storage, const QString& section);
  ~TrsWidgetSaver() override;

  TrsPropSaver& saver() { return saver_; }
  QWidget* window() const { return window_; }
  void start();

  // Where errors of the automatic loads and saves go (the window's event goes on). The
  // default (also after setting none) writes a warning to the log.
  static void setErrorReport(std::function<void(const QString&)> report);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void autoLoad();
  void autoSave();

  QPointer<QWidget> window_;
  TrsWidgetPlacement placement_;
  TrsPropSaver saver_;
  QString session_place_;  // the placement at the last hide, given back at the next show
  bool started_ = false;
};
