#pragma once
// What the about box and the version dialog tell about the machine and the compiler.

#include <QString>

struct MemoryInfo {
  qint64 total = 0;      // bytes of physical memory
  qint64 available = 0;  // bytes available to programs
};

// MemTotal and MemAvailable of a meminfo text ("/proc/meminfo"); 0 for a figure it lacks.
MemoryInfo ParseMemInfo(const QByteArray& text);
MemoryInfo ReadMemoryInfo(const QString& path = QStringLiteral("/proc/meminfo"));

// The compiler's version: runs `program -ver` (at most `timeout_ms`) and returns the text after
// "Compiler Version" on its output line ("1.54 from Sep 21 2013"); empty when the program is
// missing, hangs or prints no such line.
QString ReadCompilerVersion(const QString& program, int timeout_ms = 3000);
// The version out of tarncomp's -ver output.
QString ParseCompilerVersion(const QByteArray& output);
