// SerialPort on Qt SerialPort, used blocking on the link's thread; between the calls the port
// reads ahead on that thread's event loop and tells when bytes arrived.
#pragma once

#include <QSerialPort>
#include <functional>

#include "serial_port.hpp"

namespace tarn::link {

// Whether the far end of an open port went away (the device is gone, the other side of a
// pseudo-terminal closed).
bool LineHungUp(const QSerialPort& port);
// True for a read or resource error while the line is still there: a read that found nothing
// (the port's notifier told of bytes that another read took meanwhile) or that found the line
// busy with another reader's read ("resource temporarily unavailable"). The error is cleared,
// and the port's read-ahead, which it stopped for a resource error, goes on.
bool PassingReadError(QSerialPort& port, QSerialPort::SerialPortError error);

class QtSerialPort : public SerialPort {
 public:
  // What the port takes in ahead of the link's reads; beyond it the line waits (or, without
  // flow control, the system drops), so a module that floods the line cannot fill memory.
  static constexpr qint64 kReadBufferBytes = 256 * 1024;

  QtSerialPort();
  // Told once when the port had to be closed after a read or resource error (the far end left).
  void SetErrorHandler(std::function<void(const std::string&)> handler) override {
    error_handler_ = std::move(handler);
  }
  // Told by the port's own notifier (it reads ahead on the thread's event loop) and by its
  // errors; the port closes on an error only at the next call that looks at it.
  bool SetReadableHandler(std::function<void()> handler) override;

  void SetPortName(const std::string& name) override;
  std::string PortName() const override { return name_; }
  void SetBaudRate(int baud) override;
  int BaudRate() const override { return baud_; }
  bool Open() override;
  Failure OpenFailure() const override { return failure_; }
  std::string OpenFailureText() const override { return failure_text_; }
  void Close() override;
  bool IsOpen() const override { return port_.isOpen(); }
  void ClearInput() override;
  bool Write(const uint8_t* data, size_t count) override;
  size_t BytesAvailable() override;
  size_t Read(uint8_t* data, size_t max) override;
  bool WaitReadable(int timeout_ms) override;
  void SetRts(bool on) override;
  void SetDtr(bool on) override;

 private:
  // Closes the port on a lasting error, reports it once; lines a pseudo-terminal lacks are harmless.
  void CheckError();

  QSerialPort port_;
  std::string name_;
  int baud_ = 115200;
  Failure failure_ = Failure::None;
  std::string failure_text_;
  std::function<void(const std::string&)> error_handler_;
  QMetaObject::Connection ready_;
  QMetaObject::Connection failed_;
};

}  // namespace tarn::link
