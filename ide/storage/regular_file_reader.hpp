#pragma once
// The environment's reader of whole files: a regular file (or a link to one) of bounded size, or
// a reason in the active language that names the file and says what it is or how large. Never
// blocks on a named pipe and never reads a device without end (see regular_file.hpp).

#include "regular_file.hpp"

#include <QByteArray>
#include <QString>

namespace tarn::storage {

struct RegularFileRead {
  bool ok = false;
  bool missing = false;  // no file of that name: many readers take that as empty
  QByteArray bytes;
  QString reason;  // why it was not read; empty when ok
};

RegularFileRead readRegularFile(const QString& path, quint64 max_bytes = MAX_READ_FILE_BYTES);
// The same check without reading: ok when path names a regular file within the bound.
RegularFileRead checkRegularFile(const QString& path, quint64 max_bytes = MAX_READ_FILE_BYTES);

}  // namespace tarn::storage
