#pragma once
// Encodings of source files. A byte-order mark selects UTF-8 or UTF-16 (either byte order); a
// file without one is UTF-8 when its bytes are valid UTF-8 (the system's own encoding, and every
// ASCII file), else Windows-1252. A text is written back in the encoding it was read in, the
// mark kept exactly when it had one; a text that encoding cannot hold is not written silently in
// another one: the caller decides (see encodeText).

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarn::editor {

enum class TextEncoding { CodePage, Utf8, Utf8Bom, Utf16Le, Utf16Be };

struct DecodedText {
  QString text;
  TextEncoding encoding = TextEncoding::Utf8;
};

DecodedText decodeText(const QByteArray& bytes);

// The bytes of `text` in `encoding`; nothing when a character of the text has no byte in it
// (only Windows-1252 lacks characters).
std::optional<QByteArray> encodeText(const QString& text, TextEncoding encoding);

}  // namespace tarn::editor
