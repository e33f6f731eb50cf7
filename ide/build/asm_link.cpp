#include "asm_link.hpp"

#include "chips.hpp"
#include "source_lines.hpp"

#include <QFile>
#include <QRegularExpression>

namespace tarn::build {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Up to `digits` hex digits at pos as "%Nx" reads them: leading blanks skipped, at least one
// digit. Moves pos past them.
std::optional<quint32> readHex(QByteArrayView s, qsizetype& pos, int digits) {
  qsizetype p = pos;
  while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
  quint32 value = 0;
  int n = 0;
  while (n < digits && p < s.size() && hexDigit(s[p]) >= 0) {
    value = value << 4 | quint32(hexDigit(s[p]));
    ++p;
    ++n;
  }
  if (n == 0) return std::nullopt;
  pos = p;
  return value;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Reads the file line by line; each line without its line end goes to take.
template <typename Take>
void forEachLine(QIODevice& file, Take take) {
  while (!file.atEnd()) {
    const QByteArray raw = file.readLine();
    QByteArrayView line(raw);
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r')) line.chop(1);
    take(line);
  }
}

// The name at the start of a line, up to the first blank or tab; none when the line has no
// blank or tab after a name. pos is left on that blank.
std::optional<QString> leadingName(QByteArrayView line, qsizetype& pos) {
  qsizetype p = 0;
  while (p < line.size() && !isBlank(line[p])) ++p;
  if (p == 0 || p == line.size()) return std::nullopt;
  pos = p;
  return QString::fromLatin1(line.first(p));
}

// A line of an assembler file in the joined source: text in the 8-bit code page, but the name
// of an included file in the file system's encoding, as the assembler opens it.
void appendAsmLine(QByteArray& out, const QString& line) {
  static const QRegularExpression kInclude(QStringLiteral(R"re(^\s*\.include\s*"([^"]+)")re"),
                                           QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = kInclude.match(line);
  if (!m.hasMatch()) {
    AppendLine(out, line);
    return;
  }
  out += ToCodePage(QStringView(line).first(m.capturedStart(1))) + m.captured(1).toUtf8() +
         ToCodePage(QStringView(line).sliced(m.capturedEnd(1))) + "\r\n";
}

}  // namespace

QString AsmDevice(int chip) {
  return QString::fromLatin1(chip_info_of(chip).asm_device);
}

QByteArray JoinAsmSources(int chip, qint64 code_start, const QString& def_name,
                          const QStringList& sources, QList<AsmFile>& files) {
  files.clear();
  QByteArray out;
  AppendLine(out, QString(".device %1").arg(AsmDevice(chip)));
  AppendLine(out, QString(".org %1").arg((code_start + 1) / 2));
  // The definitions file is named in the file system's encoding, as the assembler opens it.
  out += ".include \"" + def_name.toUtf8() + ".def\"\r\n";
  for (const QString& path : sources) {
    if (LowerExtension(path) != u".asm") continue;
    const std::optional<QStringList> lines = ReadSourceLines(path);
    if (!lines) continue;
    for (const QString& line : *lines) appendAsmLine(out, line);
    files.append({path, int(lines->size())});
  }
  return out;
}

HexImage ReadIntelHex(QIODevice& file, QByteArray& image) {
  image.fill('\0');
  const qint64 size = image.size();
  HexImage result;
  qint64 base = 0;
  forEachLine(file, [&](QByteArrayView line) {
    if (line.isEmpty() || line[0] != ':') return;
    qsizetype pos = 1;
    const quint32 count = readHex(line, pos, 2).value_or(0);
    const quint32 offset = readHex(line, pos, 4).value_or(0);
    const quint32 type = readHex(line, pos, 2).value_or(0);
    const qint64 address = base + offset;
    if (type == 2) {
      base = qint64(readHex(line, pos, 4).value_or(0)) * 16;
      return;
    }
    if (type != 0) return;
    if (address + count > size || pos + 2 * qsizetype(count) > line.size()) {
      result.overflow = true;
      return;
    }
    for (quint32 i = 0; i < count; ++i) {
      const int hi = hexDigit(line[pos + 2 * i]);
      const int lo = hexDigit(line[pos + 2 * i + 1]);
      if (hi < 0 || lo < 0) {
        result.overflow = true;
        return;
      }
      image[address + i] = char(hi << 4 | lo);
    }
    result.end = std::max(result.end, address + qint64(count));
  });
  return result;
}

std::optional<QList<AsmSymbol>> ReadAsmMap(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QList<AsmSymbol> symbols;
  forEachLine(file, [&](QByteArrayView line) {
    qsizetype p = 0;
    const std::optional<QString> name = leadingName(line, p);
    if (!name) return;
    while (p < line.size() && isBlank(line[p])) ++p;
    if (p == line.size() || line[p] != 'L') return;
    ++p;
    if (const std::optional<quint32> value = readHex(line, p, 8)) symbols.append({*name, *value});
  });
  return symbols;
}

CallListResult ApplyAsmCallList(const QString& path, QByteArray& image,
                                const QList<AsmSymbol>& map) {
  CallListResult result;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    result.readable = false;
    return result;
  }
  forEachLine(file, [&](QByteArrayView line) {
    qsizetype p = 0;
    const std::optional<QString> name = leadingName(line, p);
    if (!name) return;
    const AsmSymbol* symbol = nullptr;
    for (const AsmSymbol& s : map) {
      if (s.name.compare(*name, Qt::CaseInsensitive) == 0) {
        symbol = &s;
        break;
      }
    }
    if (!symbol) {
      result.missing.append(*name);
      return;
    }
    const quint16 value = quint16(symbol->value & 0xffff);
    for (bool first = true;; first = false) {
      if (!first) {
        while (p < line.size() && isBlank(line[p])) ++p;
        if (p == line.size() || line[p] != ',') break;
        ++p;
      }
      const std::optional<quint32> offset = readHex(line, p, 8);
      if (!offset) break;
      if (qint64(*offset) + 2 > image.size()) {
        result.outside.append(QStringLiteral("%1 %2").arg(*name, QString::number(*offset, 16)));
        continue;
      }
      image[*offset] = char(value & 0xff);
      image[*offset + 1] = char(value >> 8);
    }
  });
  return result;
}

std::optional<std::pair<QString, int>> MapAsmLine(const QList<AsmFile>& files, int line) {
  int n = line - 3;
  if (n < 1) return std::nullopt;
  for (const AsmFile& f : files) {
    if (n <= f.lines) return std::pair{f.path, n};
    n -= f.lines;
  }
  return std::nullopt;
}

}  // namespace tarn::build
