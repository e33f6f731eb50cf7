// The compiler's messages with their columns put on the lines as the files hold them: the
// compiler counts columns in the preprocessed text, where a macro expansion moved them.
#pragma once

#include "expanded_columns.hpp"
#include "source_lines.hpp"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <map>
#include <optional>
#include <utility>

namespace tarn::build {

class MessageColumns {
 public:
  // One line of a source or header as the preprocessor wrote it (after the build's marks are
  // restored), by its file and line (from 1). A blank line (skipped, or a directive) holds no
  // column; a header read twice with other macros has no one expanded line.
  void addExpandedLine(const QString& path, int line, QByteArrayView bytes);

  // The message with its column on the line as its file holds it; unchanged when it names no
  // column or a line that the preprocessor left as it was.
  QString map(const QString& message);

 private:
  using Key = std::pair<QString, int>;
  const ExpandedColumns* columnsFor(const Key& at);

  QHash<Key, QByteArray> expanded_;  // a null array: more than one expansion
  std::map<QString, std::optional<SourceText>> sources_;
  // Made on a line's first message: a line with many messages is compared once.
  std::map<Key, std::optional<ExpandedColumns>> columns_;
};

}  // namespace tarn::build
