/*
 * Converts between UTF-16 offsets and UTF-8 byte counts by character lengths alone, without
 * building a converted string.
 */
#include "utf8_offsets.hpp"

#include <QChar>

namespace tarn::syntax {
namespace {

// UTF-8 bytes of the character at i, which it moves past.
int charBytes(QStringView s, qsizetype& i) {
  const char16_t c = s[i++].unicode();
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (QChar::isHighSurrogate(c) && i < s.size() && QChar::isLowSurrogate(s[i].unicode())) {
    ++i;
    return 4;
  }
  // A surrogate without its partner ends up here too and counts as 3.
  return 3;
}

}  // namespace

int utf8Bytes(QStringView text) {
  int bytes = 0;
  for (qsizetype i = 0; i < text.size();) bytes += charBytes(text, i);
  return bytes;
}

int utf16Length(const char* bytes, long count) {
  int units = 0;
  for (long i = 0; i < count; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // Continuation bytes (10xxxxxx) add nothing; a lead byte from 0xf0 up stands for a surrogate
    // pair. Bytes 61 C3 A9 F0 9F 98 80 give 1 + 1 + 2 = 4.
    if ((b & 0xc0) != 0x80) units += b >= 0xf0 ? 2 : 1;
  }
  return units;
}

std::vector<long> bytePositions(QStringView text, const std::vector<int>& ascending_offsets) {
  std::vector<long> positions;
  positions.reserve(ascending_offsets.size());
  qsizetype i = 0;
  long bytes = 0;
  // The walk never goes back, so a smaller offset after a larger one would get the larger one's
  // position.
  for (const int offset : ascending_offsets) {
    while (i < offset && i < text.size()) bytes += charBytes(text, i);
    positions.push_back(bytes);
  }
  return positions;
}

}  // namespace tarn::syntax
