#include "expanded_columns.hpp"

#include "message_location.hpp"

#include <algorithm>

namespace tarn::build {

namespace {

bool sameAt(QChar source, QChar expanded) {
  return source == expanded || expanded == u' ';
}

// The column of each character of line and the column after its end, as ToolColumn counts.
std::vector<int> columnsOf(QStringView line) {
  std::vector<int> columns;
  columns.reserve(size_t(line.size()) + 1);
  int at = 1;
  for (QChar c : line) {
    columns.push_back(at);
    at = c == u'\t' ? (at - 1) / kToolTabWidth * kToolTabWidth + kToolTabWidth + 1 : at + 1;
  }
  columns.push_back(at);
  return columns;
}

}  // namespace

ExpandedColumns::ExpandedColumns(QStringView source, QStringView expanded)
    : same_(source == expanded), source_size_(source.size()), expanded_size_(expanded.size()) {
  if (same_) return;
  const qsizetype shorter = std::min(source.size(), expanded.size());
  while (prefix_ < shorter && sameAt(source[prefix_], expanded[prefix_])) ++prefix_;
  while (suffix_ < shorter - prefix_ &&
         sameAt(source[source.size() - 1 - suffix_], expanded[expanded.size() - 1 - suffix_]))
    ++suffix_;
  source_columns_ = columnsOf(source);
  expanded_columns_ = columnsOf(expanded);
}

int ExpandedColumns::sourceColumn(int column) const {
  if (column <= 0 || same_) return column;
  // The index of the character at column (as ColumnIndex finds it): the last one that starts
  // at or before it, the line's length past its end.
  const auto after = std::upper_bound(expanded_columns_.begin(), expanded_columns_.end(), column);
  const qsizetype at = after - expanded_columns_.begin() - 1;
  qsizetype index = prefix_;
  if (at < prefix_)
    index = at;
  else if (at >= expanded_size_ - suffix_)
    index = source_size_ - (expanded_size_ - at);
  return source_columns_[size_t(std::clamp<qsizetype>(index, 0, source_size_))];
}

int SourceColumn(QStringView source, QStringView expanded, int column) {
  return ExpandedColumns(source, expanded).sourceColumn(column);
}

}  // namespace tarn::build
