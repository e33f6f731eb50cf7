// The preprocessor's include markers and error lines, put in terms of the real sources.
//
// The preprocessor writes "#line 1 "<name>"" where a file starts and "#line N "<includer>""
// followed by the rest of the #include line N-1 where it returns; names are written as the
// #include line wrote them, and everything outside an included file is named after the compile
// input. The compiler makes the line after a marker N its line N and counts on from there, so
// the markers are rewritten before it runs: a file start becomes "#line 0", a return "#line N-2",
// a return into the compile input names the source the input holds at that line, and every name
// becomes an absolute path. The preprocessor's own error lines are rewritten with the same table.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarn::build {

// Where the compile input holds a source: the 1-based line of its "#xline 0" line.
struct SourceMarker {
  int inc_line = 0;
  QString path;
};

class IncludeMarkers {
 public:
  // inc_path: the compile input as the preprocessor was given it (absolute); work_folder: the
  // preprocessor's working folder, its second place to look for an included file.
  IncludeMarkers(QString inc_path, QString work_folder, QList<SourceMarker> sources);

  // The preprocessed text with its include markers rewritten; other lines stay byte for byte.
  // Also learns the absolute paths of the included files for rewriteError.
  QByteArray rewrite(const QByteArray& preprocessed);

  // A preprocessor error line "<file>:<line>: <text>" as "<source>(<line>) : <text>", where
  // <line> is that of the faulty directive (the preprocessor names the line after it); a line
  // of another form, or in the compile input's header, comes back unchanged.
  QString rewriteError(const QString& line) const;

  // The source and its line (1-based) at a line of the compile input; none in the header.
  std::optional<std::pair<QString, int>> sourceAt(int inc_line) const;

 private:
  QString resolve(const QString& written, const QString& includer_folder) const;
  bool isInput(const QString& written) const;

  QString inc_path_;
  QString inc_folder_;
  QString work_folder_;
  QList<SourceMarker> sources_;       // by inc_line, ascending
  QHash<QString, QString> resolved_;  // included names as written -> absolute paths
};

}  // namespace tarn::build
