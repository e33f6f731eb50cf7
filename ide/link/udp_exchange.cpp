// The UDP link of the Ethernet module: one request datagram, one reply, up to three sends.
#include <algorithm>

#include "link.hpp"

namespace tarn::link {

// A reply ends the wait only when it carries the magic, the command number of the request
// and the selected module's MAC (or the new MAC being written to it), and, for a unicast
// request, comes from the module's address.
bool Link::AcceptDatagram(const Datagram& d, int number, bool broadcast) {
  const auto& b = d.data;
  if (b.size() < kUdpHeaderSize || b[0] != kUdpMagicHi || b[1] != kUdpMagicLo) return false;
  if (b[8] == 1) {  // a search reply: for the search, never the end of a wait
    link_mode_ = b[9];
    if (search_handler_) search_handler_(d);
    return false;
  }
  if (number < 0 || b[8] != number || !eth_device_) return false;
  if (!std::equal(eth_device_->mac.begin(), eth_device_->mac.end(), b.begin() + 2) &&
      !(new_mac_ && std::equal(new_mac_->begin(), new_mac_->end(), b.begin() + 2)))
    return false;
  if (!broadcast && d.source != eth_device_->ip) return false;
  link_mode_ = b[9];
  size_t payload = std::min(b.size() - kUdpHeaderSize, kReplyLimit);
  reply_.assign(reinterpret_cast<const char*>(b.data()) + kUdpHeaderSize, payload);
  udp_reply_len_ = std::min(b.size(), kReplyLimit);
  udp_result_ = b[10];
  return true;
}

// Takes what arrived before a request (late or duplicate replies of an earlier one) off the
// socket, so that it cannot be taken for the reply to the next request.
void Link::DrainDatagrams() {
  Datagram d;
  while (socket_.IsActive() && socket_.Receive(d, 0)) AcceptDatagram(d, -1, false);
}

TLinkResult Link::SendUdpCommand(int number, const uint8_t* bytes, size_t bytes_len, bool broadcast,
                                 int timeout_ms, size_t payload_len) {
  if (Aborted() || (!socket_.IsActive() && !socket_.Activate())) return lrPortClosed;
  std::vector<uint8_t> dg(kUdpHeaderSize + payload_len, 0);
  dg[0] = kUdpMagicHi;
  dg[1] = kUdpMagicLo;
  if (eth_device_) std::copy(eth_device_->mac.begin(), eth_device_->mac.end(), dg.begin() + 2);
  dg[8] = static_cast<uint8_t>(number);
  if (bytes && bytes_len > 2) {
    size_t n = std::min(payload_len, bytes_len - 2);
    std::copy(bytes + 2, bytes + 2 + n, dg.begin() + kUdpHeaderSize);
  }
  // The destination is the module's four address bytes, never a text to be parsed again.
  Ipv4 dest =
      broadcast ? options_.broadcast_address : (eth_device_ ? eth_device_->ip : Ipv4{0, 0, 0, 0});

  DrainDatagrams();
  udp_reply_len_ = 0;
  const uint64_t timeout = static_cast<uint64_t>(Scaled(timeout_ms));
  for (int attempt = 0; attempt < 3; ++attempt) {
    Note(FormatText("datagram command %d: attempt %d, waiting up to %llu ms for the reply", number,
                    attempt + 1, static_cast<unsigned long long>(timeout)));
    socket_.SendTo(dest, options_.module_port, dg);
    const uint64_t t0 = clock_.NowMs();
    for (;;) {
      uint64_t elapsed = clock_.NowMs() - t0;
      if (elapsed >= timeout) break;
      Datagram d;
      if (socket_.Receive(d, WaitSlice(timeout - elapsed)) && AcceptDatagram(d, number, broadcast))
        return static_cast<TLinkResult>(udp_result_);
      if (Aborted()) return lrPortClosed;
    }
  }
  // The socket stays as the caller left it, so that a retry with a kept socket can receive.
  return lrTimeout;
}

TLinkResult Link::ExecUdpCommand(int number, const std::string* text, bool keep, bool broadcast,
                                 int timeout_ms, size_t extra) {
  size_t n = extra;
  if (text && text->size() > 2) n += text->size() - 2;
  if (!keep && !socket_.Activate()) return lrPortClosed;
  const uint8_t* bytes = text ? reinterpret_cast<const uint8_t*>(text->data()) : nullptr;
  TLinkResult r = SendUdpCommand(number, bytes, text ? text->size() : 0, broadcast, timeout_ms, n);
  if (!keep) socket_.Deactivate();
  return r;
}

void Link::HoldUdpServer(int kind, int ticks) {
  udp_hold_ = kind;
  udp_hold_ticks_ = ticks;
  udp_timer_running_ = true;
}

void Link::ReleaseUdpServer(int kind) {
  if (kind != udp_hold_) return;
  udp_hold_ = 0;
  udp_hold_ticks_ = 0;
  udp_timer_running_ = false;
}

void Link::UdpTimerTick() {
  DrainDatagrams();
  if (!udp_timer_running_) return;
  if (udp_hold_ticks_ <= 0) {
    if (udp_hold_ == 1) {
      socket_.Deactivate();
      udp_hold_ = 0;
    }
    udp_timer_running_ = false;
  } else {
    --udp_hold_ticks_;
  }
}

bool Link::BroadcastSearch() {
  if (!socket_.IsActive() && !socket_.Activate()) return false;
  DrainDatagrams();
  bool ok = socket_.SendTo(options_.broadcast_address, options_.module_port, BuildSearchRequest());
  HoldUdpServer(1, 20);
  return ok;
}

}  // namespace tarn::link
