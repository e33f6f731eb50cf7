// A second process that holds a serial port (tests/link/port_holder.cpp) for as long as this
// object lives or until Release().
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

namespace tarn::sim {

class PortHolder {
 public:
  // Starts the holder on `path` and waits until it holds the port.
  explicit PortHolder(const QString& path) {
    process_.start(QStringLiteral(TARN_PORT_HOLDER_PATH), {path});
    QElapsedTimer t;
    t.start();
    while (!held_ && t.elapsed() < 5000 && process_.waitForReadyRead(100))
      held_ = process_.readAll().startsWith("held");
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
