#pragma once
// Reading and writing a source file whole. A write goes to a temporary file in the same folder
// that replaces the file only once it is complete, so a failed save leaves the old file intact.

#include "file_stamp.hpp"
#include "text_encoding.hpp"

#include <QDateTime>
#include <QString>

namespace tarn::editor {

struct ReadResult {
  bool ok = false;
  QString error;  // the system's reason when not ok
  DecodedText content;
  QByteArray bytes;  // the file as it was read
  QDateTime modified;
};

ReadResult readTextFile(const QString& path);

struct WriteResult {
  bool ok = false;
  QString error;
  // Not written because the text has a character the encoding lacks (nothing was touched).
  bool unencodable = false;
  QDateTime modified;  // the new file's time
  FileStamp stamp;     // the file written, taken from the file itself
};

// Writes `text` in `encoding`, which the caller chose: a text the encoding cannot hold is not
// written (see encodeText).
WriteResult writeTextFile(const QString& path, const QString& text, TextEncoding encoding);
// Writes `bytes` as they are (a text saved unchanged keeps the very bytes it was read from).
WriteResult writeFileBytes(const QString& path, const QByteArray& bytes);

}  // namespace tarn::editor
