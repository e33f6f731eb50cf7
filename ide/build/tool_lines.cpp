#include "tool_lines.hpp"

#include "trs_code_page.hpp"

#include <QStringDecoder>

namespace tarn::build {

QString DecodeToolLine(QByteArrayView bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  return trs::DecodeCodePage(bytes.toByteArray());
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
