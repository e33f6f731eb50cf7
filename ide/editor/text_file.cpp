#include "text_file.hpp"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    result.error = file.errorString();
    return result;
  }
  if (file.write(*encoded) != encoded->size() || !file.commit()) {
    result.error = file.errorString();
    file.cancelWriting();
    return result;
  }
  result.ok = true;
  result.modified = QFileInfo(path).lastModified();
  return result;
}

}  // namespace tarn::editor
