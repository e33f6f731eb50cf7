/*
 * Builds a two-way table between bytes and UTF-16 characters on first use, then decodes by array
 * index and encodes by hash lookup. The table is constant once built, so later calls share it
 * without another conversion.
 */
#include "trs_code_page.hpp"

#include <QHash>

#include <array>
#include <iconv.h>

namespace trs {

namespace {

struct CodePage {
  std::array<char16_t, 256> toUnicode{};
  QHash<char16_t, unsigned char> fromUnicode;

  CodePage() {
    iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1252");
    for (int b = 0; b < 256; ++b) {
      char16_t ch = char16_t(b);  // undefined bytes keep their own code
      if (cd != iconv_t(-1)) {
        char in = char(b);
        unsigned char out[4] = {0, 0, 0, 0};
        char* inp = &in;
        char* outp = reinterpret_cast<char*>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        // Puts the converter back into its initial state, so that a byte that failed leaves
        // nothing behind for the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Two bytes left of the four mean that exactly one UTF-16 unit was written; otherwise ch
        // keeps the byte's own value.
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1) && outLeft == 2)
          ch = char16_t(out[0] | out[1] << 8);
      }
      toUnicode[b] = ch;
      fromUnicode.insert(ch, static_cast<unsigned char>(b));
    }
    if (cd != iconv_t(-1)) iconv_close(cd);
  }
};

const CodePage& codePage() {
  static const CodePage table;
  return table;
}

}  // namespace

QString DecodeCodePage(const QByteArray& bytes) {
  const CodePage& cp = codePage();
  QString out(bytes.size(), Qt::Uninitialized);
  QChar* d = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i)
    d[i] = QChar(cp.toUnicode[static_cast<unsigned char>(bytes.at(i))]);
  return out;
}

std::optional<unsigned char> EncodeCodePageChar(char16_t ch) {
  const CodePage& cp = codePage();
  const auto it = cp.fromUnicode.constFind(ch);
  if (it == cp.fromUnicode.constEnd()) return std::nullopt;
  return it.value();
}

}  // namespace trs
