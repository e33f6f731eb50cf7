// Whether a process still runs, for the tests that check that no tool outlives its end.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include <signal.h>

#include "condition_wait.hpp"

namespace tarn::build {

// A process that runs nothing any more: gone, or a zombie that no one has reaped yet (its
// parent died and the container's first process may never reap it).
inline bool ProcessEnded(qint64 pid) {
  if (pid <= 0 || ::kill(pid_t(pid), 0) != 0) return true;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray text = stat.readAll();
  const qsizetype after_name = text.lastIndexOf(')');
  return after_name >= 0 && text.mid(after_name + 2, 1) == "Z";
}

// Waits up to the tests' deadline for the process to end.
inline bool WaitForProcessEnd(qint64 pid) {
  QElapsedTimer clock;
  clock.start();
  while (!ProcessEnded(pid)) {
    if (clock.elapsed() > tarn::test::kWaitMs) return false;
    QThread::msleep(10);
  }
  return true;
}

// The number a program wrote into the file (its pid), once the file holds one; 0 after the
// tests' deadline without.
inline qint64 PidInFile(const QString& path) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() <= tarn::test::kWaitMs) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
      const qint64 pid = file.readAll().trimmed().toLongLong();
      if (pid > 0) return pid;
    }
    QThread::msleep(10);
  }
  return 0;
}

}  // namespace tarn::build
