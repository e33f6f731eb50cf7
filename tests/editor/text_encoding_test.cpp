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
  EXPECT_EQ(encodeText(decoded.text, decoded.encoding), c.bytes);
}

const QString kGreeting = QString::fromUtf8("Grüße € ok\r\n");

INSTANTIATE_TEST_SUITE_P(
    Files, EncodingRoundTrip,
    testing::Values(
        RoundTrip{"utf8_bom", QByteArray("\xEF\xBB\xBF") + kGreeting.toUtf8(), kGreeting,
                  TextEncoding::Utf8Bom},
        // Valid UTF-8 without a mark is this system's own encoding, and stays without one.
        RoundTrip{"utf8", kGreeting.toUtf8(), kGreeting, TextEncoding::Utf8},
        RoundTrip{"utf8_beyond_utf16", QString::fromUtf8("a 😀 → b").toUtf8(),
                  QString::fromUtf8("a 😀 → b"), TextEncoding::Utf8},
        RoundTrip{"ascii", QByteArray("int a;\n"), QStringLiteral("int a;\n"), TextEncoding::Utf8},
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
        RoundTrip{"empty", QByteArray(), QString(), TextEncoding::Utf8},
        RoundTrip{"only_a_mark", QByteArray("\xEF\xBB\xBF"), QString(), TextEncoding::Utf8Bom}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// Bytes that are not UTF-8 throughout make the whole file Windows-1252, also where most of it
// would read as UTF-8.
TEST(DecodeText, AnythingButValidUtf8WithoutAMarkIsTheCodePage) {
  const QByteArray cases[] = {
      QByteArray("Gr\xC3\xB6\xC3\x9F"
                 "e \xE4"),                        // UTF-8, then one code-page byte
      QByteArray("ends in half a sign \xE2\x86"),  // a sequence cut short
      QByteArray("overlong \xC0\xAF"),
      QByteArray("surrogate \xED\xA0\x80"),
      QByteArray("\xEF\xBB"),  // two bytes of a mark
  };
  for (const QByteArray& bytes : cases) {
    const DecodedText decoded = decodeText(bytes);
    EXPECT_EQ(decoded.encoding, TextEncoding::CodePage) << bytes.toHex().toStdString();
    EXPECT_EQ(decoded.text.size(), bytes.size()) << "one character a byte";
    EXPECT_EQ(encodeText(decoded.text, decoded.encoding), bytes);
  }
}

TEST(EncodeText, OnlyTheCodePageLacksCharacters) {
  for (const QString& text :
       {QString::fromUtf8("Ω = 1"), QString::fromUtf8("a → b"), QString::fromUtf8("a 😀 b")}) {
    EXPECT_FALSE(encodeText(text, TextEncoding::CodePage)) << text.toStdString();
    for (const TextEncoding wide : {TextEncoding::Utf8, TextEncoding::Utf8Bom,
                                    TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
      const std::optional<QByteArray> bytes = encodeText(text, wide);
      ASSERT_TRUE(bytes);
      EXPECT_EQ(decodeText(*bytes).text, text);
      EXPECT_EQ(decodeText(*bytes).encoding, wide);
    }
  }
}

}  // namespace
}  // namespace tarn::editor
