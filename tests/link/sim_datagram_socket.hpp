// The module simulator behind the link's DatagramSocket interface, in virtual time.
#pragma once

#include <algorithm>
#include <deque>
#include <vector>

#include "datagram_socket.hpp"
#include "fake_clock.hpp"
#include "module_sim.hpp"

namespace tarn::sim {

// Answers at the moment of sending: SendTo lets the simulator work out its replies at once and
// queues each with the time it is due, and Receive moves the shared fake clock forward to that
// time instead of waiting. The queue is kept sorted by due time, so its front is the next arrival.
// SendTo yields replies only between Activate and Deactivate.
class SimDatagramSocket : public link::DatagramSocket {
 public:
  SimDatagramSocket(ModuleSim& module, FakeClock& clock, link::Ipv4 module_address = {127, 0, 0, 1})
      : module_(module), clock_(clock), address_(module_address) {}

  bool Activate() override {
    ++activations;
    active_ = true;
    return true;
  }
  void Deactivate() override {
    active_ = false;
    // Replies still on their way are dropped, so a later activation does not receive them.
    pending_.clear();
  }
  bool IsActive() const override { return active_; }

  bool SendTo(const link::Ipv4& to, uint16_t port, const std::vector<uint8_t>& data) override {
    // Recorded before the checks, so refused sends can be examined too.
    sent.push_back({data, to, port});
    sent_at.push_back(clock_.NowMs());
    if (!active_ || port != module_port) return false;
    const bool to_module = to == address_ || to == broadcast;
    // A wrong address counts as sent but brings no reply, as with real datagrams.
    if (!to_module) return true;
    uint64_t t = clock_.NowMs();
    for (const UdpReply& r : module_.OnDatagram(data)) {
      // Delays add up: replies with 10 and 5 ms arrive 10 and 15 ms after the send.
      t += static_cast<uint64_t>(r.delay_ms);
      link::Ipv4 src = r.from_other_address ? link::Ipv4{127, 0, 0, 2} : address_;
      pending_.push_back({t, link::Datagram{r.data, src, module_port}});
    }
    // The stable sort keeps datagrams due at the same time in the order they were queued.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return true;
  }

  bool Receive(link::Datagram& out, int timeout_ms) override {
    if (!active_) {
      // Time passes on an inactive socket too, so a caller that loops until a deadline still
      // reaches it.
      clock_.SleepMs(timeout_ms);
      return false;
    }
    uint64_t deadline = clock_.NowMs() + static_cast<uint64_t>(std::max(timeout_ms, 0));
    // A datagram due exactly at the deadline is still delivered; a negative time-out counts as 0.
    if (pending_.empty() || pending_.front().first > deadline) {
      clock_.AdvanceTo(deadline);
      return false;
    }
    clock_.AdvanceTo(pending_.front().first);
    out = pending_.front().second;
    pending_.pop_front();
    return true;
  }

  // Puts a datagram on the wire towards the link, `delay_ms` from now.
  void Inject(const link::Datagram& d, int delay_ms = 0) {
    pending_.push_back({clock_.NowMs() + static_cast<uint64_t>(delay_ms), d});
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }

  struct Sent {
    std::vector<uint8_t> data;
    link::Ipv4 to;
    uint16_t port;
  };
  std::vector<Sent> sent;
  std::vector<uint64_t> sent_at;
  int activations = 0;
  uint16_t module_port = 50234;
  link::Ipv4 broadcast{255, 255, 255, 255};

 private:
  ModuleSim& module_;
  FakeClock& clock_;
  link::Ipv4 address_;
  bool active_ = false;
  std::deque<std::pair<uint64_t, link::Datagram>> pending_;
};

}  // namespace tarn::sim
