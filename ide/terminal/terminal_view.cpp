/*
 * Draws a TerminalScreen in a scroll area, turns key presses into bytes that it emits, and lets
 * the mouse select text. The screen's changed() signal updates the scroll bars at once, while
 * repaints are held to about the display's rate; painting then reads the screen as it stands. Line
 * numbers shift when old scroll-back lines are dropped, so the selection and the top line are kept
 * as absolute numbers, base() plus the index, and converted back on use. follow_ decides whether
 * new output moves the view: it is set while the bar stands at its end and cleared when the user
 * scrolls up.
 */
#include "terminal_view.hpp"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <optional>

namespace tarn::terminal {

namespace {

const QColor kBackground(Qt::white);
const QColor kText(Qt::black);

QColor ColorOf(uint32_t rgb) {
  return QColor::fromRgb(static_cast<QRgb>(rgb));
}

// The keys the screen turns into escape sequences; none for every other key.
std::optional<TerminalKey> TerminalKeyOf(int key) {
  switch (key) {
    case Qt::Key_Up: return TerminalKey::Up;
    case Qt::Key_Down: return TerminalKey::Down;
    case Qt::Key_Left: return TerminalKey::Left;
    case Qt::Key_Right: return TerminalKey::Right;
    case Qt::Key_Insert: return TerminalKey::Insert;
    case Qt::Key_Delete: return TerminalKey::Delete;
    case Qt::Key_Home: return TerminalKey::Home;
    case Qt::Key_End: return TerminalKey::End;
    case Qt::Key_PageUp: return TerminalKey::PageUp;
    case Qt::Key_PageDown: return TerminalKey::PageDown;
    case Qt::Key_F1: return TerminalKey::F1;
    case Qt::Key_F2: return TerminalKey::F2;
    case Qt::Key_F3: return TerminalKey::F3;
    case Qt::Key_F4: return TerminalKey::F4;
    default: return std::nullopt;
  }
}

unsigned TerminalModifiersOf(Qt::KeyboardModifiers modifiers) {
  unsigned bits = kNoModifier;
  if (modifiers & Qt::ShiftModifier) bits |= kShift;
  if (modifiers & Qt::AltModifier) bits |= kAlt;
  if (modifiers & Qt::ControlModifier) bits |= kControl;
  return bits;
}

}  // namespace

TerminalView::TerminalView(int rows, int columns, int scroll_back, QWidget* parent)
    : QAbstractScrollArea(parent) {
  // Made here, not in the initialiser list: adding a child sends this widget an event, which
  // reads members that are only set once the initialisers are through.
  screen_ = new TerminalScreen(rows, columns, scroll_back, this);
  QFont mono(QStringLiteral("DejaVu Sans Mono"));
  mono.setStyleHint(QFont::Monospace);
  mono.setFixedPitch(true);
  mono.setPixelSize(11);  // 13 pixels a row
  setFont(mono);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(screen_, &TerminalScreen::changed, this, &TerminalView::screenChanged);
  frame_.setSingleShot(true);
  connect(&frame_, &QTimer::timeout, this, [this] {
    // Output that came during the last interval is painted now and starts another one. With none
    // waiting the timer stays off, and the next output is painted without delay.
    if (!output_waiting_) return;
    output_waiting_ = false;
    repaintForOutput();
  });
  updateMetrics();
}

quint64 TerminalView::base() const {
  return screen_->linesScrolledOff() - static_cast<quint64>(screen_->scrollBackLines());
}

TerminalPos TerminalView::toIndex(quint64 abs_line, int column) const {
  const qint64 line = static_cast<qint64>(abs_line) - static_cast<qint64>(base());
  if (line < 0) return {0, 0};  // that line has left the scroll-back
  if (line >= screen_->lineCount()) return {screen_->lineCount() - 1, screen_->columns()};
  return {static_cast<int>(line), column};
}

void TerminalView::updateMetrics() {
  const QFontMetrics metrics(font());
  // At least one pixel, as visibleRows() and positionAt() divide by these sizes.
  line_height_ = std::max(metrics.height(), 1);
  cell_width_ = std::max(metrics.horizontalAdvance(QLatin1Char('M')), 1);
  ascent_ = metrics.ascent();
  updateScrollBars();
  updateGeometry();
  viewport()->update();
}

int TerminalView::visibleRows() const {
  return std::max(viewport()->height() / line_height_, 1);
}

int TerminalView::topLine() const {
  return verticalScrollBar()->value();
}

QSize TerminalView::sizeHint() const {
  const int frame = 2 * frameWidth();
  return {screen_->columns() * cell_width_ + frame + verticalScrollBar()->sizeHint().width(),
          screen_->rows() * line_height_ + frame};
}

void TerminalView::updateScrollBars() {
  QScrollBar* v = verticalScrollBar();
  // Without the blocker, setRange and setValue could call scrollContentsBy() midway, which would
  // overwrite top_abs_ and follow_ from a bar that is not yet up to date.
  const QSignalBlocker block(v);
  v->setRange(0, std::max(screen_->lineCount() - visibleRows(), 0));
  v->setPageStep(visibleRows());
  v->setSingleStep(1);
  if (follow_) {
    v->setValue(v->maximum());
  } else {
    // Keeps the same text on top: with top_abs_ 700, a base that grows from 500 to 520 moves the
    // value from 200 to 180. Once that line is dropped, the oldest one left takes its place.
    const qint64 top = static_cast<qint64>(top_abs_) - static_cast<qint64>(base());
    v->setValue(static_cast<int>(std::clamp<qint64>(top, 0, v->maximum())));
  }
  top_abs_ = base() + static_cast<quint64>(v->value());
  QScrollBar* h = horizontalScrollBar();
  h->setRange(0, std::max(screen_->columns() * cell_width_ - viewport()->width(), 0));
  h->setPageStep(viewport()->width());
  h->setSingleStep(cell_width_);
}

// The scroll area calls this when a bar's value changes. The distances go unused because the whole
// viewport is painted again. Scrolling down to the end by hand turns following back on.
void TerminalView::scrollContentsBy(int, int) {
  QScrollBar* v = verticalScrollBar();
  top_abs_ = base() + static_cast<quint64>(v->value());
  follow_ = v->value() == v->maximum();
  viewport()->update();
}

void TerminalView::scrollToBottom() {
  follow_ = true;
  updateScrollBars();
  viewport()->update();
}

void TerminalView::screenChanged() {
  // Not held back like the repaint, so that topLine() agrees with the screen whenever a paint or
  // mouse event comes.
  updateScrollBars();
  repaintForOutput();
}

void TerminalView::repaintForOutput() {
  if (frame_.isActive()) {
    output_waiting_ = true;
    return;
  }
  viewport()->update();
  const QScreen* shown_on = QWidget::screen();
  const qreal rate = shown_on ? shown_on->refreshRate() : 60.0;
  // At 60 Hz the interval is 16 ms; the clamp keeps it between 8 and 33 ms whatever rate is
  // reported.
  frame_.start(static_cast<int>(1000.0 / std::clamp(rate, 30.0, 120.0)));
}

void TerminalView::clear() {
  anchor_ = extent_ = Mark{};
  screen_->clear();
  scrollToBottom();
}

// Gives a boundary between cells, not a cell: with 7-pixel cells, x = 10 gives column 1 and x = 11
// gives 2. The column can equal columns(), so it must not index a row as it stands.
TerminalPos TerminalView::positionAt(QPoint p) const {
  const int line = topLine() + std::max(p.y(), 0) / line_height_;
  const int x = p.x() + horizontalScrollBar()->value();
  // Between two characters: the nearer boundary, as a text caret would.
  const int column = std::clamp((x + cell_width_ / 2) / cell_width_, 0, screen_->columns());
  return {std::min(line, screen_->lineCount() - 1), column};
}

QString TerminalView::selectedText() const {
  if (!hasSelection()) return {};
  const Mark from = std::min(anchor_, extent_);
  const Mark to = std::max(anchor_, extent_);
  const TerminalPos a = toIndex(from.line, from.column);
  TerminalPos b = toIndex(to.line, to.column);
  // The end is the boundary after the last selected character.
  if (b.column == 0) {
    if (b.line == a.line) return {};
    // An end at column 0 takes in the line break before it but nothing of its own line.
    return screen_->text(a, {b.line - 1, screen_->columns() - 1}) + QLatin1Char('\n');
  }
  // The screen's text() includes its end cell: boundaries 3 and 8 mean cells 3 to 7.
  --b.column;
  return screen_->text(a, b);
}

void TerminalView::selectAll() {
  int last = screen_->lineCount() - 1;
  while (last > 0 && screen_->lineText(last).isEmpty()) --last;
  anchor_ = {base(), 0};
  extent_ = {base() + static_cast<quint64>(last), screen_->columns()};
  viewport()->update();
}

void TerminalView::copy() {
  if (hasSelection()) QApplication::clipboard()->setText(selectedText());
}

void TerminalView::setSendsKeys(bool on) {
  sends_keys_ = on;
  viewport()->update();
}

bool TerminalView::event(QEvent* event) {
  // Tab belongs to the port, not to the focus chain, while the terminal takes keys.
  if (sends_keys_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  // The keys that go to the port as sequences are the terminal's, also where a window's
  // shortcut uses them (F1 for help, for example).
  if (sends_keys_ && event->type() == QEvent::ShortcutOverride &&
      TerminalKeyOf(static_cast<QKeyEvent*>(event)->key())) {
    // Accepting the override makes Qt deliver the key as an ordinary key press instead of running
    // the shortcut.
    event->accept();
    return true;
  }
  return QAbstractScrollArea::event(event);
}

void TerminalView::keyPressEvent(QKeyEvent* event) {
  const bool control = event->modifiers() & Qt::ControlModifier;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  // Ctrl+Shift+C always copies; Ctrl+C copies a selection and otherwise, where keys go to the
  // port, is the interrupt character as on any terminal.
  const bool ctrl_c = control && event->key() == Qt::Key_C;
  // QKeySequence::Copy can match Ctrl+C too, so the second half leaves that key out; otherwise the
  // interrupt character would not get through.
  if ((ctrl_c && (shift || hasSelection() || !sends_keys_)) ||
      (!ctrl_c && event->matches(QKeySequence::Copy))) {
    copy();
    return;
  }
  // Shift with Page Up/Down scrolls through the scroll-back, as terminals do.
  const bool paging = event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
  if (paging && shift) {
    verticalScrollBar()->triggerAction(event->key() == Qt::Key_PageUp
                                           ? QAbstractSlider::SliderPageStepSub
                                           : QAbstractSlider::SliderPageStepAdd);
    return;
  }
  if (sends_keys_) {
    // Ctrl+C arrives here when nothing is selected and becomes 'C' - 'A' + 1 = 3.
    QByteArray bytes;
    if (const std::optional<TerminalKey> key = TerminalKeyOf(event->key())) {
      bytes = screen_->keySequence(*key, TerminalModifiersOf(event->modifiers()));
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      bytes = "\r";
    } else if (control && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
      // Control with a letter is that letter's control code, whatever text the platform gives.
      bytes = QByteArray(1, static_cast<char>(event->key() - Qt::Key_A + 1));
    } else {
      bytes = event->text().toLatin1();
    }
    // Keys without text, such as Shift alone, give no bytes and go on to the base class. Sending a
    // key returns the view to the newest output.
    if (!bytes.isEmpty()) {
      emit keyBytes(bytes);
      scrollToBottom();
      return;
    }
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void TerminalView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  const TerminalPos p = positionAt(event->position().toPoint());
  anchor_ = extent_ = {base() + static_cast<quint64>(p.line), p.column};
  selecting_ = true;
  viewport()->update();
}

void TerminalView::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_ || !(event->buttons() & Qt::LeftButton)) return;
  const QPoint at = event->position().toPoint();
  // Dragging past the top or bottom scrolls.
  QScrollBar* v = verticalScrollBar();
  // The bar moves first, so that positionAt() works with the new top line. It goes one line per
  // mouse event and stops at its ends.
  if (at.y() < 0) v->setValue(v->value() - 1);
  if (at.y() >= viewport()->height()) v->setValue(v->value() + 1);
  const TerminalPos p = positionAt(at);
  extent_ = {base() + static_cast<quint64>(p.line), p.column};
  viewport()->update();
}

void TerminalView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
  selecting_ = false;
}

void TerminalView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The word (a run of non-blank characters) under the mouse.
  const QPoint at = event->position().toPoint();
  const int line = positionAt(at).line;
  // The cell under the mouse, not the nearest boundary: with 7-pixel cells, x = 11 lies in cell 1,
  // where positionAt() gives 2.
  const int column =
      std::min((at.x() + horizontalScrollBar()->value()) / cell_width_, screen_->columns() - 1);
  const TerminalRow row = screen_->row(line);
  if (row[static_cast<size_t>(column)].ch == U' ') return;
  // from ends on the word's first cell and to on the one after its last: in "ls foo", a double
  // click on column 4 gives 3 and 6.
  int from = column;
  int to = column + 1;
  while (from > 0 && row[static_cast<size_t>(from - 1)].ch != U' ') --from;
  while (to < screen_->columns() && row[static_cast<size_t>(to)].ch != U' ') ++to;
  anchor_ = {base() + static_cast<quint64>(line), from};
  extent_ = {base() + static_cast<quint64>(line), to};
  // Mouse moves before the button is released must not pull the end of the word along.
  selecting_ = false;
  viewport()->update();
}

void TerminalView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) updateMetrics();
  QAbstractScrollArea::changeEvent(event);
}

void TerminalView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

void TerminalView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), kBackground);
  const int top = topLine();
  const int x0 = -horizontalScrollBar()->value();
  const int columns = screen_->columns();
  const Mark sel_from = std::min(anchor_, extent_);
  const Mark sel_to = std::max(anchor_, extent_);
  const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);
  const QColor highlighted_text = palette().color(QPalette::Active, QPalette::HighlightedText);
  const QFont normal = font();
  const TerminalPos cursor = screen_->cursor();

  for (int r = 0; top + r < screen_->lineCount() && r * line_height_ < viewport()->height(); ++r) {
    const int line = top + r;
    const quint64 abs = base() + static_cast<quint64>(line);
    const TerminalRow row = screen_->row(line);
    const int y = r * line_height_;
    for (int c = 0; c < columns; ++c) {
      const TerminalCell& cell = row[static_cast<size_t>(c)];
      QColor fg = cell.default_fg ? kText : ColorOf(cell.fg);
      QColor bg = cell.default_bg ? kBackground : ColorOf(cell.bg);
      // Done before the selection test, so that selected cells show the highlight colours whether
      // reversed or not.
      if (cell.reverse) std::swap(fg, bg);
      const Mark here{abs, c};
      if (hasSelection() && sel_from <= here && here < sel_to) {
        fg = highlighted_text;
        bg = highlight;
      }
      const QRect box(x0 + c * cell_width_, y, cell_width_, line_height_);
      if (bg != kBackground) p.fillRect(box, bg);
      if (cell.ch == U' ') {
        // Blanks are not drawn as text, so their underline is painted by hand.
        if (cell.underline) p.fillRect(box.x(), y + ascent_ + 1, cell_width_, 1, fg);
        continue;
      }
      QFont f = normal;
      f.setBold(cell.bold);
      f.setItalic(cell.italic);
      f.setUnderline(cell.underline);
      p.setFont(f);
      p.setPen(fg);
      // Drawing one character at a time keeps the text in its columns even if the bold or italic
      // font has another width.
      p.drawText(box.x(), y + ascent_, QString::fromUcs4(&cell.ch, 1));
    }
    if (sends_keys_ && screen_->cursorVisible() && line == cursor.line) {
      // One pixel less each way, because drawRect() with a one-pixel pen covers a pixel more than
      // the rectangle's size. The column is held to the last cell.
      const QRect box(x0 + std::min(cursor.column, columns - 1) * cell_width_, y, cell_width_ - 1,
                      line_height_ - 1);
      p.setPen(kText);
      if (hasFocus())
        p.fillRect(box.x(), box.bottom() - 1, box.width() + 1, 2, kText);
      else
        p.drawRect(box);
    }
  }
}

}  // namespace tarn::terminal
