// A terminal screen on Qt Core alone: bytes from a module's program go in, cells and rows come
// out. libvterm does the emulation (carriage return, backspace, line wrap, cursor moves,
// erasing, colours); this class keeps the lines that scroll off the top as a bounded
// scroll-back and reads both back as text for copying.
//
// Input is 8-bit text: each byte is one character (0xA0 and above as the Latin-1 letter),
// C0 controls and ESC sequences drive the screen. A line feed also returns to the line's start,
// so programs that end lines with LF alone do not draw a staircase; a carriage return alone
// returns to the line's start, so a progress line is rewritten in place.
#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace tarn::terminal {

struct TerminalCell {
  char32_t ch = U' ';      // the character; U' ' for an empty cell
  uint32_t fg = 0;         // 0xRRGGBB, meaningful unless default_fg
  uint32_t bg = 0;         // 0xRRGGBB, meaningful unless default_bg
  bool default_fg = true;  // the screen's own text colour
  bool default_bg = true;  // the screen's own background
  bool bold = false;
  bool underline = false;
  bool italic = false;
  bool reverse = false;

  bool operator==(const TerminalCell&) const = default;
};

using TerminalRow = std::vector<TerminalCell>;

// The keys that a terminal sends as escape sequences rather than as a character.
enum class TerminalKey {
  Up,
  Down,
  Left,
  Right,
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  F1,
  F2,
  F3,
  F4,
};

// Modifier keys held with a TerminalKey, as bits.
enum TerminalModifier : unsigned { kNoModifier = 0, kShift = 1, kAlt = 2, kControl = 4 };

// A place on the whole terminal: line 0 is the oldest scroll-back line, the screen's rows
// follow the scroll-back.
struct TerminalPos {
  int line = 0;
  int column = 0;
  auto operator<=>(const TerminalPos&) const = default;
};

class TerminalScreen : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDefaultColumns = 80;

  TerminalScreen(int rows, int columns, int scroll_back, QObject* parent = nullptr);
  ~TerminalScreen() override;
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Runs the bytes through the emulation; `changed` follows once.
  void feed(QByteArrayView bytes);
  // New size of the screen (at least one row and one column). Rows that no longer fit at the
  // top go to the scroll-back; a taller screen takes them back.
  void resize(int rows, int columns);
  // Empties the screen and the scroll-back; the cursor goes home and the colours reset.
  void clear();
  // The bytes the key sends to the far end, in the keyboard modes the output has set (cursor
  // keys in application mode after ESC [ ? 1 h, for example).
  QByteArray keySequence(TerminalKey key, unsigned modifiers = kNoModifier);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int scrollBackLimit() const { return scroll_back_limit_; }
  int scrollBackLines() const { return static_cast<int>(scroll_back_.size()); }
  // Scroll-back and screen together.
  int lineCount() const { return scrollBackLines() + rows_; }
  // How many lines have ever left the screen (including those the scroll-back dropped since):
  // a view keeps its place with it while the user reads older lines.
  quint64 linesScrolledOff() const { return scrolled_off_; }

  // One line of the whole terminal, `columns()` cells wide (a scroll-back line from a wider
  // screen is cut, from a narrower one padded).
  TerminalRow row(int line) const;
  // The line's text without trailing blanks.
  QString lineText(int line) const;
  // Every line, joined by '\n', without the empty lines below the last written one.
  QString text() const;
  // The text from `from` up to and including `to` (columns beyond a line's text give nothing);
  // lines joined by '\n', trailing blanks of each line dropped.
  QString text(TerminalPos from, TerminalPos to) const;
  // Where the cursor stands, as a place on the whole terminal.
  TerminalPos cursor() const;
  bool cursorVisible() const { return cursor_visible_; }

 signals:
  void changed();

 private:
  friend struct ScreenCallbacks;
  void pushLine(TerminalRow row);
  bool popLine(TerminalRow& row);
  void setUp();

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_;
  int columns_;
  int scroll_back_limit_;
  std::deque<TerminalRow> scroll_back_;
  QByteArray sent_;  // what the emulation wrote towards the far end since it was last taken
  quint64 scrolled_off_ = 0;
  bool cursor_visible_ = true;
};

}  // namespace tarn::terminal
