#pragma once
// A pseudo-terminal pair for window tests: the slave is a port a window can open by its path,
// the master is the far end the test writes to and reads from.
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>

namespace linktest {

struct PtyPair {
  int master = -1;
  QString path;
  PtyPair() {
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    ::close(slave);  // the window opens it by name
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    path = QString::fromLocal8Bit(name);
  }
  ~PtyPair() {
    if (master >= 0) ::close(master);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;
  // What the window wrote so far.
  QByteArray read() const {
    QByteArray out;
    char buf[256];
    for (;;) {
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, n);
    }
    return out;
  }
  // Bytes for the window to receive.
  bool write(const QByteArray& bytes) const {
    return ::write(master, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
  }
};

}  // namespace linktest
