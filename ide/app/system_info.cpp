/*
 * Reads the memory figures and the compiler's version as text and picks out the values. The
 * parsers take plain bytes, apart from file and process; failures give default figures or an empty
 * string.
 */
#include "system_info.hpp"

#include <QFile>
#include <QProcess>

MemoryInfo ParseMemInfo(const QByteArray& text) {
  MemoryInfo info;
  for (const QByteArray& raw : text.split('\n')) {
    // Collapses the padding, so that split gives name, number and unit.
    const QByteArray line = raw.simplified();
    qint64* field = nullptr;
    if (line.startsWith("MemTotal:"))
      field = &info.total;
    else if (line.startsWith("MemAvailable:"))
      field = &info.available;
    if (field == nullptr) continue;
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() < 2) continue;
    bool ok = false;
    const qint64 value = parts[1].toLongLong(&ok);
    if (!ok || value < 0) continue;
    // "MemTotal: 16 kB" gives 16 * 1024 = 16384.
    const bool kib = parts.size() > 2 && parts[2].toLower() == "kb";
    *field = kib ? value * 1024 : value;
  }
  return info;
}

MemoryInfo ReadMemoryInfo(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return ParseMemInfo(file.readAll());
}

QString ParseCompilerVersion(const QByteArray& output) {
  static const QByteArray kMarker = "Compiler Version";
  for (QByteArray line : output.split('\n')) {
    line = line.trimmed();
    const int at = line.indexOf(kMarker);
    if (at >= 0) return QString::fromUtf8(line.mid(at + kMarker.size()).trimmed());
  }
  return QString();
}

QString ReadCompilerVersion(const QString& program, int timeout_ms) {
  QProcess process;
  process.setProcessChannelMode(QProcess::SeparateChannels);
  // A program that reads its input gets end of file at once instead of waiting.
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, {QStringLiteral("-ver")});
  if (!process.waitForStarted(timeout_ms)) return QString();
  // The limit applies to starting and finishing separately. A program that overruns is killed and
  // waited for, so that the QProcess is not destroyed while it runs.
  if (!process.waitForFinished(timeout_ms)) {
    process.kill();
    process.waitForFinished(1000);
    return QString();
  }
  return ParseCompilerVersion(process.readAllStandardOutput());
}
