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
  return {trs::DecodeCodePage(bytes), TextEncoding::CodePage};
}

EncodedText encodeText(const QString& text, TextEncoding wanted) {
  switch (wanted) {
    case TextEncoding::Utf16Le:
      return {kUtf16LeBom + encodeWith(QStringConverter::Utf16LE, text), wanted};
    case TextEncoding::Utf16Be:
      return {kUtf16BeBom + encodeWith(QStringConverter::Utf16BE, text), wanted};
    case TextEncoding::Utf8Bom: break;
    case TextEncoding::CodePage: {
      QByteArray bytes(text.size(), Qt::Uninitialized);
      bool complete = true;
      for (qsizetype i = 0; i < text.size() && complete; ++i) {
        const auto byte = trs::EncodeCodePageChar(text.at(i).unicode());
        if (byte)
          bytes[i] = char(*byte);
        else
          complete = false;
      }
      if (complete) return {bytes, wanted};
      break;
    }
  }
  return {kUtf8Bom + encodeWith(QStringConverter::Utf8, text), TextEncoding::Utf8Bom};
}

}  // namespace tarn::editor
