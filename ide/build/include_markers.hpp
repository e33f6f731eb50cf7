// The preprocessor's include markers and error lines, put in terms of the real sources.
//
// The preprocessor writes "#line 1 "<name>" 1" where an included file starts (in place of the
// #include line) and "#line N "<includer>" 2" where it returns, followed by the rest of the
// #include line and the lines after it. Names are written as the #include line wrote them
// (the absolute paths of the headers' prepared copies, see gpp_sources.hpp), and everything
// outside an included file is named after the compile input. Its N cannot be trusted: it
// loses one line at every return after the first one in a file, and the lines of its error
// messages are off in the same way. So the lines are counted here: every file on the include
// stack counts the lines the preprocessor writes for it, the #include line is the includer's
// next line when the included file starts, and after the return that line comes again (its
// rest) before the lines after it.
//
// The compiler makes the line after a marker N its line N and counts on from there, so a file
// start becomes "#line 0", a return "#line <directive line - 1>", a return into the compile
// input names the source the input holds at that line, and every name becomes the absolute
// path of the file the user wrote.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tarn::build {

// Where the compile input holds a source: the 1-based line of its "#xline 0" line.
struct SourceMarker {
  int inc_line = 0;
  QString path;
};

// What the preprocessor read in place of the headers: the header of each prepared copy, and the
// #include lines that named no file, by file and line (1-based), with the name they wrote. And
// the faults of the files (see prepared_text.hpp) as message lines: by the file and line of the
// "#warning" that stands for a fault (what a file's end left open, a stray #else or #endif, an
// include refused), and by the line of a literal left open.
struct IncludeMap {
  QHash<QString, QString> originals;
  QMap<std::pair<QString, int>, QString> missing;
  QMap<std::pair<QString, int>, QString> open_ends;
  QMap<std::pair<QString, int>, QString> open_literals;
};

// The preprocessor's arguments: the compile input into the preprocessed source, with include
// markers that tell a file's start (flag 1) from a return into its includer (flag 2). An empty
// output is the preprocessor's standard output.
QStringList GppArguments(const QString& output, const QString& input);

class IncludeMarkers {
 public:
  // inc_path: the compile input as the preprocessor was given it (absolute); work_folder: the
  // preprocessor's working folder, from which it takes the folders of relative names.
  IncludeMarkers(QString inc_path, QString work_folder, QList<SourceMarker> sources,
                 IncludeMap includes = {});

  // The preprocessed text with its include markers rewritten; other lines stay byte for byte
  // (a marker the preprocessor wrote behind the last line of a file without a line end goes on
  // a line of its own). Also learns the included files and their returns for rewriteError.
  // on_line, when given, gets each line of a source or header with its file and line (from 1).
  using LineVisitor = std::function<void(const QString& path, int line, QByteArrayView text)>;
  QByteArray rewrite(const QByteArray& preprocessed, const LineVisitor& on_line = {});

  // A preprocessor error line "<file>:<line>: <text>" as "<source>(<line>) : <text>", where
  // <line> is that of the faulty directive (the preprocessor names the line after it, less the
  // lines it lost at returns); an include that named no file is named after the text. A line
  // of another form, or in the compile input's header, comes back unchanged. The "#warning" of
  // a file's open end comes back as the message about it.
  QString rewriteError(const QString& line) const;

  // When the preprocessor's output ends in a file it wrote no line of: the #include line (file
  // and 1-based line) that started that file, where the preprocessor stopped on entering it.
  std::optional<std::pair<QString, int>> enteringFrom() const;

  // The source and its line (1-based) at a line of the compile input; none in the header.
  std::optional<std::pair<QString, int>> sourceAt(int inc_line) const;

 private:
  // One reading of a file by the preprocessor: the compile input, or an included file.
  struct Visit {
    QString written;          // the name as the preprocessor writes it
    QString path;             // absolute path
    bool input = false;       // the compile input
    int lines = 0;            // lines written for it so far
    QList<int> return_lines;  // the #include lines the preprocessor came back to, in order
  };

  QString resolve(const QString& written, const QString& includer_folder) const;
  bool isInput(const QString& written) const;
  bool names(const Visit& visit, const QString& name) const;
  QByteArray returnMarker(const Visit& visit, int directive) const;
  // Handles one marker; returns what replaces it.
  QByteArray marker(const QString& name, bool is_return);
  const Visit* visitFor(const QString& name) const;

  QString inc_path_;
  QString inc_folder_;
  QString work_folder_;
  QList<SourceMarker> sources_;  // by inc_line, ascending
  IncludeMap includes_;
  std::vector<Visit> visits_;  // in the order the preprocessor started them
  std::vector<int> open_;      // indices into visits_: the include stack, innermost last
};

}  // namespace tarn::build
