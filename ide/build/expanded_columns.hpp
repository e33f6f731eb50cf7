// A macro that the preprocessor expands moves the text after it on its line: the compiler counts
// its columns in the expanded line, the editor in the line as the file holds it.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace tarn::build {

// The compiler's columns (from 1, tabs as the compiler counts them) in one expanded line, put
// on the source line. The two lines agree before the first and after the last character in
// which they differ (a blank of the expanded line also stands for a comment blanked out there);
// a column inside the expanded text names where the text that was expanded starts. Made once
// per line, it maps each column in logarithmic time: a long line with many messages costs
// about what reading it once costs.
class ExpandedColumns {
 public:
  ExpandedColumns(QStringView source, QStringView expanded);
  int sourceColumn(int column) const;

 private:
  bool same_ = false;
  qsizetype source_size_ = 0;
  qsizetype expanded_size_ = 0;
  qsizetype prefix_ = 0;
  qsizetype suffix_ = 0;
  std::vector<int> source_columns_;    // the column of each character, and the one after the end
  std::vector<int> expanded_columns_;  // the same for the expanded line
};

// One column mapped as above.
int SourceColumn(QStringView source, QStringView expanded, int column);

}  // namespace tarn::build
