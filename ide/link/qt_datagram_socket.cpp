/*
 * Sends and receives IPv4 datagrams through one Qt socket; SendTo and Receive return false until
 * Activate has bound it, and again after Deactivate.
 */
#include "qt_datagram_socket.hpp"

#include <QNetworkDatagram>

namespace tarn::link {

bool QtDatagramSocket::Activate() {
  if (active_) return true;
  // Any local port; broadcasts need no extra option with QUdpSocket.
  active_ = socket_.bind(QHostAddress::AnyIPv4, 0,
                         QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
  return active_;
}

void QtDatagramSocket::Deactivate() {
  socket_.close();
  active_ = false;
}

bool QtDatagramSocket::SetReadableHandler(std::function<void()> handler) {
  // The previous connection goes first, so one handler at most is called; an empty handler just
  // switches the notification off.
  QObject::disconnect(ready_);
  if (handler) ready_ = QObject::connect(&socket_, &QUdpSocket::readyRead, handler);
  return true;
}

bool QtDatagramSocket::SendTo(const Ipv4& a, uint16_t port, const std::vector<uint8_t>& data) {
  if (!active_) return false;
  // The address is built from its four bytes: no text that a parser could read as octal.
  const quint32 ip =
      (quint32{a[0]} << 24) | (quint32{a[1]} << 16) | (quint32{a[2]} << 8) | quint32{a[3]};
  qint64 n = socket_.writeDatagram(reinterpret_cast<const char*>(data.data()),
                                   static_cast<qint64>(data.size()), QHostAddress(ip), port);
  // A datagram counts as sent only when its full length was accepted.
  return n == static_cast<qint64>(data.size());
}

bool QtDatagramSocket::Receive(Datagram& out, int timeout_ms) {
  if (!active_) return false;
  // A datagram already queued is taken without waiting. A negative timeout becomes 0 because Qt
  // would take -1 as waiting without limit.
  if (!socket_.hasPendingDatagrams() && !socket_.waitForReadyRead(timeout_ms < 0 ? 0 : timeout_ms))
    return false;
  if (!socket_.hasPendingDatagrams()) return false;
  QNetworkDatagram d = socket_.receiveDatagram();
  const QByteArray bytes = d.data();
  out.data.assign(reinterpret_cast<const uint8_t*>(bytes.constData()),
                  reinterpret_cast<const uint8_t*>(bytes.constData()) + bytes.size());
  bool ok = false;
  quint32 ip = d.senderAddress().toIPv4Address(&ok);
  out.source = ok ? Ipv4{uint8_t(ip >> 24), uint8_t(ip >> 16), uint8_t(ip >> 8), uint8_t(ip)}
                  : Ipv4{0, 0, 0, 0};
  out.source_port = static_cast<uint16_t>(d.senderPort());
  return true;
}

}  // namespace tarn::link
