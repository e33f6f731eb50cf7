#pragma once
// The lines of the project search's result list: "<path>(<line>): <text of the line>", the line
// counted from 1; and how a line given back by a double click is read.

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tarn::search {

QString FormatResultLine(const QString& path, int line, QStringView text);

struct ResultLocation {
  QString path;
  int line = 0;  // from 1
};

// The file and line of a result line. The path ends at the first "(<digits>): "; when the path
// itself holds such a text, the first split whose path is an existing file wins.
std::optional<ResultLocation> ParseResultLine(const QString& line);

// Where each line of `text` starts; CR LF, LF and a lone CR end a line.
class LineIndex {
 public:
  explicit LineIndex(QStringView text);
  // The 0-based line holding position `pos`.
  int lineOf(qsizetype pos) const;
  // The text of a 0-based line without its line end.
  QStringView lineText(int line) const;
  int lineCount() const { return int(starts_.size()); }

 private:
  QStringView text_;
  QList<qsizetype> starts_;
};

}  // namespace tarn::search
