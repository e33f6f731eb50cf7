/*
 * Reads source files into lines and encodes text back to bytes for the build's tools.
 * ReadSourceText decodes the file and records whether it was plain UTF-8; SourceText::encode later
 * uses that flag to choose between UTF-8 and the code page.
 */
#include "source_lines.hpp"

#include "regular_file_reader.hpp"
#include "text_encoding.hpp"
#include "trs_code_page.hpp"

#include <QFile>
#include <QFileInfo>

namespace tarn::build {

QByteArray ToCodePage(QStringView text) {
  QByteArray out;
  out.reserve(text.size());
  for (QChar ch : text) {
    const std::optional<unsigned char> byte = trs::EncodeCodePageChar(ch.unicode());
    out.append(byte ? char(*byte) : '?');
  }
  return out;
}

std::optional<QStringList> ReadSourceLines(const QString& path) {
  const std::optional<SourceText> source = ReadSourceText(path);
  if (!source) return std::nullopt;
  return source->lines;
}

QByteArray SourceText::encode(QStringView text) const {
  return keeps_utf8 ? text.toUtf8() : ToCodePage(text);
}

std::optional<SourceText> ReadSourceText(const QString& path) {
  // Only a regular file of bounded size: never a pipe that blocks or a device without end.
  const storage::RegularFileRead file = storage::readRegularFile(path);
  if (!file.ok) return std::nullopt;
  const tarn::editor::DecodedText read = tarn::editor::decodeText(file.bytes);
  SourceText source;
  source.keeps_utf8 = read.encoding == tarn::editor::TextEncoding::Utf8;
  const QString& decoded = read.text;
  // Splitting an empty string would give one empty line; an empty file has none.
  if (decoded.isEmpty()) return source;
  QString text = decoded;
  // CR LF must go first, or the lone CR step would turn each pair into two line ends.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  // Only one line end is dropped: "a\n\n" gives "a" and an empty line.
  if (text.endsWith(u'\n')) text.chop(1);
  source.lines = text.split(u'\n');
  return source;
}

QString LowerExtension(const QString& path) {
  const QString suffix = QFileInfo(path).suffix();
  return suffix.isEmpty() ? QString() : "." + suffix.toLower();
}

void AppendLine(QByteArray& out, QStringView line) {
  out += ToCodePage(line);
  out += "\r\n";
}

}  // namespace tarn::build
