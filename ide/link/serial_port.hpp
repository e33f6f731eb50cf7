// The serial port the link talks through. Calls block at most for the time they are given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tarn::link {

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  virtual void SetPortName(const std::string& name) = 0;
  virtual std::string PortName() const = 0;
  // Applies at once when the port is open, else at the next open.
  virtual void SetBaudRate(int baud) = 0;
  virtual int BaudRate() const = 0;

  // Opens raw 8N1 at the set rate; false when the port cannot be opened (OpenFailure says why).
  virtual bool Open() = 0;
  // Why the last Open failed.
  enum class Failure { None, InUse, Missing, Other };
  virtual Failure OpenFailure() const { return Failure::None; }
  // The system's text of the last failed Open.
  virtual std::string OpenFailureText() const { return {}; }
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  // Drops what waits in the input buffer.
  virtual void ClearInput() = 0;
  // Writes all bytes; false on a port error.
  virtual bool Write(const uint8_t* data, size_t count) = 0;
  // Bytes waiting to be read now.
  virtual size_t BytesAvailable() = 0;
  // Reads at most `max` waiting bytes; returns how many.
  virtual size_t Read(uint8_t* data, size_t max) = 0;
  // Blocks until bytes wait or `timeout_ms` passed; true when bytes wait.
  virtual bool WaitReadable(int timeout_ms) = 0;

  // Modem lines; a port that has none (a pseudo-terminal) ignores them.
  virtual void SetRts(bool on) = 0;
  virtual void SetDtr(bool on) = 0;

  // Told once (with the system's text) when the port closed itself after a lasting error: the
  // far end went away. A port that never closes itself keeps the default.
  virtual void SetErrorHandler(std::function<void(const std::string&)> handler) { (void)handler; }

  // Told on the port's thread when bytes arrived or the port reported an error, from its event
  // loop or from inside one of the calls above; the handler only notes it and must not call the
  // port. False when the port cannot tell (it is then polled).
  virtual bool SetReadableHandler(std::function<void()> handler) {
    (void)handler;
    return false;
  }
};

}  // namespace tarn::link
