#include "text_encoding.hpp"

#include <gtest/gtest.h>

namespace tarn::editor {
namespace {

struct RoundTrip {
  const char* name;
  QByteArray bytes;
  QString text;
  TextEncoding encoding;
};

class EncodingRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(EncodingRoundTrip, DecodesAndWritesTheSameBytesBack) {
  const RoundTrip& c = GetParam();
  const DecodedText decoded = decodeText(c.bytes);
  EXPECT_EQ(decoded.text, c.text);
  EXPECT_EQ(decoded.encoding, c.encoding);
  const EncodedText encoded = encodeText(decoded.text, decoded.encoding);
  EXPECT_EQ(encoded.bytes, c.bytes);
  EXPECT_EQ(encoded.encoding, c.encoding);
}

const QString kGreeting = QString::fromUtf8("Grüße € ok\r\n");

INSTANTIATE_TEST_SUITE_P(
    Files, EncodingRoundTrip,
    testing::Values(
        RoundTrip{"utf8_bom", QByteArray("\xEF\xBB\xBF") + kGreeting.toUtf8(), kGreeting,
                  TextEncoding::Utf8Bom},
        RoundTrip{
            "utf16_le",
            QByteArray("\xFF\xFE", 2) +
                QByteArray(reinterpret_cast<const char*>(kGreeting.utf16()), kGreeting.size() * 2),
            kGreeting, TextEncoding::Utf16Le},
        RoundTrip{"utf16_be", QByteArray("\xFE\xFF\x00G\x00\xFC\x20\xAC", 8),
                  QString::fromUtf8("Gü€"), TextEncoding::Utf16Be},
        RoundTrip{"code_page",
                  QByteArray("Gr\xFC\xDF"
                             "e \x80 ok\r\n"),
                  kGreeting, TextEncoding::CodePage},
        // Bytes the code page leaves undefined still come back as they were.
        RoundTrip{"code_page_undefined_bytes", QByteArray("\x81\x8D\x8F\x90\x9D"),
                  QString(QChar(0x81)) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D),
                  TextEncoding::CodePage},
        RoundTrip{"empty", QByteArray(), QString(), TextEncoding::CodePage},
        RoundTrip{"only_a_mark", QByteArray("\xEF\xBB\xBF"), QString(), TextEncoding::Utf8Bom}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

TEST(EncodeText, TextTheCodePageCannotHoldIsWrittenAsUtf8WithAMark) {
  for (const QString& text : {QString::fromUtf8("Ω = 1"), QString::fromUtf8("a 😀 b")}) {
    const EncodedText encoded = encodeText(text, TextEncoding::CodePage);
    EXPECT_EQ(encoded.encoding, TextEncoding::Utf8Bom);
    EXPECT_EQ(encoded.bytes, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    EXPECT_EQ(decodeText(encoded.bytes).text, text);
  }
}

}  // namespace
}  // namespace tarn::editor
