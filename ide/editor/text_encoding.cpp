#include "text_encoding.hpp"

#include "trs_code_page.hpp"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tarn::editor {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LeBom("\xFF\xFE", 2);
const QByteArray kUtf16BeBom("\xFE\xFF", 2);

// A U+FEFF right behind the mark is a character of the text, not a second mark to drop.
constexpr auto kDecoderFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

QByteArray encodeWith(QStringConverter::Encoding encoding, const QString& text) {
  QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
  return encoder.encode(text);
}

// The line (from 1) that holds the character at `offset`; CR LF, CR and LF each end a line.
template <typename View>
int lineOf(View text, qsizetype offset) {
  int line = 1;
  for (qsizetype i = 0; i < offset && i < text.size(); ++i) {
    const bool crlf = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
    if (text[i] == u'\n' || (text[i] == u'\r' && !crlf)) ++line;
  }
  return line;
}

// The length of the valid UTF-8 sequence that starts at `at` (no overlong form, no surrogate,
// nothing beyond U+10FFFF); 0 when none starts there.
int utf8SequenceAt(QByteArrayView bytes, qsizetype at) {
  const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  int length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > bytes.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (int i = 2; i < length; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  return length;
}

struct Utf8Scan {
  qsizetype first_invalid = -1;  // the first byte of no valid sequence; -1 when all are valid
  bool has_multibyte = false;    // some valid sequence is longer than one byte
};

Utf8Scan scanUtf8(QByteArrayView bytes) {
  Utf8Scan scan;
  for (qsizetype at = 0; at < bytes.size();) {
    const int length = utf8SequenceAt(bytes, at);
    if (length == 0) {
      if (scan.first_invalid < 0) scan.first_invalid = at;
      ++at;
      continue;
    }
    if (length > 1) scan.has_multibyte = true;
    at += length;
  }
  return scan;
}

// UTF-16 read unit by unit: each unit gives one character of `text`, a lone surrogate and a
// half unit at the end give U+FFFD.
struct Utf16Read {
  QString text;
  qsizetype first_invalid = -1;  // in units (and characters of `text`); -1 when all are valid
  bool has_low_unit = false;     // some unit is below U+0100
};

Utf16Read readUtf16(QByteArrayView bytes, bool little_endian) {
  const qsizetype units = bytes.size() / 2;
  const auto unit = [&](qsizetype i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    return char16_t(little_endian ? first | second << 8 : first << 8 | second);
  };
  Utf16Read read;
  read.text.reserve(units + 1);
  const auto invalid = [&read] {
    if (read.first_invalid < 0) read.first_invalid = read.text.size();
    read.text += QChar(QChar::ReplacementCharacter);
  };
  for (qsizetype i = 0; i < units; ++i) {
    const char16_t u = unit(i);
    if (u < 0x100) read.has_low_unit = true;
    if (QChar::isHighSurrogate(u) && i + 1 < units && QChar::isLowSurrogate(unit(i + 1))) {
      read.text += QChar(u);
      read.text += QChar(unit(++i));
    } else if (QChar::isSurrogate(u)) {
      invalid();
    } else {
      read.text += QChar(u);
    }
  }
  if (bytes.size() % 2 != 0) invalid();
  return read;
}

DecodedText decodeMarkedUtf8(QByteArrayView bytes) {
  QStringDecoder decoder(QStringConverter::Utf8, kDecoderFlags);
  DecodedText decoded{decoder.decode(bytes), TextEncoding::Utf8Bom};
  const Utf8Scan scan = scanUtf8(bytes);
  if (scan.first_invalid >= 0) {
    decoded.note = DecodingNote::Lossy;
    decoded.note_line = lineOf(bytes, scan.first_invalid);
  }
  return decoded;
}

// The text of a file with a UTF-16 mark, when it reads as UTF-16 text.
std::optional<DecodedText> decodeMarkedUtf16(QByteArrayView bytes, TextEncoding encoding) {
  Utf16Read read = readUtf16(bytes, encoding == TextEncoding::Utf16Le);
  if (!bytes.isEmpty() && !read.has_low_unit) return std::nullopt;
  DecodedText decoded{std::move(read.text), encoding};
  if (read.first_invalid >= 0) {
    decoded.note = DecodingNote::Lossy;
    decoded.note_line = lineOf(QStringView(decoded.text), read.first_invalid);
  }
  return decoded;
}

std::optional<QByteArray> encodeCodePage(const QString& text) {
  QByteArray bytes(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const auto byte = trs::EncodeCodePageChar(text.at(i).unicode());
    if (!byte) return std::nullopt;
    bytes[i] = char(*byte);
  }
  return bytes;
}

}  // namespace

DecodedText decodeText(const QByteArray& bytes) {
  const QByteArrayView view(bytes);
  if (bytes.startsWith(kUtf8Bom)) return decodeMarkedUtf8(view.sliced(kUtf8Bom.size()));
  const bool utf16_mark = bytes.startsWith(kUtf16LeBom) || bytes.startsWith(kUtf16BeBom);
  if (utf16_mark) {
    const TextEncoding encoding =
        bytes.startsWith(kUtf16LeBom) ? TextEncoding::Utf16Le : TextEncoding::Utf16Be;
    if (auto decoded = decodeMarkedUtf16(view.sliced(2), encoding)) return *decoded;
  }
  const Utf8Scan scan = scanUtf8(view);
  if (scan.first_invalid < 0) {
    QStringDecoder decoder(QStringConverter::Utf8, kDecoderFlags);
    return {decoder.decode(view), TextEncoding::Utf8};
  }
  DecodedText decoded{trs::DecodeCodePage(bytes), TextEncoding::CodePage};
  // A file mostly in UTF-8 (or one with a UTF-16 mark) shown in Windows-1252 looks garbled: the
  // reader is told why, with the line to look at.
  if (scan.has_multibyte || utf16_mark) {
    decoded.note = DecodingNote::CodePageChosen;
    decoded.note_line = lineOf(view, scan.first_invalid);
  }
  return decoded;
}

std::optional<QByteArray> encodeText(const QString& text, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::CodePage: return encodeCodePage(text);
    case TextEncoding::Utf8: return encodeWith(QStringConverter::Utf8, text);
    case TextEncoding::Utf8Bom: return kUtf8Bom + encodeWith(QStringConverter::Utf8, text);
    case TextEncoding::Utf16Le: return kUtf16LeBom + encodeWith(QStringConverter::Utf16LE, text);
    case TextEncoding::Utf16Be: return kUtf16BeBom + encodeWith(QStringConverter::Utf16BE, text);
  }
  return std::nullopt;
}

QString encodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::CodePage: return QStringLiteral("Windows-1252");
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom: return QStringLiteral("UTF-8");
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: return QStringLiteral("UTF-16");
  }
  return {};
}

}  // namespace tarn::editor
