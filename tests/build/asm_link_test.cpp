/*
 * Checks the steps that join assembler code to a program image: reading Intel HEX text, reading a
 * label map, patching label addresses into the image, joining the sources into one text, and
 * mapping a line of that text back to its file. Inputs are written inline, as strings or as files
 * in a temporary folder, and results are compared with whole expected images or texts, so a stray
 * byte fails too. The tests share no state and can run in any order.
 */
#include "asm_link.hpp"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarn::build {
namespace {

// Gives each test its own temporary folder, deleted with the fixture.
class AsmLinkFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // Returns the full path. The QFile closes on return, so the bytes are on disk before the caller
  // passes the path on.
  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  QTemporaryDir dir_;
};

// Text mode turns "\r\n" into "\n" before the reader sees a line. The image is filled in place,
// and its size is the limit for records.
HexImage readHex(const QByteArray& text, QByteArray& image) {
  QBuffer buffer;
  buffer.setData(text);
  buffer.open(QIODevice::ReadOnly | QIODevice::Text);
  return ReadIntelHex(buffer, image);
}

TEST(ReadIntelHex, RecordsByType) {
  // The 0x55 filling shows that the reader clears the image: bytes that no record covers are
  // expected as 0.
  QByteArray image(64, '\x55');
  const HexImage r = readHex(
      ":020000020001FB\r\n"    // type 2: segment 1 moves the data by 16
      ":0300020001AB02CF\r\n"  // 3 bytes at 16 + 2
      ":01000003FFFF\r\n"      // types 3, 4, 5 and 1 are ignored
      ":01000004FFFF\r\n"
      ":01000005FFFF\r\n"
      ":00000001FF\r\n"
      "no record\r\n"
      ":020000020000FC\r\n"
      ":0200000011229B\r\n",  // 2 bytes at 0 after the segment goes back to 0
      image);
  EXPECT_FALSE(r.overflow);
  // The end is the highest one reached, 16 + 2 + 3 = 21, although the last data record stops at 2.
  EXPECT_EQ(r.end, 21);
  QByteArray expected(64, '\0');
  expected[0] = '\x11';
  expected[1] = '\x22';
  expected[18] = '\x01';
  expected[19] = '\xab';
  expected[20] = '\x02';
  EXPECT_EQ(image, expected);
}

TEST(ReadIntelHex, RecordsThatDoNotFitAreReported) {
  QByteArray image(16, '\0');
  HexImage r = readHex(":04000E0001020304E5\n", image);  // 14 + 4 > 16
  EXPECT_TRUE(r.overflow);
  EXPECT_EQ(r.end, 0);
  r = readHex(":0400000001\n", image);  // cut short
  EXPECT_TRUE(r.overflow);
  r = readHex(":00000001FF\n", image);
  EXPECT_FALSE(r.overflow);
  EXPECT_EQ(r.end, 0);
}

TEST_F(AsmLinkFiles, MapFileLabels) {
  // Only L lines with a value count. Tabs or spaces separate the columns and the third is
  // hexadecimal, so 1f is 31; the decimal column may be absent.
  const QString map = write("$p.map",
                            "Blink\tL\t0000280a\t10250\n"
                            "level\tC\t00000002\t2\n"
                            "Wait   L   1f\n"
                            "NoValue\tL\t\n"
                            "lonely\n"
                            "\n");
  const std::optional<QList<AsmSymbol>> symbols = ReadAsmMap(map);
  ASSERT_TRUE(symbols);
  ASSERT_EQ(symbols->size(), 2);
  EXPECT_EQ((*symbols)[0].name, "Blink");
  EXPECT_EQ((*symbols)[0].value, 0x280au);
  EXPECT_EQ((*symbols)[1].name, "Wait");
  EXPECT_EQ((*symbols)[1].value, 0x1fu);
  EXPECT_FALSE(ReadAsmMap(dir_.filePath("none.map")));
}

TEST_F(AsmLinkFiles, CallListFillsEveryOperand) {
  const QString bca = write("p.bca",
                            "blink  3, 7\n"
                            "Gone  9\n"
                            "wait  a\n"
                            "far  1e\n"
                            "nooffsets\n");
  QByteArray image(16, '\0');
  // Names match in any case, and offsets in the list are hexadecimal: "a" is byte 10, while 1e is
  // 30, outside the 16 bytes. Of 0x1280a only the low 16 bits are stored, low byte first: 0a 28.
  const QList<AsmSymbol> map = {{"BLINK", 0x1280a}, {"Wait", 0x1f}, {"far", 1}};
  const CallListResult r = ApplyAsmCallList(bca, image, map);
  EXPECT_EQ(r.missing, QStringList{"Gone"});
  EXPECT_EQ(r.outside, QStringList{"far 1e"});
  EXPECT_TRUE(r.failed());
  QByteArray expected(16, '\0');
  expected[3] = '\x0a';
  expected[4] = '\x28';
  expected[7] = '\x0a';
  expected[8] = '\x28';
  expected[10] = '\x1f';
  EXPECT_EQ(image, expected);
}

TEST_F(AsmLinkFiles, CallListOperandAtTheLastTwoBytes) {
  // Offset e is 14, and 14 + 2 = 16 just fits.
  const QString bca = write("p.bca", "r  e\n");
  QByteArray image(16, '\0');
  EXPECT_FALSE(ApplyAsmCallList(bca, image, {{"r", 0xbeef}}).failed());
  EXPECT_EQ(image.right(2), "\xef\xbe");
  EXPECT_TRUE(ApplyAsmCallList(dir_.filePath("none.bca"), image, {}).failed());
}

TEST_F(AsmLinkFiles, JoinedSourceAndItsLineMap) {
  const QString a = write("a.asm", "l1\r\nl2\r\n");
  const QString b = write("B.ASM", "m1\nm2\nm3");
  write("c.tc", "x\n");
  QList<AsmFile> files;
  // interpreter 20000 bytes and byte code 1001: the code starts at 21002, word 10501
  const QByteArray joined = JoinAsmSources(
      2, 21002, "p", {a, dir_.filePath("c.tc"), dir_.filePath("gone.asm"), b}, files);
  // The .tc file and the absent one are left out, while the upper-case .ASM counts. The last line,
  // m3, gets the line end it lacked.
  EXPECT_EQ(
      joined,
      ".device ATmega128\r\n.org 10501\r\n.include \"p.def\"\r\nl1\r\nl2\r\nm1\r\nm2\r\nm3\r\n");
  ASSERT_EQ(files.size(), 2);
  EXPECT_EQ(files[0].lines, 2);
  EXPECT_EQ(files[1].lines, 3);
  EXPECT_EQ(AsmDevice(1), "ATmega32");

  // Names of included files go in UTF-8, the rest of the text in the 8-bit code page, whatever
  // the file's own encoding.
  const QString c = write("c.asm",
                          "\t.INCLUDE \"Ma\xc3\x9f"
                          "e.inc\" ; \xc3\xa4\nldi r16, 1 ; \xc3\xa4\n");
  // Here ß is the single byte df, not UTF-8, yet it must come out as c3 9f. The literal is split
  // because the hex escape would otherwise swallow the "e" that follows.
  const QString d = write("d.asm",
                          ".include \"Ma\xdf"
                          "e.inc\"\n");
  EXPECT_TRUE(JoinAsmSources(1, 0, "p", {c, d}, files)
                  .endsWith("\t.INCLUDE \"Ma\xc3\x9f"
                            "e.inc\" ; \xe4\r\nldi r16, 1 ; \xe4\r\n"
                            ".include \"Ma\xc3\x9f"
                            "e.inc\"\r\n"));
  EXPECT_EQ(AsmDevice(4), "ATmega128");
}

TEST(MapAsmLine, JoinedLinesGoBackToTheirFiles) {
  const QList<AsmFile> files = {{"/p/a.asm", 10}, {"/p/b.asm", 10}};
  const struct {
    int line;
    std::optional<std::pair<QString, int>> expected;
  } cases[] = {
      {5, std::pair{QString("/p/a.asm"), 2}},
      {17, std::pair{QString("/p/b.asm"), 4}},
      {13, std::pair{QString("/p/a.asm"), 10}},
      {14, std::pair{QString("/p/b.asm"), 1}},
      {23, std::pair{QString("/p/b.asm"), 10}},
      {24, std::nullopt},
      {3, std::nullopt},
      {0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(MapAsmLine(files, c.line), c.expected) << c.line;
}

}  // namespace
}  // namespace tarn::build
