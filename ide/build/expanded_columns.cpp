#include "expanded_columns.hpp"

#include "message_location.hpp"

#include <QString>

#include <algorithm>

namespace tarn::build {

namespace {

bool sameAt(QChar source, QChar expanded) {
  return source == expanded || expanded == u' ';
}

}  // namespace

int SourceColumn(QStringView source, QStringView expanded, int column) {
  if (column <= 0 || source == expanded) return column;
  const qsizetype shorter = std::min(source.size(), expanded.size());
  qsizetype prefix = 0;
  while (prefix < shorter && sameAt(source[prefix], expanded[prefix])) ++prefix;
  qsizetype suffix = 0;
  while (suffix < shorter - prefix &&
         sameAt(source[source.size() - 1 - suffix], expanded[expanded.size() - 1 - suffix]))
    ++suffix;
  const qsizetype at = ColumnIndex(expanded.toString(), column);
  qsizetype index = prefix;
  if (at < prefix)
    index = at;
  else if (at >= expanded.size() - suffix)
    index = source.size() - (expanded.size() - at);
  return ToolColumn(source, index);
}

}  // namespace tarn::build
