#include "source_lines.hpp"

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
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  const QString decoded = tarn::editor::decodeText(bytes).text;
  if (decoded.isEmpty()) return QStringList();
  QString text = decoded;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  if (text.endsWith(u'\n')) text.chop(1);
  return text.split(u'\n');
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
