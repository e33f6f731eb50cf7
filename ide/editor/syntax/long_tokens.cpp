#include "long_tokens.hpp"

namespace tarn::syntax {

namespace {

// "\s" of the patterns (ASCII white space); "." takes everything but a line feed.
bool isSpace(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

}  // namespace

qsizetype tarnCStringEnd(QStringView text, qsizetype start) {
  const qsizetype size = text.size();
  qsizetype at = start + 1;
  while (at < size) {
    const QChar c = text[at];
    if (c == u'"') return at + 1;
    if (c == u'\n') return at;
    if (c == u'\\') {
      // An escape; a backslash at the line's end stays with the string, which ends there.
      if (at + 1 == size || text[at + 1] == u'\n') return at + 1;
      at += 2;
      continue;
    }
    ++at;
  }
  return size;
}

qsizetype continuedDirectiveEnd(QStringView text, qsizetype start) {
  const qsizetype size = text.size();
  qsizetype at = start + 1;
  for (;;) {
    const qsizetype line_end = text.indexOf(u'\n', at);
    if (line_end < 0) return size;
    qsizetype last = line_end - 1;
    while (last >= at && isSpace(text[last])) --last;
    if (last < at || text[last] != u'\\') return line_end;
    // Continued: the white space behind the backslash up to its last line feed goes with it.
    qsizetype next = line_end + 1;
    for (qsizetype k = next; k < size && isSpace(text[k]); ++k)
      if (text[k] == u'\n') next = k + 1;
    at = next;
  }
}

}  // namespace tarn::syntax
