#include "cut_off_save.hpp"

#include "save_leftovers.hpp"

#include <QFile>
#include <QFileInfo>

namespace tarn::storage {

std::optional<CutOffSave> findCutOffSave(const QString& path) {
  // A save through a symbolic link writes into the link's target, beside which its copy lies.
  const QFileInfo given(path);
  const QFileInfo target(given.isSymLink() ? given.canonicalFilePath() : path);
  if (target.fileName().isEmpty()) return std::nullopt;
  const QString folder = target.absolutePath();
  QStringList copies = abandonedOldContentCopies(folder, target.fileName());
  if (copies.isEmpty()) return std::nullopt;
  return CutOffSave{target.absoluteFilePath(), std::move(copies)};
}

FileWriteResult putOldContentBack(const CutOffSave& save) {
  FileWriteResult result;
  QFile copy(save.copies.value(0));
  if (!copy.open(QIODevice::ReadOnly)) {
    result.error = copy.errorString();
    return result;
  }
  // Piece by piece: the copy may be as large as any file the user keeps.
  CheckedFileWriter writer(save.file);
  bool ok = writer.open();
  while (ok && !copy.atEnd()) {
    const QByteArray piece = copy.read(1 << 20);
    if (copy.error() != QFileDevice::NoError) {
      result.error = copy.errorString();
      return result;  // the writer puts the file back as it was
    }
    ok = writer.write(piece);
  }
  result.ok = ok && writer.commit();
  if (!result.ok) {
    result.error = writer.errorString();
    return result;
  }
  result.written = writer.written();
  dropOldContentCopies(save);
  return result;
}

void dropOldContentCopies(const CutOffSave& save) {
  for (const QString& copy : save.copies) QFile::remove(copy);
}

}  // namespace tarn::storage
