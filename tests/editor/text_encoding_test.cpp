/*
 * Sends bytes through decodeText and back through encodeText, checking the text, the encoding
 * chosen and the note that explains a doubtful choice. Valid UTF-8 without a mark stays UTF-8, and
 * other bytes without a mark fall to Windows-1252, which makes one character of each byte and so
 * can give the same bytes back. One table of cases covers exact round trips and a second the notes
 * with their line numbers. The last test starts from text instead and shows which encodings can
 * hold it.
 */
#include "text_encoding.hpp"

#include <gtest/gtest.h>

#include <cstddef>

namespace tarn::editor {
namespace {

// The name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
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
  // encodeText gives an optional, and an empty one equals no byte array, so a failed encoding
  // fails this check too.
  EXPECT_EQ(encodeText(decoded.text, decoded.encoding), c.bytes);
}

// The euro sign separates the encodings well: it is the single byte 80 in Windows-1252, three
// bytes in UTF-8 and one unit in UTF-16. The CR LF pair must come through unchanged.
const QString kGreeting = QString::fromUtf8("Grüße € ok\r\n");

// Byte strings that contain zeros are given with their length, as they would otherwise end at the
// first zero. The literal "Gr\xFC\xDF" is split before the "e" because a hex escape takes in every
// hex digit that follows. utf16() returns units in the machine's own byte order, so the utf16_le
// case presumes a little-endian machine.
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
    // The first case has 9 bytes and must give 9 characters; reading its two valid pairs as UTF-8
    // would give fewer.
    EXPECT_EQ(decoded.text.size(), bytes.size()) << "one character a byte";
    EXPECT_EQ(encodeText(decoded.text, decoded.encoding), bytes);
  }
}

template <std::size_t N>
QByteArray raw(const char (&bytes)[N]) {
  // N counts the zero that ends the literal, so one is taken off, while zeros inside are kept:
  // "a\0b\0" gives 4 bytes.
  return QByteArray(bytes, qsizetype(N - 1));
}

// size() counts UTF-16 units and not characters, so an emoji adds 4 bytes. The bytes are copied,
// and the result does not depend on the text afterwards.
QByteArray utf16Le(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

struct Noted {
  const char* name;
  QByteArray bytes;
  TextEncoding encoding;
  DecodingNote note;
  // Counted from 1; it is 0 where there is no note.
  int line;  // of the note
};

class EncodingNotes : public testing::TestWithParam<Noted> {};

// A lossy decoding is told with the line of its first bad byte, and only a lossy one gives other
// bytes back; Windows-1252 is told where a part of the file reads as UTF-8 or a UTF-16 mark
// stands in front.
TEST_P(EncodingNotes, TellWhatTheTextCannotHoldAndWhy) {
  const Noted& c = GetParam();
  const DecodedText decoded = decodeText(c.bytes);
  EXPECT_EQ(decoded.encoding, c.encoding);
  EXPECT_EQ(decoded.note, c.note);
  EXPECT_EQ(decoded.note_line, c.line);
  // Three signs must agree: the note says lossy, the bytes written back differ, and the text
  // contains the replacement character. A case that shows only one or two of them fails.
  const bool lossy = c.note == DecodingNote::Lossy;
  EXPECT_EQ(encodeText(decoded.text, decoded.encoding) != c.bytes, lossy);
  EXPECT_EQ(decoded.text.contains(QChar(QChar::ReplacementCharacter)), lossy);
}

INSTANTIATE_TEST_SUITE_P(
    Files, EncodingNotes,
    testing::Values(Noted{"nul_bytes", raw("a\0b\0"), TextEncoding::Utf8, DecodingNote::None, 0},
                    Noted{"plain_code_page", raw("Gr\xFC\xDF\x65\n"), TextEncoding::CodePage,
                          DecodingNote::None, 0},
                    Noted{"mostly_utf8", raw("\xC3\xA4\r\nb\rc\n\xE4"), TextEncoding::CodePage,
                          DecodingNote::CodePageChosen, 4},
                    Noted{"code_page_behind_a_utf16_mark",
                          raw("\xFF\xFE"
                              "ab\xE4\n"),
                          TextEncoding::CodePage, DecodingNote::CodePageChosen, 1},
                    Noted{"code_page_behind_a_utf16_be_mark",
                          raw("\xFE\xFF"
                              "ab"),
                          TextEncoding::CodePage, DecodingNote::CodePageChosen, 1},
                    Noted{"utf8_mark_then_invalid",
                          raw("\xEF\xBB\xBF"
                              "a\r\nb\xC3("),
                          TextEncoding::Utf8Bom, DecodingNote::Lossy, 2},
                    Noted{"utf8_mark_twice",
                          raw("\xEF\xBB\xBF\xEF\xBB\xBF"
                              "a"),
                          TextEncoding::Utf8Bom, DecodingNote::None, 0},
                    Noted{"utf16_mark_twice",
                          raw("\xFF\xFE\xFF\xFE"
                              "a\0"),
                          TextEncoding::Utf16Le, DecodingNote::None, 0},
                    Noted{"utf16_odd_length",
                          raw("\xFF\xFE"
                              "a\0\n\0b"),
                          TextEncoding::Utf16Le, DecodingNote::Lossy, 2},
                    Noted{"utf16_lone_high_surrogate",
                          raw("\xFF\xFE"
                              "a\0\x00\xD8"
                              "b\0"),
                          TextEncoding::Utf16Le, DecodingNote::Lossy, 1},
                    Noted{"utf16_be_lone_low_surrogate", raw("\xFE\xFF\0\n\0\n\xDC\x00"),
                          TextEncoding::Utf16Be, DecodingNote::Lossy, 3},
                    Noted{"utf16_pair", QByteArray("\xFF\xFE") + utf16Le(QString::fromUtf8("a 😀")),
                          TextEncoding::Utf16Le, DecodingNote::None, 0}),
    [](const testing::TestParamInfo<Noted>& info) { return std::string(info.param.name); });

TEST(EncodeText, OnlyTheCodePageLacksCharacters) {
  for (const QString& text :
       {QString::fromUtf8("Ω = 1"), QString::fromUtf8("a → b"), QString::fromUtf8("a 😀 b")}) {
    // An empty result means the text cannot be written at all in this encoding; no substitute
    // character is put in.
    EXPECT_FALSE(encodeText(text, TextEncoding::CodePage)) << text.toStdString();
    for (const TextEncoding wide : {TextEncoding::Utf8, TextEncoding::Utf8Bom,
                                    TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
      const std::optional<QByteArray> bytes = encodeText(text, wide);
      ASSERT_TRUE(bytes);
      EXPECT_EQ(decodeText(*bytes).text, text);
      // The bytes alone must lead back to the same encoding, so UTF-8 with and without a mark have
      // to stay distinct even for equal text.
      EXPECT_EQ(decodeText(*bytes).encoding, wide);
    }
  }
}

}  // namespace
}  // namespace tarn::editor
