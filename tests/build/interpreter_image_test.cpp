/*
 * Checks how interpreter image files are measured and identified, and how a chip number selects
 * its model word and image name. Small files written to a temporary folder stand in for images.
 */
#include "interpreter_image.hpp"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarn::build {
namespace {

class InterpreterImageTest : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }

  QTemporaryDir dir_;
};

// An empty file gives 0 and a missing one a negative length, so the two can be told apart.
TEST_F(InterpreterImageTest, FileLength) {
  EXPECT_EQ(GetFileLength(write("a.bin", QByteArray(1234, '\x5a'))), 1234);
  EXPECT_EQ(GetFileLength(write("empty.bin", {})), 0);
  EXPECT_LT(GetFileLength(dir_.filePath("missing.bin")), 0);
}

// Bytes 34 a2 give 0xa234. Of the 1598 bytes, 2 are the id and the rest three blocks of 532, each
// counting as 512: 3 * 512 = 1536.
TEST_F(InterpreterImageTest, OrskaIdIsTheFirstTwoBytesLowFirst) {
  QByteArray image(2 + 3 * 532, '\0');
  image[0] = '\x34';
  image[1] = '\xa2';
  quint16 id = 0;
  const qint64 length = ReadInterpreterId(write("orska.bin", image), id);
  EXPECT_EQ(length, 2 + 3 * 532);
  EXPECT_EQ(id, 0xa234);
  EXPECT_EQ(GetOrskaIPLen(length), 1536);
}

// Fewer than two bytes give a negative result and leave the caller's id at 7; exactly two bytes
// are enough.
TEST_F(InterpreterImageTest, OrskaImageWithoutIdIsUnreadable) {
  quint16 id = 7;
  EXPECT_LT(ReadInterpreterId(dir_.filePath("missing.bin"), id), 0);
  EXPECT_LT(ReadInterpreterId(write("one.bin", "\x01"), id), 0);
  EXPECT_LT(ReadInterpreterId(write("none.bin", {}), id), 0);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(ReadInterpreterId(write("two.bin", "\x01\x02"), id), 2);
  EXPECT_EQ(id, 0x0201);
}

// A partial block counts for nothing: 533 bytes leave 531 after the id, so 0, while 534 complete
// one block.
TEST(OrskaIPLen, WholeBlocksOnly) {
  const std::pair<qint64, qint64> cases[] = {
      {0, 0}, {1, 0}, {2, 0}, {533, 0}, {534, 512}, {2 + 532 + 531, 512}, {2 + 3 * 532, 1536}};
  for (auto [length, ip_len] : cases) EXPECT_EQ(GetOrskaIPLen(length), ip_len) << length;
}

TEST(ChipTable, WordsAndImages) {
  EXPECT_EQ(ChipModelWord(1), "KALDO");
  EXPECT_EQ(ChipModelWord(3), "VIRNANET");
  EXPECT_EQ(InterpreterFileName(2), "interp_virna.bin");
  EXPECT_EQ(InterpreterFileName(4), "interp_orska.bin");
  // Numbers just outside 1 to 4, and a negative one, give empty strings.
  for (int chip : {0, 5, -1}) {
    EXPECT_TRUE(ChipModelWord(chip).isEmpty());
    EXPECT_TRUE(InterpreterFileName(chip).isEmpty());
  }
}

}  // namespace
}  // namespace tarn::build
