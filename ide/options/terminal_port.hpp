#pragma once
// The terminal window's serial port as the Terminal page sets it up, and OpenTerminalPort: the
// checks before it is opened (no port chosen, a name that is no port, the port the link holds)
// and what the user is told when it cannot be opened. The port is chosen by its name (a device
// path, or a name under /dev); "Off" chooses none.

#include "option_values.hpp"

#include <QString>

#include <memory>
#include <optional>

class QSerialPort;

namespace tarn::options {

struct TerminalPortSettings {
  QString port;  // the device path
  int baud = 38400;
  int data_bits = 8;
  int stop_bits = 1;
  int flow = kFlowNone;  // RTS/CTS is hardware flow control, Xon/Xoff software
  bool operator==(const TerminalPortSettings&) const = default;
};

// The device path of a port name: an absolute path as it is, a bare name under /dev; none for
// "Off" or an empty entry.
std::optional<QString> TerminalPortPath(const QString& entry);
// The settings the Terminal page's values give (the baud rate 38400 when it is no number).
TerminalPortSettings TerminalSettingsFrom(const OptionValues& values, const QString& path);
// Whether two names lead to the same device.
bool SamePort(const QString& a, const QString& b);

class TerminalPort {
 public:
  virtual ~TerminalPort() = default;
  virtual void Close() = 0;
  // False (with the reason) when the port cannot be opened.
  virtual bool Open(const TerminalPortSettings& settings, QString* error) = 0;
  virtual bool IsOpen() const = 0;
};

// The terminal's port on a QSerialPort (which the terminal window reads and writes).
class QtTerminalPort : public TerminalPort {
 public:
  QtTerminalPort();
  ~QtTerminalPort() override;
  void Close() override;
  bool Open(const TerminalPortSettings& settings, QString* error) override;
  bool IsOpen() const override;
  QSerialPort& serial() { return *serial_; }
  const TerminalPortSettings& settings() const { return settings_; }

 private:
  std::unique_ptr<QSerialPort> serial_;
  TerminalPortSettings settings_;
};

// The link's use of a serial port, asked through here.
class LinkPortUse {
 public:
  virtual ~LinkPortUse() = default;
  // The port the link holds open, none when it holds none.
  virtual std::optional<QString> LinkPortName() const = 0;
  // Closes the link's port (com_state 0).
  virtual void CloseLinkPort() = 0;
};

// The questions and messages of OpenTerminalPort.
class TerminalPortUi {
 public:
  virtual ~TerminalPortUi() = default;
  virtual void ShowTerminalPage() = 0;
  virtual bool AskYesNo(const QString& text) = 0;
  virtual void Warn(const QString& text) = 0;
};

// 1 when the terminal's port is open afterwards, 0 when not.
int OpenTerminalPort(const OptionValues& values, TerminalPort& port, LinkPortUse& link,
                     TerminalPortUi& ui);

}  // namespace tarn::options
