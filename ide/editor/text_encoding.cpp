#include "text_encoding.hpp"

#include "trs_code_page.hpp"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tarn::editor {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LeBom("\xFF\xFE", 2);
const QByteArray kUtf16BeBom("\xFE\xFF", 2);

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes) {
  QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
  return decoder.decode(bytes);
}

QByteArray encodeWith(QStringConverter::Encoding encoding, const QString& text) {
  QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
  return encoder.encode(text);
}

// The text of `bytes` when they are valid UTF-8 throughout.
std::optional<QString> decodeValidUtf8(QByteArrayView bytes) {
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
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
  if (bytes.startsWith(kUtf8Bom))
    return {decodeWith(QStringConverter::Utf8, view.sliced(kUtf8Bom.size())),
            TextEncoding::Utf8Bom};
  if (bytes.startsWith(kUtf16LeBom))
    return {decodeWith(QStringConverter::Utf16LE, view.sliced(kUtf16LeBom.size())),
            TextEncoding::Utf16Le};
  if (bytes.startsWith(kUtf16BeBom))
    return {decodeWith(QStringConverter::Utf16BE, view.sliced(kUtf16BeBom.size())),
            TextEncoding::Utf16Be};
  if (auto text = decodeValidUtf8(view)) return {*text, TextEncoding::Utf8};
  return {trs::DecodeCodePage(bytes), TextEncoding::CodePage};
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

}  // namespace tarn::editor
