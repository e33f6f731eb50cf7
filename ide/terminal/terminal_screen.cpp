/*
 * Runs program output through libvterm and hands its cells on as rows, text and a cursor place.
 * Bytes are re-encoded as UTF-8 and fed to the emulation, which calls back into the object while
 * it works: lines pushed off the top land in the scroll-back, lines wanted back are taken from its
 * end, and bytes meant for the far end collect in one buffer that key presses share with query
 * answers. Readers see scroll-back and live screen as one run of line numbers, so a screen row's
 * number rises as the scroll-back grows and an older line's number falls once lines before it are
 * dropped.
 */
#include "terminal_screen.hpp"

#include <vterm.h>

#include <algorithm>

namespace tarn::terminal {

namespace {

// The screen's own colours: black text on white.
constexpr uint32_t kDefaultText = 0x000000;
constexpr uint32_t kDefaultBackground = 0xFFFFFF;
// The eight normal colours, darker than libvterm's own so that they read on white.
constexpr uint32_t kNormalColours[8] = {0x000000, 0xC00000, 0x008A00, 0x9A6E00,
                                        0x0000C8, 0xA000A0, 0x007F8C, 0xA0A0A0};

// Latin-1 to UTF-8, which is what the emulation reads. The C1 range (0x80-0x9F) names no
// printable character and is dropped rather than taken for 8-bit control sequences.
QByteArray Utf8OfLatin1(QByteArrayView bytes) {
  QByteArray out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out.append(c);
    } else if (b >= 0xA0) {
      // Two bytes carry the eight bits: 0xE9 gives 0xC3 from its top two bits and 0xA9 from its
      // low six.
      out.append(static_cast<char>(0xC0 | (b >> 6)));
      out.append(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

uint32_t RgbOf(const VTermColor& c) {
  return (uint32_t(c.rgb.red) << 16) | (uint32_t(c.rgb.green) << 8) | c.rgb.blue;
}

VTermColor ColorOf(uint32_t rgb) {
  VTermColor c;
  vterm_color_rgb(&c, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                  static_cast<uint8_t>(rgb));
  return c;
}

QString TextOfCells(const TerminalRow& row, int from, int to) {
  QString text;
  for (int c = std::max(from, 0); c <= to && c < static_cast<int>(row.size()); ++c) {
    const char32_t ch = row[static_cast<size_t>(c)].ch;
    text += QString::fromUcs4(&ch, 1);
  }
  while (text.endsWith(QLatin1Char(' '))) text.chop(1);
  return text;
}

TerminalCell CellOf(const VTermScreen* screen, const VTermScreenCell& cell) {
  TerminalCell out;
  // Just the first code point of a cell is kept. Zero is an empty cell, and a value above 0x10FFFF
  // is no character (libvterm marks the second half of a wide one that way), so both become a
  // blank.
  const uint32_t ch = cell.chars[0];
  out.ch = (ch == 0 || ch > 0x10FFFF) ? U' ' : static_cast<char32_t>(ch);
  VTermColor fg = cell.fg;
  VTermColor bg = cell.bg;
  // The default flags are read before the conversion, which strips them from the colour.
  out.default_fg = VTERM_COLOR_IS_DEFAULT_FG(&fg);
  out.default_bg = VTERM_COLOR_IS_DEFAULT_BG(&bg);
  vterm_screen_convert_color_to_rgb(screen, &fg);
  vterm_screen_convert_color_to_rgb(screen, &bg);
  out.fg = RgbOf(fg);
  out.bg = RgbOf(bg);
  out.bold = cell.attrs.bold;
  out.underline = cell.attrs.underline != VTERM_UNDERLINE_OFF;
  out.italic = cell.attrs.italic;
  out.reverse = cell.attrs.reverse;
  return out;
}

// Reverses CellOf for a line that returns from the scroll-back. All cols cells start blank in the
// default colours, so a shorter row is padded: 60 stored cells on 80 columns leave 20 blanks.
// Cells of a longer row beyond cols are not copied.
void FillCells(const TerminalRow& row, int cols, VTermScreenCell* cells) {
  VTermColor fg = ColorOf(kDefaultText);
  VTermColor bg = ColorOf(kDefaultBackground);
  // ColorOf makes plain RGB colours; these flags mark them as defaults, so that CellOf reports
  // default_fg and default_bg for them again.
  fg.type |= VTERM_COLOR_DEFAULT_FG;
  bg.type |= VTERM_COLOR_DEFAULT_BG;
  for (int c = 0; c < cols; ++c) {
    VTermScreenCell& cell = cells[c];
    cell = VTermScreenCell{};
    cell.width = 1;
    cell.fg = fg;
    cell.bg = bg;
    if (c >= static_cast<int>(row.size())) continue;
    const TerminalCell& from = row[static_cast<size_t>(c)];
    cell.chars[0] = from.ch == U' ' ? 0 : static_cast<uint32_t>(from.ch);
    if (!from.default_fg) cell.fg = ColorOf(from.fg);
    if (!from.default_bg) cell.bg = ColorOf(from.bg);
    cell.attrs.bold = from.bold;
    cell.attrs.underline = from.underline ? VTERM_UNDERLINE_SINGLE : VTERM_UNDERLINE_OFF;
    cell.attrs.italic = from.italic;
    cell.attrs.reverse = from.reverse;
  }
}

}  // namespace

// libvterm's callbacks, reaching into the screen object they were registered with.
struct ScreenCallbacks {
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE)
      static_cast<TerminalScreen*>(user)->cursor_visible_ = value->boolean != 0;
    return 1;
  }
  static int sb_pushline(int cols, const VTermScreenCell* cells, void* user) {
    auto* self = static_cast<TerminalScreen*>(user);
    TerminalRow row;
    row.reserve(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) row.push_back(CellOf(self->screen_, cells[c]));
    self->pushLine(std::move(row));
    return 1;
  }
  static int sb_popline(int cols, VTermScreenCell* cells, void* user) {
    TerminalRow row;
    if (!static_cast<TerminalScreen*>(user)->popLine(row)) return 0;
    FillCells(row, cols, cells);
    return 1;
  }
  static void output(const char* s, size_t len, void* user) {
    static_cast<TerminalScreen*>(user)->sent_.append(s, static_cast<qsizetype>(len));
  }
  // The entries go by position in libvterm's struct. The nulls hold the places of callbacks that
  // are not taken, so a further callback has to go into its own slot.
  static constexpr VTermScreenCallbacks kTable = {
      nullptr, nullptr, nullptr, &settermprop, nullptr, nullptr, &sb_pushline, &sb_popline,
  };
};

TerminalScreen::TerminalScreen(int rows, int columns, int scroll_back, QObject* parent)
    : QObject(parent),
      rows_(std::max(rows, 1)),
      columns_(std::max(columns, 1)),
      scroll_back_limit_(std::max(scroll_back, 0)) {
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // screen_ must be set by now, as sb_pushline converts colours with it. libvterm keeps the
  // object's pointer for later callbacks.
  vterm_screen_set_callbacks(screen_, &ScreenCallbacks::kTable, this);
  vterm_output_set_callback(vt_, &ScreenCallbacks::output, this);
  setUp();
}

TerminalScreen::~TerminalScreen() {
  vterm_free(vt_);
}

// Shared by the constructor and clear(). The colours go in before the reset, because the reset
// loads the pen from the defaults; the new-line mode goes in after it, because a reset turns that
// mode off.
void TerminalScreen::setUp() {
  VTermState* state = vterm_obtain_state(vt_);
  const VTermColor fg = ColorOf(kDefaultText);
  const VTermColor bg = ColorOf(kDefaultBackground);
  vterm_state_set_default_colors(state, &fg, &bg);
  for (int i = 0; i < 8; ++i) {
    const VTermColor colour = ColorOf(kNormalColours[i]);
    vterm_state_set_palette_color(state, i, &colour);
  }
  vterm_screen_reset(screen_, 1);
  cursor_visible_ = true;
  // Line feed/new line mode: LF also returns to the line's start.
  static constexpr char kNewLineMode[] = "\x1b[20h";
  vterm_input_write(vt_, kNewLineMode, sizeof kNewLineMode - 1);
}

void TerminalScreen::feed(QByteArrayView bytes) {
  if (bytes.isEmpty()) return;
  const QByteArray text = Utf8OfLatin1(bytes);
  vterm_input_write(vt_, text.constData(), static_cast<size_t>(text.size()));
  vterm_screen_flush_damage(screen_);
  // Answers to the output's queries (device attributes, cursor reports) are not sent: only
  // what the user types goes to the far end.
  sent_.clear();
  emit changed();
}

// keySequence passes the bits straight to libvterm, so both sets must agree: Shift with Control is
// 1 | 4 = 5 in either.
static_assert(unsigned{kShift} == VTERM_MOD_SHIFT && unsigned{kAlt} == VTERM_MOD_ALT &&
              unsigned{kControl} == VTERM_MOD_CTRL);

QByteArray TerminalScreen::keySequence(TerminalKey key, unsigned modifiers) {
  // Indexed by the value of TerminalKey, so the order must match the enum's: F1 is 10 and finds
  // the eleventh entry. A key added to the enum needs its entry at the same place here.
  static constexpr VTermKey kKeys[] = {
      VTERM_KEY_UP,
      VTERM_KEY_DOWN,
      VTERM_KEY_LEFT,
      VTERM_KEY_RIGHT,
      VTERM_KEY_INS,
      VTERM_KEY_DEL,
      VTERM_KEY_HOME,
      VTERM_KEY_END,
      VTERM_KEY_PAGEUP,
      VTERM_KEY_PAGEDOWN,
      VTermKey(VTERM_KEY_FUNCTION(1)),
      VTermKey(VTERM_KEY_FUNCTION(2)),
      VTermKey(VTERM_KEY_FUNCTION(3)),
      VTermKey(VTERM_KEY_FUNCTION(4)),
  };
  // Bytes left from earlier would be returned as part of this key. The swap below leaves the
  // buffer empty again.
  sent_.clear();
  vterm_keyboard_key(vt_, kKeys[static_cast<int>(key)],
                     static_cast<VTermModifier>(modifiers & VTERM_ALL_MODS_MASK));
  QByteArray bytes;
  bytes.swap(sent_);
  return bytes;
}

void TerminalScreen::resize(int rows, int columns) {
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  if (rows == rows_ && columns == columns_) return;
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows_, columns_);
  vterm_screen_flush_damage(screen_);
  emit changed();
}

void TerminalScreen::clear() {
  // scrolled_off_ keeps its value, so line numbers counted from it go on from there after a clear
  // instead of restarting at zero.
  scroll_back_.clear();
  setUp();
  emit changed();
}

// The count rises even when nothing is kept, so scrolled_off_ less the stored lines is the number
// of lines dropped: with a limit of 2, the third push leaves 3 - 2 = 1.
void TerminalScreen::pushLine(TerminalRow row) {
  ++scrolled_off_;
  if (scroll_back_limit_ == 0) return;
  scroll_back_.push_back(std::move(row));
  while (static_cast<int>(scroll_back_.size()) > scroll_back_limit_) scroll_back_.pop_front();
}

bool TerminalScreen::popLine(TerminalRow& row) {
  if (scroll_back_.empty()) return false;
  row = std::move(scroll_back_.back());
  scroll_back_.pop_back();
  --scrolled_off_;
  return true;
}

TerminalRow TerminalScreen::row(int line) const {
  if (line < 0 || line >= lineCount()) return TerminalRow(static_cast<size_t>(columns_));
  if (line < scrollBackLines()) {
    TerminalRow row = scroll_back_[static_cast<size_t>(line)];
    row.resize(static_cast<size_t>(columns_));
    return row;
  }
  TerminalRow row;
  row.reserve(static_cast<size_t>(columns_));
  VTermPos pos{line - scrollBackLines(), 0};
  VTermScreenCell cell;
  for (pos.col = 0; pos.col < columns_; ++pos.col) {
    vterm_screen_get_cell(screen_, pos, &cell);
    row.push_back(CellOf(screen_, cell));
  }
  return row;
}

QString TerminalScreen::lineText(int line) const {
  return TextOfCells(row(line), 0, columns_ - 1);
}

QString TerminalScreen::text() const {
  QStringList lines;
  for (int line = 0; line < lineCount(); ++line) lines << lineText(line);
  while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines.join(QLatin1Char('\n'));
}

QString TerminalScreen::text(TerminalPos from, TerminalPos to) const {
  if (to < from) std::swap(from, to);
  QStringList lines;
  for (int line = std::max(from.line, 0); line <= to.line && line < lineCount(); ++line) {
    const int first = line == from.line ? from.column : 0;
    const int last = line == to.line ? to.column : columns_ - 1;
    lines << TextOfCells(row(line), first, last);
  }
  return lines.join(QLatin1Char('\n'));
}

TerminalPos TerminalScreen::cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {scrollBackLines() + pos.row, pos.col};
}

}  // namespace tarn::terminal
