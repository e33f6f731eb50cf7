// A second process that holds a serial port (tests/link/port_holder.cpp) for as long as this
// object lives or until Release().
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include "condition_wait.hpp"

namespace tarn::sim {

class PortHolder {
 public:
  // Starts the holder on `path` and waits until it holds the port: until its first line, the
  // end of the program, or the tests' deadline, whichever comes first. A slow start (a loaded
  // machine) only makes the wait longer.
  explicit PortHolder(const QString& path) {
    process_.start(QStringLiteral(TARN_PORT_HOLDER_PATH), {path});
    QElapsedTimer t;
    t.start();
    QByteArray said;
    while (!said.contains('\n') && t.elapsed() < tarn::test::kWaitMs) {
      if (!process_.waitForReadyRead(100) && process_.state() == QProcess::NotRunning) break;
      said += process_.readAll();
    }
    said += process_.readAll();
    held_ = said.startsWith("held");
  }
  ~PortHolder() { Release(); }
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;

  bool held() const { return held_; }
  // Ends the holder: the system frees the port as the process ends.
  void Release() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.closeWriteChannel();
    if (!process_.waitForFinished(3000)) process_.kill();
    process_.waitForFinished(3000);
    held_ = false;
  }

 private:
  QProcess process_;
  bool held_ = false;
};

}  // namespace tarn::sim
