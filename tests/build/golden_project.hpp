// The golden project of tests/build/golden: a mixed project whose byte code is checked in as
// golden/mixed.bc. Both the driver's and the main window's test build it the same way: the
// sources copied into "<root>/prj", a made-up interpreter image of fixed length in
// "<root>/prog/Interpreter", and a fixed clock (the program stores __DATE__ and __TIME__).
#pragma once

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace tarn::build::golden {

inline constexpr int kChip = 1;
inline constexpr int kOptions = 4;  // a map file as well
inline const QString kName = QStringLiteral("mixed");
// The test's own image, not one of the build tree's made-up images: its length decides where
// the assembled code goes. Odd, so that a pad byte goes in before that code.
inline constexpr qint64 kInterpreterBytes = 16385;

inline QDateTime Clock() {
  return QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9));
}

inline QString GoldenFile(const QString& fixture) {
  return QDir(fixture).filePath(kName + ".bc");
}

// Copies the fixture's sources into "<root>/prj" and writes the interpreter image. Returns the
// project's files in project order, or an empty list when a file could not be written.
inline QStringList SetUpProject(const QString& fixture, const QString& root) {
  const QDir base(root);
  if (!base.mkpath("prog/Interpreter") || !base.mkpath("prj")) return {};
  QFile image(base.filePath("prog/Interpreter/interp_kaldo.bin"));
  if (!image.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      image.write(QByteArray(kInterpreterBytes, '\x5a')) != kInterpreterBytes)
    return {};
  image.close();
  QDirIterator it(fixture, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString source = it.next();
    const QString relative = QDir(fixture).relativeFilePath(source);
    if (relative.endsWith(".bc")) continue;
    const QString target = base.filePath("prj/" + relative);
    QFile::remove(target);
    if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target)) return {};
  }
  QStringList files;
  for (const char* name : {"main.tc", "util.tbas", "first.asm", "second.asm"})
    files << base.filePath(QString("prj/") + name);
  return files;
}

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The offset of the first byte where a and b differ (the shorter one's length when one is the
// start of the other); -1 when they are equal.
inline qsizetype FirstDifference(const QByteArray& a, const QByteArray& b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i)
    if (a[i] != b[i]) return i;
  return a.size() == b.size() ? -1 : n;
}

}  // namespace tarn::build::golden
