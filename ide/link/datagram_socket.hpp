// The UDP socket of the link: active only while the link needs it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tarn::link {

using Ipv4 = std::array<uint8_t, 4>;  // a.b.c.d

struct Datagram {
  std::vector<uint8_t> data;
  Ipv4 source{};
  uint16_t source_port = 0;
};

class DatagramSocket {
 public:
  virtual ~DatagramSocket() = default;

  // Binds a local port chosen by the system, broadcasts allowed; false when that fails.
  virtual bool Activate() = 0;
  virtual void Deactivate() = 0;
  virtual bool IsActive() const = 0;

  virtual bool SendTo(const Ipv4& address, uint16_t port, const std::vector<uint8_t>& data) = 0;
  // Waits at most `timeout_ms` for one datagram; false when none came.
  virtual bool Receive(Datagram& out, int timeout_ms) = 0;
  // Told on the socket's thread when a datagram arrived, from its event loop or from inside
  // Receive; the handler only notes it and must not call the socket. False when the socket
  // cannot tell (it is then polled).
  virtual bool SetReadableHandler(std::function<void()> handler) {
    (void)handler;
    return false;
  }
};

}  // namespace tarn::link
