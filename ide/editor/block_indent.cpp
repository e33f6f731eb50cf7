/*
 * Rewrites the indentation of a block of lines in one pass. Each round measures one line's leading
 * white space in columns, computes the wanted width, and copies the rest of the line with its line
 * end.
 */
#include "block_indent.hpp"

#include <algorithm>

namespace tarn::editor {

namespace {

void appendIndentation(QByteArray& out, int columns, const IndentStyle& style, int tab_width) {
  if (style.use_tabs) {
    // With a tab width of 4, 10 columns become two tabs and two blanks.
    out.append(columns / tab_width, '\t');
    columns %= tab_width;
  }
  out.append(columns, ' ');
}

}  // namespace

QByteArray shiftedLines(QByteArrayView lines, const IndentStyle& style, bool forward) {
  // The fallback keeps the divisions by tab_width from dividing by zero.
  const int tab_width = style.tab_width > 0 ? style.tab_width : 8;
  const int step = style.step > 0 ? style.step : tab_width;
  QByteArray out;
  const qsizetype size = lines.size();
  out.reserve(size + size / 8 + step);
  qsizetype at = 0;
  for (;;) {
    // The line's leading white space and its width in columns.
    qsizetype body = at;
    // A tab advances to the next stop: at width 4, a blank and a tab measure 4 columns, not 5.
    int column = 0;
    for (; body < size; ++body) {
      const char c = lines[body];
      if (c == ' ')
        ++column;
      else if (c == '\t')
        column = (column / tab_width + 1) * tab_width;
      else
        break;
    }
    qsizetype end = body;
    while (end < size && lines[end] != '\n' && lines[end] != '\r') ++end;
    qsizetype next = end;
    if (next < size)
      next += (lines[next] == '\r' && next + 1 < size && lines[next + 1] == '\n') ? 2 : 1;
    const int wanted = forward ? column + step : std::max(0, column - step);
    if (wanted == column) {
      out.append(lines.sliced(at, next - at));
    } else {
      appendIndentation(out, wanted, style, tab_width);
      out.append(lines.sliced(body, next - body));
    }
    if (next == end) break;  // the last line: no line end behind it
    at = next;
  }
  return out;
}

}  // namespace tarn::editor
