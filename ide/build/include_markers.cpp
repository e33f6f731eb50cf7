#include "include_markers.hpp"

#include "tool_lines.hpp"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace tarn::build {

namespace {

struct Marker {
  int line = 0;
  QString name;  // as written
};

// "#line N "name"" as the preprocessor writes it, N a decimal number that fits an int.
std::optional<Marker> parseMarker(QByteArrayView line) {
  static constexpr QByteArrayView kHead = "#line ";
  if (!line.startsWith(kHead) || !line.endsWith('"')) return std::nullopt;
  qsizetype p = kHead.size();
  long long n = 0;
  const qsizetype first = p;
  while (p < line.size() && line[p] >= '0' && line[p] <= '9') {
    n = n * 10 + (line[p] - '0');
    if (n > std::numeric_limits<int>::max()) return std::nullopt;
    ++p;
  }
  if (p == first || p + 2 > line.size() || line[p] != ' ' || line[p + 1] != '"')
    return std::nullopt;
  const QByteArrayView name = line.sliced(p + 2, line.size() - p - 3);
  if (name.isEmpty()) return std::nullopt;
  return Marker{int(n), DecodeToolLine(name)};
}

QByteArray markerLine(int line, const QString& path) {
  return "#line " + QByteArray::number(line) + " \"" + path.toUtf8() + "\"";
}

}  // namespace

IncludeMarkers::IncludeMarkers(QString inc_path, QString work_folder, QList<SourceMarker> sources)
    : inc_path_(std::move(inc_path)),
      inc_folder_(QFileInfo(inc_path_).absolutePath()),
      work_folder_(std::move(work_folder)),
      sources_(std::move(sources)) {
  std::stable_sort(
      sources_.begin(), sources_.end(),
      [](const SourceMarker& a, const SourceMarker& b) { return a.inc_line < b.inc_line; });
}

bool IncludeMarkers::isInput(const QString& written) const {
  return written == inc_path_ || QDir::cleanPath(QDir(work_folder_).absoluteFilePath(written)) ==
                                     QDir::cleanPath(inc_path_);
}

QString IncludeMarkers::resolve(const QString& written, const QString& includer_folder) const {
  if (QFileInfo(written).isAbsolute()) return QDir::cleanPath(written);
  for (const QString& folder : {includer_folder, work_folder_}) {
    const QString candidate = QDir::cleanPath(QDir(folder).absoluteFilePath(written));
    if (QFileInfo(candidate).isFile()) return candidate;
  }
  return QDir::cleanPath(QDir(includer_folder).absoluteFilePath(written));
}

std::optional<std::pair<QString, int>> IncludeMarkers::sourceAt(int inc_line) const {
  const SourceMarker* found = nullptr;
  for (const SourceMarker& s : sources_) {
    if (s.inc_line >= inc_line) break;
    found = &s;
  }
  if (!found) return std::nullopt;
  return std::pair{found->path, inc_line - found->inc_line};
}

QByteArray IncludeMarkers::rewrite(const QByteArray& preprocessed) {
  QByteArray out;
  out.reserve(preprocessed.size() + preprocessed.size() / 8);
  QStringList open;  // absolute paths of the included files being read, innermost last
  qsizetype start = 0;
  while (start < preprocessed.size()) {
    qsizetype end = preprocessed.indexOf('\n', start);
    const bool last = end < 0;
    if (last) end = preprocessed.size();
    QByteArrayView line = QByteArrayView(preprocessed).sliced(start, end - start);
    const bool cr = line.endsWith('\r');
    if (cr) line.chop(1);

    if (const std::optional<Marker> m = parseMarker(line)) {
      QByteArray replaced;
      if (isInput(m->name)) {
        open.clear();
        const std::optional<std::pair<QString, int>> source =
            m->line >= 2 ? sourceAt(m->line - 1) : std::nullopt;
        // The line after the marker is the rest of the #include line N-1.
        if (source)
          replaced = markerLine(source->second - 1, source->first);
        else
          replaced = markerLine(m->line >= 2 ? m->line - 2 : 0, inc_path_);
      } else if (m->line == 1) {
        const QString includer = open.isEmpty() ? inc_folder_ : QFileInfo(open.last()).path();
        const QString path = resolve(m->name, includer);
        resolved_.insert(m->name, path);
        open.append(path);
        replaced = markerLine(0, path);
      } else {
        if (!open.isEmpty()) open.removeLast();
        QString path = open.isEmpty() ? resolved_.value(m->name) : open.last();
        if (path.isEmpty()) path = resolve(m->name, work_folder_);
        replaced = markerLine(m->line - 2, path);
      }
      out += replaced;
    } else {
      out.append(line);
    }
    if (cr) out += '\r';
    if (!last) out += '\n';
    start = end + 1;
  }
  return out;
}

QString IncludeMarkers::rewriteError(const QString& line) const {
  static const QRegularExpression kError(QStringLiteral("^(.+?):(\\d+): (.*)$"));
  const QRegularExpressionMatch m = kError.match(line);
  if (!m.hasMatch()) return line;
  const QString name = m.captured(1);
  bool ok = false;
  const int number = m.captured(2).toInt(&ok);
  if (!ok) return line;
  // The preprocessor has read the faulty directive's line end before it reports, so it names
  // the line after the directive (also past the last line of a file).
  const int directive = std::max(number - 1, 1);
  QString path;
  int at = directive;
  if (isInput(name)) {
    const std::optional<std::pair<QString, int>> source = sourceAt(directive);
    if (!source) return line;
    path = source->first;
    at = source->second;
  } else {
    path = resolved_.value(name);
    if (path.isEmpty()) path = resolve(name, work_folder_);
  }
  return QStringLiteral("%1(%2) : %3").arg(path).arg(at).arg(m.captured(3));
}

}  // namespace tarn::build
