/*
 * Plays a serial port in virtual time. Write hands its bytes to the module at once, and the
 * answers wait in a queue sorted by due time until Deliver moves those that are due into the
 * receive buffer. Nothing runs in the background: the clock moves when WaitReadable or another
 * user of it advances it, and the removal of the device takes effect only when Present is called.
 * The port list asks the same Present, so it agrees with the port.
 */
#include "sim_serial_port.hpp"

#include <algorithm>
#include <cstring>

namespace tarn::sim {

SimSerialPort::SimSerialPort(ModuleSim& module, FakeClock& clock, std::string dev)
    : device(std::move(dev)), module_(module), clock_(clock) {
  // Switches made before this port existed must not count as a new removal.
  seen_reenumerations_ = module_.reenumerations();
}

bool SimSerialPort::Present() {
  int r = module_.reenumerations();
  if (r != seen_reenumerations_) {  // the device goes away just after its reply, then returns
    seen_reenumerations_ = r;
    // The 5 ms let the reply out first. For a switch seen at 1000 with the default 300 ms, the
    // device is present up to 1004, away from 1005 and back at 1305.
    gone_from_ = clock_.NowMs() + 5;
    absent_until_ = gone_from_ + static_cast<uint64_t>(reenumerate_ms);
    close_pending_ = true;
  }
  const uint64_t now = clock_.NowMs();
  if (close_pending_ && now >= gone_from_) {
    close_pending_ = false;
    open_ = false;  // the device went away under the open port
    pending_.clear();
    rx_.clear();
  }
  return now < gone_from_ || now >= absent_until_;
}

bool SimSerialPort::Open() {
  if (open_fails || name_ != device || !Present()) return false;
  open_ = true;
  return true;
}

bool SimSerialPort::IsOpen() const {
  return open_;
}

void SimSerialPort::Schedule(const std::vector<Emission>& e) {
  uint64_t t = clock_.NowMs();
  for (const Emission& x : e) {
    // Each delay counts from the emission before it: delays of 10 and 20 fall due after 10 and 30
    // ms.
    t += static_cast<uint64_t>(x.delay_ms);
    pending_.emplace_back(t, x.bytes);
  }
  // The sort is stable so that chunks due at the same moment keep the order they were written in.
  std::stable_sort(pending_.begin(), pending_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

void SimSerialPort::Inject(const std::string& bytes, int delay_ms) {
  Schedule({{delay_ms, bytes}});
}

void SimSerialPort::Deliver() {
  Present();
  while (!pending_.empty() && pending_.front().first <= clock_.NowMs()) {
    // Bytes that fall due while the port is closed are lost.
    if (open_) rx_ += pending_.front().second;
    pending_.pop_front();
  }
}

void SimSerialPort::ClearInput() {
  Deliver();
  rx_.clear();
}

bool SimSerialPort::Write(const uint8_t* data, size_t count) {
  if (!open_) return false;
  writes.emplace_back(clock_.NowMs(), std::string(reinterpret_cast<const char*>(data), count));
  Schedule(module_.OnSerialBytes(data, count, baud_));
  Present();  // a command may have made the device re-enumerate
  return true;
}

size_t SimSerialPort::BytesAvailable() {
  Deliver();
  return open_ ? rx_.size() : 0;
}

size_t SimSerialPort::Read(uint8_t* data, size_t max) {
  Deliver();
  size_t n = std::min(max, rx_.size());
  std::memcpy(data, rx_.data(), n);
  rx_.erase(0, n);
  return n;
}

bool SimSerialPort::WaitReadable(int timeout_ms) {
  Deliver();
  if (!open_) return false;
  if (!rx_.empty()) return true;
  uint64_t deadline = clock_.NowMs() + static_cast<uint64_t>(std::max(timeout_ms, 0));
  if (!pending_.empty() && pending_.front().first <= deadline) {
    // Jump only to the first due chunk, not to the deadline, so that measured times match the
    // module's delays.
    clock_.AdvanceTo(pending_.front().first);
    Deliver();
    return !rx_.empty();
  }
  clock_.AdvanceTo(deadline);
  return false;
}

std::vector<std::string> SimPortList::AvailablePorts() {
  std::vector<std::string> p = extra_ports;
  if (port_.Present()) p.push_back(port_.device);
  return p;
}

bool SimPortList::PollDeviceChange() {
  bool present = port_.Present();
  if (present == last_present_) return false;
  last_present_ = present;
  return true;
}

}  // namespace tarn::sim
