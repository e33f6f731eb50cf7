#include "text_file.hpp"

#include "checked_file_writer.hpp"

#include <QFile>
#include <QFileInfo>

namespace tarn::editor {

ReadResult readTextFile(const QString& path) {
  ReadResult result;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    result.error = file.errorString();
    return result;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    result.error = file.errorString();
    return result;
  }
  result.content = decodeText(bytes);
  result.bytes = bytes;
  result.modified = QFileInfo(file).lastModified();
  result.ok = true;
  return result;
}

WriteResult writeTextFile(const QString& path, const QString& text, TextEncoding encoding) {
  WriteResult result;
  const std::optional<QByteArray> encoded = encodeText(text, encoding);
  if (!encoded) {
    result.unencodable = true;
    return result;
  }
  return writeFileBytes(path, *encoded);
}

WriteResult writeFileBytes(const QString& path, const QByteArray& bytes) {
  WriteResult result;
  const storage::FileWriteResult written = storage::writeFileWhole(path, bytes);
  if (!written.ok) {
    result.error = written.error;
    return result;
  }
  result.ok = true;
  result.stamp = {written.written.modified_ns, written.written.size, written.written.device,
                  written.written.inode};
  result.modified = QDateTime::fromMSecsSinceEpoch(written.written.modified_ns / 1'000'000);
  return result;
}

}  // namespace tarn::editor
