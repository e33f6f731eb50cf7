/*
 * Writes result lines, reads them back into path and line, and maps text positions to lines
 * through a sorted list of line starts.
 */
#include "result_line.hpp"

#include <QFileInfo>

#include <algorithm>

namespace tarn::search {

QString FormatResultLine(const QString& path, int line, QStringView text) {
  QString out;
  out.reserve(path.size() + text.size() + 16);
  out.append(path).append(u'(').append(QString::number(line)).append(u"): ").append(text);
  return out;
}

std::optional<ResultLocation> ParseResultLine(const QString& line) {
  std::optional<ResultLocation> first;
  // A "(" at position 0 would leave an empty path, so it is never a split.
  for (qsizetype open = line.indexOf(u'('); open > 0; open = line.indexOf(u'(', open + 1)) {
    qsizetype p = open + 1;
    qint64 number = 0;
    // Stopping once the number passes INT_MAX keeps the qint64 from overflowing on long digit
    // runs.
    while (p < line.size() && line[p].isDigit() && line[p].unicode() < 128 && number <= INT_MAX) {
      number = number * 10 + (line[p].unicode() - u'0');
      ++p;
    }
    if (p == open + 1 || number > INT_MAX || number < 1) continue;
    if (QStringView(line).mid(p, 3) != u"): ") continue;
    ResultLocation loc{line.left(open), int(number)};
    if (QFileInfo(loc.path).isFile()) return loc;
    // Kept in case no split names an existing file.
    if (!first) first = loc;
  }
  return first;
}

LineIndex::LineIndex(QStringView text) : text_(text) {
  starts_.append(0);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      starts_.append(i + 1);
    } else if (c == u'\n') {
      starts_.append(i + 1);
    }
  }
}

int LineIndex::lineOf(qsizetype pos) const {
  const auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
  return int(it - starts_.begin()) - 1;
}

QStringView LineIndex::lineText(int line) const {
  if (line < 0 || line >= starts_.size()) return {};
  const qsizetype start = starts_[line];
  qsizetype end = line + 1 < starts_.size() ? starts_[line + 1] : text_.size();
  while (end > start && (text_[end - 1] == u'\n' || text_[end - 1] == u'\r')) --end;
  return text_.mid(start, end - start);
}

}  // namespace tarn::search
