#pragma once
// The search through several files (the project's files or the open ones): every match gives
// one result line, two matches on one line two lines. A file open in an editor is searched with
// its text there, unsaved changes included; any other is read from disk. A file that cannot be
// read ends the search; the lines found until then stay.

#include "search_pattern.hpp"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarn::search {

// The texts of the files open in editor windows.
class OpenDocuments {
 public:
  virtual ~OpenDocuments() = default;
  // The editor's text of the file at `path`, or nothing when it is not open.
  virtual std::optional<QString> openText(const QString& path) const = 0;
};

struct ProjectSearchResult {
  QStringList lines;  // "%s(%d): %s"
  int files_searched = 0;
  QString failed_path;  // the file that could not be read (the search stopped there)
  QString failed_reason;
  bool ok() const { return failed_path.isEmpty(); }
};

// Searches `paths` in order. `on_line`, when given, receives each result line as it is found.
ProjectSearchResult SearchFiles(const SearchPattern& pattern, const QStringList& paths,
                                const OpenDocuments& open,
                                const std::function<void(const QString&)>& on_line = {});

// Adds the result lines of one text to `lines`.
void SearchText(const SearchPattern& pattern, const QString& path, const QString& text,
                QStringList& lines, const std::function<void(const QString&)>& on_line = {});

}  // namespace tarn::search
