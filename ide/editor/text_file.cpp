/*
 * Loads a source file into decoded text plus its raw bytes, and saves either text, encoded first,
 * or raw bytes; both saves end in the same whole-file write, and failures come back in the result.
 */
#include "text_file.hpp"

#include "checked_file_writer.hpp"
#include "regular_file_reader.hpp"

#include <QFile>
#include <QFileInfo>

namespace tarn::editor {

ReadResult readTextFile(const QString& path) {
  ReadResult result;
  // Only a regular file of bounded size: a named pipe or a device is refused at once, naming it.
  storage::RegularFileRead read = storage::readRegularFile(path);
  if (!read.ok) {
    result.error = read.reason;
    return result;
  }
  // Decoding comes before the move below, which gives the bytes away.
  result.content = decodeText(read.bytes);
  result.bytes = std::move(read.bytes);
  result.modified = QFileInfo(path).lastModified();
  result.ok = true;
  return result;
}

WriteResult writeTextFile(const QString& path, const QString& text, TextEncoding encoding) {
  WriteResult result;
  const std::optional<QByteArray> encoded = encodeText(text, encoding);
  if (!encoded) {
    // `error` stays empty here, so only this flag tells the case from a failed write.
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
  // Whole milliseconds only: 1'234'567'890 ns gives 1234 ms, while the stamp keeps the
  // nanoseconds.
  result.modified = QDateTime::fromMSecsSinceEpoch(written.written.modified_ns / 1'000'000);
  return result;
}

}  // namespace tarn::editor
