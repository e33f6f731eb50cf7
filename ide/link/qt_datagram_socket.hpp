// DatagramSocket on Qt Network's QUdpSocket, used blocking on the link's thread.
#pragma once

#include <QUdpSocket>

#include "datagram_socket.hpp"

namespace tarn::link {

class QtDatagramSocket : public DatagramSocket {
 public:
  bool Activate() override;
  void Deactivate() override;
  bool IsActive() const override { return active_; }
  bool SendTo(const Ipv4& address, uint16_t port, const std::vector<uint8_t>& data) override;
  bool Receive(Datagram& out, int timeout_ms) override;
  bool SetReadableHandler(std::function<void()> handler) override;
  // The local port while active (0 otherwise).
  uint16_t LocalPort() const { return active_ ? socket_.localPort() : 0; }

 private:
  QUdpSocket socket_;
  bool active_ = false;
  QMetaObject::Connection ready_;
};

}  // namespace tarn::link
