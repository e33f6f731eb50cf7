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
  qsizetype at = 0;  // where "#line" begins in its line
  int line = 0;
  QString name;  // as written
  bool is_return = false;
};

// "#line N "name" F" as the preprocessor writes it, N a decimal number that fits an int, F
// "1" at a file's start, "2" at a return and blank for the compile input, at the end of a
// line. Blanks stand before it where the #include line was indented; other text where an
// included file's last line had no line end.
std::optional<Marker> parseMarker(QByteArrayView line) {
  static constexpr QByteArrayView kHead = "#line ";
  bool is_return = false;
  if (line.endsWith("\" 1") || line.endsWith("\" 2")) {
    is_return = line.back() == '2';
    line.chop(2);
  } else if (line.endsWith("\" ")) {
    line.chop(1);
  } else {
    return std::nullopt;
  }
  const qsizetype at = line.indexOf(kHead);
  if (at < 0) return std::nullopt;
  qsizetype p = at + kHead.size();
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
  if (name.isEmpty() || name.contains('"')) return std::nullopt;
  return Marker{at, int(n), DecodeToolLine(name), is_return};
}

bool isBlank(QByteArrayView text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

QByteArray markerLine(int line, const QString& path) {
  return "#line " + QByteArray::number(line) + " \"" + path.toUtf8() + "\"";
}

// The line the preprocessor means by line number in a file it came back into at the given
// #include lines: it names one line too many, less one for every return before that line.
// An #include line and the line after it get the same number: the latter is taken, as only a
// warning about the #include itself can name the former.
int directiveLine(int number, const QList<int>& return_lines) {
  qsizetype returns = 0;
  while (returns < return_lines.size() && return_lines[returns] <= number - 1 + returns) ++returns;
  return std::max(number - 1 + int(returns), 1);
}

}  // namespace

QStringList GppArguments(const QString& output, const QString& input) {
  // No header comes from the system's folders: the build names every header of the project
  // by its path, and an include it found nowhere is not found.
  QStringList args{"--nostdinc", "--includemarker", "#line@?@\"?\"@?", input};
  if (!output.isEmpty()) args = QStringList{"-o", output} + args;
  return args;
}

IncludeMarkers::IncludeMarkers(QString inc_path, QString work_folder, QList<SourceMarker> sources,
                               IncludeMap includes)
    : inc_path_(std::move(inc_path)),
      inc_folder_(QFileInfo(inc_path_).absolutePath()),
      work_folder_(std::move(work_folder)),
      sources_(std::move(sources)),
      includes_(std::move(includes)) {
  std::stable_sort(
      sources_.begin(), sources_.end(),
      [](const SourceMarker& a, const SourceMarker& b) { return a.inc_line < b.inc_line; });
}

bool IncludeMarkers::isInput(const QString& written) const {
  return written == inc_path_ || QDir::cleanPath(QDir(work_folder_).absoluteFilePath(written)) ==
                                     QDir::cleanPath(inc_path_);
}

QString IncludeMarkers::resolve(const QString& written, const QString& includer_folder) const {
  if (QFileInfo(written).isAbsolute()) {
    const QString path = QDir::cleanPath(written);
    return includes_.originals.value(path, path);
  }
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

std::optional<std::pair<QString, int>> IncludeMarkers::enteringFrom() const {
  if (open_.size() < 2 || visits_[open_.back()].lines > 0) return std::nullopt;
  const Visit& includer = visits_[open_[open_.size() - 2]];
  if (includer.input) return sourceAt(includer.lines + 1);
  return std::pair{includer.path, includer.lines + 1};
}

QByteArray IncludeMarkers::returnMarker(const Visit& visit, int directive) const {
  if (!visit.input) return markerLine(directive - 1, visit.path);
  if (const std::optional<std::pair<QString, int>> source = sourceAt(directive))
    return markerLine(source->second - 1, source->first);
  return markerLine(directive - 1, inc_path_);
}

bool IncludeMarkers::names(const Visit& visit, const QString& name) const {
  return visit.input ? isInput(name) : visit.written == name;
}

QByteArray IncludeMarkers::marker(const QString& name, bool is_return) {
  if (is_return && open_.size() >= 2) {
    open_.pop_back();
    Visit& includer = visits_[open_.back()];
    const int directive = includer.lines + 1;
    includer.return_lines.append(directive);
    return returnMarker(includer, directive);
  }
  Visit visit;
  visit.written = name;
  if (open_.empty() && isInput(name)) {
    visit.input = true;
    visit.path = inc_path_;
  } else {
    // A name the preprocessor had to look for itself (an include that named no file here but
    // that it found) is taken from the folder of its includer's name as it wrote that name.
    const QString folder =
        open_.empty()
            ? inc_folder_
            : QDir(work_folder_).absoluteFilePath(QFileInfo(visits_[open_.back()].written).path());
    visit.path = resolve(name, folder);
  }
  visits_.push_back(visit);
  open_.push_back(int(visits_.size()) - 1);
  return markerLine(0, visit.path);
}

QByteArray IncludeMarkers::rewrite(const QByteArray& preprocessed, const LineVisitor& on_line) {
  visits_.clear();
  open_.clear();
  QByteArray out;
  out.reserve(preprocessed.size() + preprocessed.size() / 8);
  qsizetype start = 0;
  while (start < preprocessed.size()) {
    qsizetype end = preprocessed.indexOf('\n', start);
    const bool last = end < 0;
    if (last) end = preprocessed.size();
    QByteArrayView line = QByteArrayView(preprocessed).sliced(start, end - start);
    const bool cr = line.endsWith('\r');
    if (cr) line.chop(1);

    if (const std::optional<Marker> m = parseMarker(line)) {
      const QByteArrayView before = line.first(m->at);
      if (!isBlank(before)) {
        // The last line of a file without a line end, or a comment before an #include: the
        // text stays on its own line. Only the former is a line of the file being read.
        out.append(before);
        out += '\n';
        if (m->is_return && !open_.empty()) ++visits_[open_.back()].lines;
      }
      out += marker(m->name, m->is_return);
    } else {
      out.append(line);
      if (!open_.empty()) {
        Visit& visit = visits_[open_.back()];
        ++visit.lines;
        if (on_line) {
          if (!visit.input)
            on_line(visit.path, visit.lines, line);
          else if (const auto source = sourceAt(visit.lines))
            on_line(source->first, source->second, line);
        }
      }
    }
    if (cr) out += '\r';
    if (!last) out += '\n';
    start = end + 1;
  }
  return out;
}

const IncludeMarkers::Visit* IncludeMarkers::visitFor(const QString& name) const {
  // A fatal error ends the preprocessor's run in the file it was reading.
  if (!open_.empty() && names(visits_[open_.back()], name)) return &visits_[open_.back()];
  for (const Visit& v : visits_)
    if (names(v, name)) return &v;
  return nullptr;
}

QString IncludeMarkers::rewriteError(const QString& line) const {
  static const QRegularExpression kError(QStringLiteral("^(.+?):(\\d+): (.*)$"));
  const QRegularExpressionMatch m = kError.match(line);
  if (!m.hasMatch()) return line;
  const QString name = m.captured(1);
  bool ok = false;
  const int number = m.captured(2).toInt(&ok);
  if (!ok) return line;
  const Visit* visit = visitFor(name);
  const int at = directiveLine(number, visit ? visit->return_lines : QList<int>());
  QString path;
  int source_line = at;
  if (visit ? visit->input : isInput(name)) {
    const std::optional<std::pair<QString, int>> source = sourceAt(at);
    if (!source) return line;
    path = source->first;
    source_line = source->second;
  } else {
    path = visit ? visit->path : resolve(name, work_folder_);
  }
  if (const auto open_end = includes_.open_ends.constFind({path, source_line});
      open_end != includes_.open_ends.constEnd())
    return *open_end;
  QString text = m.captured(3);
  if (const auto missing = includes_.missing.constFind({path, source_line});
      missing != includes_.missing.constEnd() && text.contains(u"include file not found"))
    text += QStringLiteral(": ") + *missing;
  return path + u'(' + QString::number(source_line) + QStringLiteral(") : ") + text;
}

}  // namespace tarn::build
