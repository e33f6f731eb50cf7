/*
 * Writes bytes as hex digit pairs, either unbroken or comma-separated with wrapped lines, and
 * reads such text back. The test looks at the character mix alone, while the decoder checks the
 * pairing, so a caller that guesses at a text needs both.
 */
#include "trs_hex.hpp"

namespace trs {

namespace {

int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}

// 1-based position of ch in s, 0 when absent.
int position(const QString& s, QChar ch) {
  return int(s.indexOf(ch)) + 1;
}

}  // namespace

QString HexEncode(const QByteArray& bytes, const HexLayout& layout) {
  static const char digits[] = "0123456789ABCDEF";
  QString out;
  const qsizetype n = bytes.size();
  out.reserve(n * 3 + n / 20 * layout.lineEnd.size());
  // Lines of the separated form end once the column passes 77 (for CR LF) and at least two
  // more pairs follow; continuation lines start at column 1 and are not indented.
  const int limit = 77 - (position(layout.lineEnd, QLatin1Char('\r')) - 1);
  // Columns count from 1. For CR LF this gives 1, the column after the line feed.
  const int restart = int(layout.lineEnd.size()) - position(layout.lineEnd, QLatin1Char('\n')) + 1;
  int column = layout.startColumn + 1;
  for (qsizetype i = 0; i < n; ++i) {
    if (i > 0 && !layout.unbroken) {
      out += QLatin1Char(',');
      column += 3;
      if (column > limit && n - i >= 2) {
        out += layout.lineEnd;
        column = restart;
      }
    }
    const auto b = static_cast<unsigned char>(bytes.at(i));
    out += QLatin1Char(digits[b >> 4]);
    out += QLatin1Char(digits[b & 15]);
  }
  return out;
}

// Counts digits and commas: "01,02,03" has 6 and 2, a ratio of 3, and passes. An odd count such as
// "123" passes too and is refused by HexDecode.
bool PassesHexTest(QStringView text) {
  qsizetype d = 0;
  qsizetype c = 0;
  for (QChar ch : text) {
    if (hexValue(ch) >= 0)
      ++d;
    else if (ch == QLatin1Char(','))
      ++c;
    else if (ch != QLatin1Char('\r') && ch != QLatin1Char('\n'))
      return false;
  }
  return (d > 1 && c == 0) || (c > 0 && c < d && d / c < 5);
}

QByteArray HexDecode(QStringView text) {
  QByteArray out;
  out.reserve(text.size() / 2);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text.at(i);
    if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch == QLatin1Char(' ') ||
        ch == QLatin1Char(',') || ch == QLatin1Char('\\'))
      continue;
    const int high = hexValue(ch);
    // A failure drops the bytes already decoded, so callers can take an empty result for "no hex".
    if (high < 0 || i + 1 >= text.size()) return {};
    const int low = hexValue(text.at(i + 1));
    if (low < 0) return {};
    out += char(high << 4 | low);
    ++i;
  }
  return out;
}

}  // namespace trs
