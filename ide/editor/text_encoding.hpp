#pragma once
// Encodings of source files. A byte-order mark selects UTF-8 or UTF-16 (either byte order); a
// file without one is UTF-8 when its bytes are valid UTF-8 (the system's own encoding, and every
// ASCII file), else Windows-1252. A UTF-16 mark counts only when some character of the text lies
// below U+0100 (a line break, a blank, any ASCII letter): a Windows-1252 text that starts with
// "ÿþ" is no UTF-16 text. A text is written back in the encoding it was read in, the mark kept
// exactly when it had one; a text that encoding cannot hold is not written silently in another
// one: the caller decides (see encodeText).
//
// Windows-1252 holds every byte, so does valid UTF-8 and UTF-16; bytes that are not valid in the
// encoding a mark names (a cut or stray UTF-8 sequence, half a UTF-16 unit, a lone surrogate)
// read as U+FFFD, and the text then no longer gives back the bytes: the decoding says so.

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarn::editor {

enum class TextEncoding { CodePage, Utf8, Utf8Bom, Utf16Le, Utf16Be };

// What a reader of the file should be told about how its bytes were read.
enum class DecodingNote {
  None,
  // Read as Windows-1252 although a part of it reads as UTF-8, or it starts with a UTF-16 mark.
  CodePageChosen,
  // Some bytes are no character of the encoding: the text shows U+FFFD for them, and the text
  // written back gives other bytes.
  Lossy,
};

struct DecodedText {
  QString text;
  TextEncoding encoding = TextEncoding::Utf8;
  DecodingNote note = DecodingNote::None;
  // With a note: the line (from 1) of the first byte that is not valid UTF-8 (CodePageChosen),
  // or not valid in `encoding` (Lossy); 0 without one.
  int note_line = 0;
};

DecodedText decodeText(const QByteArray& bytes);

// The bytes of `text` in `encoding`; nothing when a character of the text has no byte in it
// (only Windows-1252 lacks characters).
std::optional<QByteArray> encodeText(const QString& text, TextEncoding encoding);

// The encoding's name as the user knows it: "UTF-8", "UTF-16", "Windows-1252".
QString encodingName(TextEncoding encoding);

}  // namespace tarn::editor
