// Draws a terminal screen (screen rows below their scroll-back) in a monospace font, lets the
// user select text with the mouse for copying and, where the terminal talks to a port, turns
// the keys typed into bytes.
#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QTimer>

#include "terminal_screen.hpp"

namespace tarn::terminal {

class TerminalView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  TerminalView(int rows, int columns, int scroll_back, QWidget* parent = nullptr);

  TerminalScreen& screen() { return *screen_; }
  const TerminalScreen& screen() const { return *screen_; }

  // Runs the bytes through the screen (see `TerminalScreen::feed`).
  void feed(QByteArrayView bytes) { screen_->feed(bytes); }
  // Screen and scroll-back emptied, the selection dropped.
  void clear();
  // Everything on the terminal (scroll-back and screen) as text.
  QString toPlainText() const { return screen_->text(); }

  bool hasSelection() const { return anchor_ != extent_; }
  QString selectedText() const;
  void selectAll();
  // The selection to the clipboard; nothing without a selection.
  void copy();

  // Whether typed keys become `keyBytes` (and a cursor is drawn); off by default.
  void setSendsKeys(bool on);
  bool sendsKeys() const { return sends_keys_; }

  // The first line shown (a line of the whole terminal, scroll-back first) and how many fit.
  int topLine() const;
  int visibleRows() const;
  int lineHeight() const { return line_height_; }
  int cellWidth() const { return cell_width_; }
  // Which character of the whole terminal lies under a point of the viewport.
  TerminalPos positionAt(QPoint viewport_point) const;

  QSize sizeHint() const override;

 signals:
  // What the user typed, as bytes for the port.
  void keyBytes(const QByteArray& bytes);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // Lines are kept as numbers counted since the terminal began (they stay put while older
  // lines leave the scroll-back); `base` is the number of the scroll-back's first line.
  quint64 base() const;
  TerminalPos toIndex(quint64 abs_line, int column) const;
  void screenChanged();
  // Output is drawn at most once a frame of the screen, however often it arrives.
  void repaintForOutput();
  void updateMetrics();
  void updateScrollBars();
  void scrollToBottom();

  TerminalScreen* screen_ = nullptr;
  int line_height_ = 1;
  int cell_width_ = 1;
  int ascent_ = 0;
  bool sends_keys_ = false;
  bool follow_ = true;   // stay at the newest line while output comes
  quint64 top_abs_ = 0;  // the first line shown
  struct Mark {
    quint64 line = 0;
    int column = 0;
    auto operator<=>(const Mark&) const = default;
  };
  Mark anchor_;  // where the selection began
  Mark extent_;  // where it ends (not included when equal to the anchor)
  bool selecting_ = false;
  QTimer frame_;                 // runs for one frame after output was drawn
  bool output_waiting_ = false;  // output came while the frame ran
};

}  // namespace tarn::terminal
