// Cuts the output of a console tool into message lines. The tools write their pieces as they
// come, so a line may arrive in several pieces and a CR LF pair may be split between two.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarn::build {

// One tool line as text. A line can hold names in UTF-8 (file names: the file system's
// encoding) beside text in the 8-bit code page (quoted source text), so each well-formed UTF-8
// sequence reads as UTF-8 and every other byte as the code page.
QString DecodeToolLine(QByteArrayView bytes);

class ToolLineAssembler {
 public:
  // Adds one piece of output and returns the lines it completed. LF, CR LF and a lone CR each
  // end a line; the rest stays pending.
  QStringList feed(QByteArrayView piece);
  // The pending text as a last line, when a tool has ended; nothing when none is pending.
  std::optional<QString> flush();
  // Drops pending output, as at the start of a build.
  void clear();
  bool hasPending() const { return !pending_.isEmpty(); }

 private:
  QByteArray pending_;
  bool after_cr_ = false;  // the last byte seen was a CR: an LF right after it ends nothing
};

}  // namespace tarn::build
