/*
 * Turns the Terminal page's values into a device path and line settings and opens the serial port
 * with them. OpenTerminalPort leads the way: it resolves the entry, checks that the path exists,
 * settles a clash with the link's port through SamePort, and only then opens the port. User
 * dialogue and link access go through interfaces, so this logic depends on no window.
 */
#include "terminal_port.hpp"

#include "options_texts.hpp"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

namespace tarn::options {

// "ttyUSB0" gives "/dev/ttyUSB0" and "/dev/ttyS0" stays as it is; " off " gives none, as spaces
// and case do not count.
std::optional<QString> TerminalPortPath(const QString& entry) {
  const QString name = entry.trimmed();
  if (name.isEmpty() || name.compare(QLatin1String(kTerminalOff), Qt::CaseInsensitive) == 0)
    return std::nullopt;
  if (name.startsWith(u'/')) return name;
  return QStringLiteral("/dev/") + name;
}

TerminalPortSettings TerminalSettingsFrom(const OptionValues& values, const QString& path) {
  TerminalPortSettings s;
  s.port = path;
  bool ok = false;
  const int baud = values.term_baud.trimmed().toInt(&ok, 10);
  // The baud rate is free text: "9600 " gives 9600, while "fast", "0" or "-5" give 38400.
  s.baud = ok && baud > 0 ? baud : 38400;
  // The values are list indexes: 1 means 7 data bits or 2 stop bits, and any other index gives 8
  // or 1.
  s.data_bits = values.term_data_bits == 1 ? 7 : 8;
  s.stop_bits = values.term_stop_bits == 1 ? 2 : 1;
  s.flow = values.term_flow >= kFlowNone && values.term_flow <= kFlowXonXoff ? values.term_flow
                                                                             : kFlowNone;
  return s;
}

bool SamePort(const QString& a, const QString& b) {
  const std::optional<QString> pa = TerminalPortPath(a), pb = TerminalPortPath(b);
  // "Off" names no device, so it matches nothing, not even another "Off".
  if (!pa || !pb) return false;
  if (*pa == *pb) return true;
  // The canonical path follows symbolic links and is empty for a missing file; the check for empty
  // keeps two missing names from counting as equal.
  const QString ca = QFileInfo(*pa).canonicalFilePath(), cb = QFileInfo(*pb).canonicalFilePath();
  if (!ca.isEmpty() && ca == cb) return true;
  // Two device nodes of one device (a node made again under another name).
  struct stat sa {};
  struct stat sb {};
  // st_rdev is the number of the device a node stands for. It has that meaning only for device
  // files, hence the character device test on both.
  return ::stat(QFile::encodeName(*pa).constData(), &sa) == 0 &&
         ::stat(QFile::encodeName(*pb).constData(), &sb) == 0 && S_ISCHR(sa.st_mode) &&
         S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

QtTerminalPort::QtTerminalPort() : serial_(std::make_unique<QSerialPort>()) {}
QtTerminalPort::~QtTerminalPort() = default;

void QtTerminalPort::Close() {
  if (serial_->isOpen()) serial_->close();
}

bool QtTerminalPort::Open(const TerminalPortSettings& settings, QString* error) {
  // A QSerialPort that is already open refuses a second open().
  Close();
  settings_ = settings;
  serial_->setPortName(settings.port);
  if (!serial_->open(QIODevice::ReadWrite)) {
    if (error) *error = serial_->errorString();
    serial_->close();
    return false;
  }
  // A pseudo-terminal takes no line settings; that is harmless.
  serial_->setBaudRate(settings.baud);
  serial_->setDataBits(settings.data_bits == 7 ? QSerialPort::Data7 : QSerialPort::Data8);
  serial_->setStopBits(settings.stop_bits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
  serial_->setParity(QSerialPort::NoParity);
  serial_->setFlowControl(settings.flow == kFlowRtsCts    ? QSerialPort::HardwareControl
                          : settings.flow == kFlowXonXoff ? QSerialPort::SoftwareControl
                                                          : QSerialPort::NoFlowControl);
  // Clears an error that a refused line setting may have left, so that a later error belongs to
  // the open port's own use.
  serial_->clearError();
  return true;
}

bool QtTerminalPort::IsOpen() const {
  return serial_->isOpen();
}

int OpenTerminalPort(const OptionValues& values, TerminalPort& port, LinkPortUse& link,
                     TerminalPortUi& ui) {
  // 1. No port chosen.
  const std::optional<QString> path = TerminalPortPath(values.term_port);
  if (!path) {
    ui.ShowTerminalPage();
    return 0;
  }
  // 2. An entry that names no port: the port is not open.
  if (!QFileInfo::exists(*path)) {
    ui.ShowTerminalPage();
    return 0;
  }
  // 3. The port the link holds.
  if (const std::optional<QString> link_port = link.LinkPortName();
      link_port && SamePort(*link_port, *path)) {
    // Asked only once the path is known to exist, so the link does not give up its port for a
    // mistyped name. A "no" leaves the link as it is.
    if (!ui.AskYesNo(OptionsTexts().GetLangText("IDS_19"))) return 0;
    link.CloseLinkPort();
  }
  // 4. and 5.
  port.Close();
  QString error;
  if (!port.Open(TerminalSettingsFrom(values, *path), &error)) {
    port.Close();
    ui.Warn(OptionsTexts().GetLangText("IDS_21").arg(values.term_port.trimmed()));
    ui.ShowTerminalPage();
    return 0;
  }
  return 1;
}

}  // namespace tarn::options
