// Whether a process still runs, for the tests that check that no tool outlives its end.
#pragma once

#include <QFile>
#include <QString>
#include <QThread>

#include <signal.h>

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

// Waits up to five seconds for the process to end.
inline bool WaitForProcessEnd(qint64 pid) {
  for (int i = 0; i < 500; ++i) {
    if (ProcessEnded(pid)) return true;
    QThread::msleep(10);
  }
  return false;
}

// The number a program wrote into the file (its pid), once the file holds one; 0 after five
// seconds without.
inline qint64 PidInFile(const QString& path) {
  for (int i = 0; i < 500; ++i) {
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
