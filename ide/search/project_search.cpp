/*
 * Runs one pattern over a list of files, taking each text from an open editor or else from disk,
 * and turns the matches into result lines that are collected for the caller.
 */
#include "project_search.hpp"

#include "result_line.hpp"
#include "text_file.hpp"

namespace tarn::search {

void SearchText(const SearchPattern& pattern, const QString& path, const QString& text,
                QStringList& lines, const std::function<void(const QString&)>& on_line) {
  const QList<TextMatch> matches = pattern.findAll(text);
  if (matches.isEmpty()) return;
  // Built only once there is a match, so a text without one costs no line scan.
  const LineIndex index(text);
  for (const TextMatch& m : matches) {
    const int line = index.lineOf(m.start);
    QString result = FormatResultLine(path, line + 1, index.lineText(line));
    // The callback comes before the append, which moves the string out of `result`.
    if (on_line) on_line(result);
    lines.append(std::move(result));
  }
}

ProjectSearchResult SearchFiles(const SearchPattern& pattern, const QStringList& paths,
                                const OpenDocuments& open,
                                const std::function<void(const QString&)>& on_line) {
  ProjectSearchResult result;
  if (!pattern.isValid()) return result;
  for (const QString& path : paths) {
    if (const std::optional<QString> text = open.openText(path)) {
      SearchText(pattern, path, *text, result.lines, on_line);
    } else {
      const editor::ReadResult read = editor::readTextFile(path);
      if (!read.ok) {
        result.failed_path = path;
        result.failed_reason = read.error;
        return result;
      }
      SearchText(pattern, path, read.content.text, result.lines, on_line);
    }
    // Not reached for a file that failed to read, so the count covers searched texts only.
    ++result.files_searched;
  }
  return result;
}

}  // namespace tarn::search
