#include "message_location.hpp"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace tarn::build {

namespace {

// A decimal number at pos as "%d" reads it: blanks, an optional sign, digits. Moves pos past it.
// A number beyond int is no number.
std::optional<int> readNumber(const QString& s, qsizetype& pos) {
  qsizetype p = pos;
  while (p < s.size() && (s[p] == u' ' || s[p] == u'\t')) ++p;
  bool negative = false;
  if (p < s.size() && (s[p] == u'+' || s[p] == u'-')) {
    negative = s[p] == u'-';
    ++p;
  }
  const qsizetype first = p;
  long long value = 0;
  while (p < s.size() && s[p] >= u'0' && s[p] <= u'9') {
    value = value * 10 + (s[p].unicode() - u'0');
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
    ++p;
  }
  if (p == first) return std::nullopt;
  pos = p;
  return int(negative ? -value : value);
}

}  // namespace

std::optional<MessageLocation> ParseMessageLocation(const QString& message,
                                                    const QString& base_folder) {
  if (message.startsWith(QStringView(kCompilerBanner))) return std::nullopt;

  // Folders may hold "(digits)" themselves ("Projekt (2)"): the location is the last "(" with a
  // number whose text before it names an existing file, so the search runs from the end.
  for (qsizetype open = message.lastIndexOf(u'('); open > 0;
       open = message.lastIndexOf(u'(', open - 1)) {
    qsizetype pos = open + 1;
    const std::optional<int> line = readNumber(message, pos);
    if (!line) continue;
    QString path = message.left(open);
    if (QFileInfo(path).isRelative() && !base_folder.isEmpty())
      path = QDir::cleanPath(QDir(base_folder).filePath(path));
    if (!QFileInfo(path).isFile()) continue;

    MessageLocation loc;
    loc.path = path;
    loc.line = *line;
    if (pos < message.size() && message[pos] == u',') {
      ++pos;
      if (const std::optional<int> column = readNumber(message, pos)) loc.column = *column;
    }
    const qsizetype close = message.indexOf(u')', open);
    if (close >= 0) loc.text = message.mid(close + 1);
    return loc;
  }
  return std::nullopt;
}

namespace {

// The column after a character that stands at column at.
int nextColumn(int at, QChar c) {
  return c == u'\t' ? (at - 1) / kToolTabWidth * kToolTabWidth + kToolTabWidth + 1 : at + 1;
}

}  // namespace

int ColumnIndex(const QString& line, int column) {
  int at = 1;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const int next = nextColumn(at, line[i]);
    // A column inside a tab's width names the tab.
    if (column < next) return int(i);
    at = next;
  }
  return int(line.size());
}

int ToolColumn(QStringView line, qsizetype index) {
  int at = 1;
  for (qsizetype i = 0; i < index && i < line.size(); ++i) at = nextColumn(at, line[i]);
  return at;
}

}  // namespace tarn::build
