/*
 * Drives a QSerialPort with blocking calls and turns its error state into one decision. Reads,
 * waits and failed writes end in CheckError, which clears harmless errors, lets a passing read
 * error go by, and on a lasting one closes the port and tells the error handler. So a call made on
 * an open port can leave it closed, and callers look at IsOpen again afterwards. The name and rate
 * are kept beside the port, since Open needs both.
 */
#include "qt_serial_port.hpp"

#include <poll.h>
#include <unistd.h>

namespace tarn::link {

namespace {

// Another program holding the port (its lock file, or the exclusive mode of the device) shows
// as a permission error on a device this user may open; a device that is missing as such.
SerialPort::Failure FailureOf(QSerialPort::SerialPortError error, const std::string& path) {
  switch (error) {
    // A path that still exists although Qt found no device is not a missing one, so it counts as
    // Other.
    case QSerialPort::DeviceNotFoundError:
      return ::access(path.c_str(), F_OK) == 0 ? SerialPort::Failure::Other
                                               : SerialPort::Failure::Missing;
    case QSerialPort::PermissionError:
      return ::access(path.c_str(), R_OK | W_OK) == 0 ? SerialPort::Failure::InUse
                                                      : SerialPort::Failure::Other;
    default: return SerialPort::Failure::Other;
  }
}

}  // namespace

// A false result leaves the error set, so that CheckError can still read its text.
bool PassingReadError(QSerialPort& port, QSerialPort::SerialPortError error) {
  if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError) return false;
  if (!port.isOpen() || LineHungUp(port)) return false;
  port.clearError();
  // A read of nothing lets the port watch the line again (it stops at a resource error).
  char none = 0;
  port.read(&none, 0);
  // The empty read may set an error of its own, which must not reach the next check.
  port.clearError();
  return true;
}

QtSerialPort::QtSerialPort() {
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  port_.setReadBufferSize(kReadBufferBytes);
}

bool QtSerialPort::SetReadableHandler(std::function<void()> handler) {
  // Dropping both old connections first makes a second call replace the handler instead of adding
  // one; an empty handler just ends the notifications.
  QObject::disconnect(ready_);
  QObject::disconnect(failed_);
  if (!handler) return true;
  ready_ = QObject::connect(&port_, &QSerialPort::readyRead, handler);
  // Only the errors that close the port (a wait's time-out is told as an error too).
  failed_ = QObject::connect(&port_, &QSerialPort::errorOccurred,
                             [handler](QSerialPort::SerialPortError e) {
                               if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError ||
                                   e == QSerialPort::WriteError)
                                 handler();
                             });
  return true;
}

void QtSerialPort::SetPortName(const std::string& name) {
  name_ = name;
  port_.setPortName(QString::fromStdString(name));
}

void QtSerialPort::SetBaudRate(int baud) {
  baud_ = baud;
  port_.setBaudRate(baud);
  port_.clearError();  // a pseudo-terminal may not take the rate: harmless
}

bool QtSerialPort::Open() {
  failure_ = Failure::None;
  failure_text_.clear();
  if (port_.isOpen()) return true;
  if (name_.empty()) return false;
  // The rate is set before opening, so that the device is configured with it, and again once open;
  // a refusal then is cleared and does not fail the open.
  port_.setBaudRate(baud_);
  if (!port_.open(QIODevice::ReadWrite)) {
    failure_ = FailureOf(port_.error(), name_);
    // The text is taken before clearError, which resets it.
    failure_text_ = port_.errorString().toStdString();
    port_.clearError();
    return false;
  }
  port_.setBaudRate(baud_);
  port_.clearError();
  return true;
}

void QtSerialPort::Close() {
  if (port_.isOpen()) port_.close();
  port_.clearError();
}

bool LineHungUp(const QSerialPort& port) {
  if (!port.isOpen()) return false;
  // A zero wait only asks for the present state; poll reports hang-up and error flags even though
  // only POLLIN is requested.
  pollfd p{static_cast<int>(port.handle()), POLLIN, 0};
  return ::poll(&p, 1, 0) < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void QtSerialPort::CheckError() {
  QSerialPort::SerialPortError e = port_.error();
  if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError ||
      e == QSerialPort::UnsupportedOperationError) {
    port_.clearError();
    return;
  }
  if (PassingReadError(port_, e)) return;
  if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError ||
      e == QSerialPort::WriteError) {
    // Copied before Close, which clears the error and its text. The handler runs last and so finds
    // the port already closed.
    std::string text = port_.errorString().toStdString();
    Close();
    if (error_handler_) error_handler_(text);
    return;
  }
  port_.clearError();
}

void QtSerialPort::ClearInput() {
  if (!port_.isOpen()) return;
  port_.waitForReadyRead(0);  // take what the system holds, so that it is dropped as well
  port_.clear(QSerialPort::Input);
  port_.readAll();
  CheckError();
}

bool QtSerialPort::Write(const uint8_t* data, size_t count) {
  if (!port_.isOpen()) return false;
  qint64 done = 0;
  // The port may take only part of the data at a time, and taking it only queues it; the second
  // loop waits until the queue is sent.
  while (done < static_cast<qint64>(count)) {
    qint64 n =
        port_.write(reinterpret_cast<const char*>(data) + done, static_cast<qint64>(count) - done);
    if (n < 0) {
      CheckError();
      return false;
    }
    done += n;
  }
  while (port_.bytesToWrite() > 0) {
    // The 1000 ms hold for each wait, not for the whole write. When one passes with bytes still
    // queued, the result is false although the port may stay open.
    if (!port_.waitForBytesWritten(1000)) {
      CheckError();
      return port_.isOpen() && port_.bytesToWrite() == 0;
    }
  }
  return true;
}

size_t QtSerialPort::BytesAvailable() {
  if (!port_.isOpen()) return 0;
  // Only an empty buffer makes it look at the line, without waiting.
  if (port_.bytesAvailable() == 0) {
    port_.waitForReadyRead(0);
    CheckError();
    if (!port_.isOpen()) return 0;
  }
  return static_cast<size_t>(port_.bytesAvailable());
}

size_t QtSerialPort::Read(uint8_t* data, size_t max) {
  if (!port_.isOpen()) return 0;
  qint64 n = port_.read(reinterpret_cast<char*>(data), static_cast<qint64>(max));
  CheckError();
  // A failed read gives -1, returned as 0.
  return n > 0 ? static_cast<size_t>(n) : 0;
}

bool QtSerialPort::WaitReadable(int timeout_ms) {
  if (!port_.isOpen()) return false;
  // Buffered bytes must be tested first: waitForReadyRead waits for new ones and would sit out the
  // time-out.
  if (port_.bytesAvailable() > 0) return true;
  bool ready = port_.waitForReadyRead(timeout_ms);
  CheckError();
  return ready && port_.isOpen();
}

void QtSerialPort::SetRts(bool on) {
  if (port_.isOpen()) port_.setRequestToSend(on);
  port_.clearError();
}

void QtSerialPort::SetDtr(bool on) {
  if (port_.isOpen()) port_.setDataTerminalReady(on);
  port_.clearError();
}

}  // namespace tarn::link
