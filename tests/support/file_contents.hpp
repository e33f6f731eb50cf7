#pragma once
// A file's bytes as the tests check them, and a file written with given bytes.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tarn::testing {

// The whole file; "<unreadable>" when it cannot be opened.
inline QByteArray FileContents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Writes `bytes` as the whole file; false unless all of them were written.
inline bool WriteFileContents(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace tarn::testing
