#include "tool_lines.hpp"

#include "trs_code_page.hpp"

namespace tarn::build {

namespace {

// The length of the well-formed UTF-8 sequence at the start of bytes, or 0 when there is none
// (an ASCII byte counts as none: it reads the same either way).
qsizetype utf8SequenceLength(QByteArrayView bytes) {
  const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  qsizetype length = 0;
  char32_t min = 0;
  char32_t code = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    min = 0x80;
    code = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    min = 0x800;
    code = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    min = 0x10000;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (qsizetype i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3f);
  }
  if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  return length;
}

}  // namespace

QString DecodeToolLine(QByteArrayView bytes) {
  QString text;
  text.reserve(bytes.size());
  qsizetype plain = 0;  // start of the bytes not yet decoded that are no UTF-8 sequence
  const auto flushPlain = [&](qsizetype end) {
    if (end > plain) text += trs::DecodeCodePage(bytes.sliced(plain, end - plain).toByteArray());
  };
  for (qsizetype i = 0; i < bytes.size();) {
    const qsizetype length = utf8SequenceLength(bytes.sliced(i));
    if (length == 0) {
      ++i;
      continue;
    }
    flushPlain(i);
    text += QString::fromUtf8(bytes.sliced(i, length));
    i += length;
    plain = i;
  }
  flushPlain(bytes.size());
  return text;
}

QStringList ToolLineAssembler::feed(QByteArrayView piece) {
  QStringList lines;
  for (char c : piece) {
    if (c == '\n' && after_cr_) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = c == '\r';
    if (c == '\r' || c == '\n') {
      lines.append(DecodeToolLine(pending_));
      pending_.clear();
    } else {
      pending_.append(c);
    }
  }
  return lines;
}

std::optional<QString> ToolLineAssembler::flush() {
  after_cr_ = false;
  if (pending_.isEmpty()) return std::nullopt;
  QString line = DecodeToolLine(pending_);
  pending_.clear();
  return line;
}

void ToolLineAssembler::clear() {
  pending_.clear();
  after_cr_ = false;
}

}  // namespace tarn::build
