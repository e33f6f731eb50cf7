// The 8-bit code page of the files: Windows-1252 from the system's iconv.

#include "storage_test_util.hpp"

#include "trs_code_page.hpp"

#include <gtest/gtest.h>

namespace {

TEST(StorageCodePage, EveryByteReadsAndWritesBackUnchanged) {
  for (int b = 0; b < 256; ++b) {
    const QString ch = trs::DecodeCodePage(QByteArray(1, char(b)));
    ASSERT_EQ(ch.size(), 1);
    const auto back = trs::EncodeCodePageChar(ch.at(0).unicode());
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
}

TEST(StorageCodePage, KnownCharacters) {
  const struct {
    unsigned char byte;
    char16_t ch;
  } cases[] = {{0x41, u'A'},
               {0x80, 0x20AC},
               {0x8A, 0x0160},
               {0x9F, 0x0178},
               {0xE4, 0x00E4},
               {0xDF, 0x00DF},
               // Bytes the code page leaves undefined stand for the character of the same code.
               {0x81, 0x0081},
               {0x8D, 0x008D},
               {0x8F, 0x008F},
               {0x90, 0x0090},
               {0x9D, 0x009D}};
  for (const auto& c : cases) {
    EXPECT_EQ(trs::DecodeCodePage(QByteArray(1, char(c.byte))).at(0).unicode(), c.ch)
        << int(c.byte);
    EXPECT_EQ(trs::EncodeCodePageChar(c.ch), c.byte);
  }
  EXPECT_FALSE(trs::EncodeCodePageChar(0x0080).has_value());
  EXPECT_FALSE(trs::EncodeCodePageChar(0x4E2D).has_value());
}

TEST(StorageCodePage, TextOfEveryPrintableByteRoundTripsThroughAFile) {
  QByteArray raw;
  for (int b = 0x20; b < 256; ++b)
    if (b != 0x7F) raw += char(b);
  const QString text = trs::DecodeCodePage(raw);
  MemoryStore m;
  m.storage.WriteString(QStringLiteral("\\K"), text);
  const QByteArray file = m.Save();
  MemoryStore back;
  back.Load(file);
  EXPECT_EQ(back.storage.ReadString(QStringLiteral("\\K"), QString()), text);
  // The bytes above 0x7F are written as they are.
  EXPECT_TRUE(file.contains(raw.mid(raw.indexOf('\x80'))));

  // Names go through the code page as well.
  m.storage.ClearAll();
  m.storage.WriteInteger(QStringLiteral("\\Gr\u00F6\u00DFe"), 1);
  EXPECT_EQ(m.Save(), Document("  <Gr\xF6\xDF"
                               "e value=\"1\"/>\r\n"));
  // A name with a character the code page lacks has no numeric reference: the whole file is
  // written in UTF-16 instead, and the name loads again.
  m.storage.WriteInteger(QStringLiteral("\\Gr\u00F6\u00DFe\u4E2D"), 2);
  const QByteArray wide = m.Save();
  EXPECT_TRUE(wide.startsWith(QByteArray("\xFF\xFE<\0?\0", 6)));
  MemoryStore again;
  again.Load(wide);
  EXPECT_EQ(again.storage.ReadInteger(QStringLiteral("\\Gr\u00F6\u00DFe\u4E2D"), 0), 2);
  EXPECT_EQ(again.storage.ReadInteger(QStringLiteral("\\Gr\u00F6\u00DFe"), 0), 1);
}

}  // namespace
