/*
 * Reads the text of an update control file into a version and a list of files, and holds the rules
 * for file names and version numbers. ParseUpdateControl takes the text line by line and gives up
 * at the first bad one, so the result is a complete control or nothing. Keys may come in any
 * order, which is why the required ones are checked only after the last line.
 */
#include "update_control.hpp"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace tarn::update {

namespace {

void setError(QString* error, const QString& text) {
  if (error != nullptr) *error = text;
}

// Expects text that passed IsVersionText: its parts have at most nine digits, so toLongLong cannot
// overflow.
QList<qint64> versionParts(const QString& text) {
  QList<qint64> parts;
  for (const QString& p : text.split(QLatin1Char('.'))) parts << p.toLongLong();
  return parts;
}

std::optional<UpdateFile> parseFileLine(const QString& value) {
  const QStringList fields = value.split(QLatin1Char(';'));
  if (fields.size() != 3) return std::nullopt;
  UpdateFile file;
  file.name = fields[0].trimmed();
  if (!IsPlainFileName(file.name)) return std::nullopt;
  // Fifteen digits at most always fit a qint64, so the conversion below cannot fail; a sign or an
  // empty field is refused.
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
  const QString size = fields[1].trimmed();
  if (!digits.match(size).hasMatch()) return std::nullopt;
  file.size = size.toLongLong();
  static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
  const QString digest = fields[2].trimmed();
  // Tested before decoding because fromHex skips characters that are not hex digits; 64 digits
  // give exactly 32 bytes.
  if (!hex.match(digest).hasMatch()) return std::nullopt;
  file.sha256 = QByteArray::fromHex(digest.toLatin1());
  return file;
}

}  // namespace

bool IsPlainFileName(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]{1,128}$"));
  // "." and ".." match the first pattern but name directories, so names of dots alone are refused
  // separately.
  static const QRegularExpression dots(QStringLiteral("^\\.+$"));
  return plain.match(name).hasMatch() && !dots.match(name).hasMatch();
}

bool IsVersionText(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,5}$"));
  return re.match(text).hasMatch();
}

int CompareVersions(const QString& a, const QString& b) {
  const bool va = IsVersionText(a), vb = IsVersionText(b);
  // Two texts that are no versions count as equal, which keeps the order consistent.
  if (!va || !vb) return va == vb ? 0 : (va ? 1 : -1);
  const QList<qint64> pa = versionParts(a), pb = versionParts(b);
  // "2.31" against "2.31.1" ties on 2 and 31, then compares the filled-in 0 with 1 and gives -1;
  // "2.31" and "2.31.0" are equal.
  for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
    const qint64 x = i < pa.size() ? pa[i] : 0;
    const qint64 y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::optional<UpdateControl> ParseUpdateControl(const QByteArray& text, QString* error) {
  // Refused before the split, so an oversized text costs no further work.
  if (text.size() > kMaxControlSize) {
    setError(error, QStringLiteral("control file too large"));
    return std::nullopt;
  }
  UpdateControl control;
  bool format_seen = false;
  QSet<QString> names;
  int line_number = 0;
  for (QByteArray line : text.split('\n')) {
    ++line_number;
    if (line.endsWith('\r')) line.chop(1);
    const QString s = QString::fromUtf8(line).trimmed();
    if (s.isEmpty() || s.startsWith(QLatin1Char('#'))) continue;
    const qsizetype eq = s.indexOf(QLatin1Char('='));
    // Covers both a line without "=" (-1) and one that starts with it (0).
    if (eq <= 0) {
      setError(error, QStringLiteral("line %1: no key").arg(line_number));
      return std::nullopt;
    }
    const QString key = s.left(eq).trimmed().toLower();
    const QString value = s.mid(eq + 1).trimmed();
    if (key == QLatin1String("format")) {
      if (value != QLatin1String("1")) {
        setError(error, QStringLiteral("unknown format %1").arg(value));
        return std::nullopt;
      }
      format_seen = true;
    } else if (key == QLatin1String("version")) {
      // A filled control.version means an earlier version line, so a second one is an error even
      // when it repeats the same number.
      if (!IsVersionText(value) || !control.version.isEmpty()) {
        setError(error, QStringLiteral("line %1: bad version").arg(line_number));
        return std::nullopt;
      }
      control.version = value;
    } else if (key == QLatin1String("file")) {
      const auto file = parseFileLine(value);
      // Names are compared in lower case, since "A.exe" and "a.exe" would be the same file on a
      // file system that ignores case.
      if (!file || names.contains(file->name.toLower())) {
        setError(error, QStringLiteral("line %1: bad file entry").arg(line_number));
        return std::nullopt;
      }
      names.insert(file->name.toLower());
      control.files << *file;
    }
    // Other keys are left for later versions of the format.
  }
  if (!format_seen || control.version.isEmpty() || control.files.isEmpty()) {
    setError(error, QStringLiteral("format, version or file missing"));
    return std::nullopt;
  }
  return control;
}

}  // namespace tarn::update
