/*
 * Maps a chip number to its model word and image file name, and reads lengths and the ORSKA id
 * from image files on disk. Lookups fail with an empty string, file reads with -1.
 */
#include "interpreter_image.hpp"

#include <QFile>

#include <array>

namespace tarn::build {

namespace {

struct ChipEntry {
  const char* model_word;
  const char* image_file;
};

// The order is fixed: chip number n uses entry n - 1.
constexpr std::array<ChipEntry, 4> kChips{{
    {"KALDO", "interp_kaldo.bin"},
    {"VIRNA", "interp_virna.bin"},
    {"VIRNANET", "interp_virnanet.bin"},
    {"ORSKA", "interp_orska.bin"},
}};

constexpr qint64 kOrskaIdBytes = 2;
constexpr qint64 kOrskaBlockBytes = 532;
constexpr qint64 kOrskaBlockCode = 512;

}  // namespace

QString ChipModelWord(int chip) {
  if (chip < 1 || chip > int(kChips.size())) return {};
  return QString::fromLatin1(kChips[chip - 1].model_word);
}

QString InterpreterFileName(int chip) {
  if (chip < 1 || chip > int(kChips.size())) return {};
  return QString::fromLatin1(kChips[chip - 1].image_file);
}

qint64 GetFileLength(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  return file.size();
}

qint64 ReadInterpreterId(const QString& path, quint16& id) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  unsigned char bytes[kOrskaIdBytes];
  if (file.read(reinterpret_cast<char*>(bytes), kOrskaIdBytes) != kOrskaIdBytes) return -1;
  // Low byte first: the bytes 34 12 (hex) give 0x1234.
  id = quint16(bytes[0] | bytes[1] << 8);
  return file.size();
}

qint64 GetOrskaIPLen(qint64 file_length) {
  if (file_length < kOrskaIdBytes) return 0;
  // Dividing first drops a partial last block: 1100 bytes leave 1098 after the id, which is 2
  // whole blocks, so 1024.
  return (file_length - kOrskaIdBytes) / kOrskaBlockBytes * kOrskaBlockCode;
}

}  // namespace tarn::build
