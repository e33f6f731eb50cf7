#include "asm_output_check.hpp"

#include "build_texts.hpp"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/statvfs.h>
#include <unistd.h>

namespace tarn::build {

namespace {

// The last bytes of the file; none when it cannot be read.
std::optional<QByteArray> fileTail(const QString& path, qint64 bytes) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const qint64 size = file.size();
  if (size > bytes && !file.seek(size - bytes)) return std::nullopt;
  return file.readAll();
}

bool endsWhole(const QString& kind, const QByteArray& tail) {
  if (kind == u"hex") return tail.trimmed().endsWith(":00000001FF");
  if (kind == u"map") return tail.endsWith("\n\n") || tail.endsWith("\r\n\r\n");
  // The listing's summary: "Assembly completed with ...".
  const qsizetype summary = tail.lastIndexOf("Assembly complete");
  return summary >= 0 && tail.indexOf('\n', summary) >= 0;
}

// No block is left for this user (root may also use the blocks kept for it).
bool diskFull(const QString& path) {
  struct statvfs fs {};
  if (::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &fs) != 0)
    return false;
  return (::geteuid() == 0 ? fs.f_bfree : fs.f_bavail) == 0;
}

}  // namespace

std::optional<CutAsmOutput> FindCutAsmOutput(const QString& hex, const QString& map,
                                             const QString& listing, int language) {
  const std::pair<QString, QString> files[] = {{hex, "hex"}, {map, "map"}, {listing, "lst"}};
  for (const auto& [path, kind] : files) {
    if (!QFileInfo::exists(path)) continue;
    const std::optional<QByteArray> tail = fileTail(path, 256);
    if (tail && endsWhole(kind, *tail)) continue;
    if (diskFull(path)) return CutAsmOutput{path, qt_error_string(ENOSPC)};
    // A HEX file or map that is not whole for another reason is read and found faulty; the
    // listing is read by no one.
    if (kind == u"lst") return CutAsmOutput{path, BuildText("BUILD_FILE_ENDS_EARLY", language)};
  }
  return std::nullopt;
}

}  // namespace tarn::build
