#pragma once
// Encodings of source files: a byte-order mark selects UTF-8 or UTF-16 (either byte order);
// a file without one is read in the 8-bit code page. The encoding found is written again on
// save, except that text the code page cannot hold is saved as UTF-8 with a mark.

#include <QByteArray>
#include <QString>

namespace tarn::editor {

enum class TextEncoding { CodePage, Utf8Bom, Utf16Le, Utf16Be };

struct DecodedText {
  QString text;
  TextEncoding encoding = TextEncoding::CodePage;
};

DecodedText decodeText(const QByteArray& bytes);

struct EncodedText {
  QByteArray bytes;
  TextEncoding encoding = TextEncoding::CodePage;  // the one actually written
};

// Encodes `text` in `wanted`; a code-page text with a character the code page lacks comes back
// as UTF-8 with a mark instead, so nothing typed is lost.
EncodedText encodeText(const QString& text, TextEncoding wanted);

}  // namespace tarn::editor
