// The module simulator on real transports: a pseudo-terminal (both ends raw) and a UDP socket
// on loopback. Each runs its own thread; what the module writes goes out when it is due.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "module_sim.hpp"

namespace tarn::sim {

class PtyModule {
 public:
  explicit PtyModule(ModuleSim& module);
  // A unit whose USB port re-enumerates: reached through the symlink `link_path`, which is
  // removed when the module switches between bootloader and interpreter or resets (GB, GO, RD
  // of a 32-bit unit) and made again 300 ms later to a new pseudo-terminal.
  PtyModule(ModuleSim& module, std::string link_path);
  ~PtyModule();
  PtyModule(const PtyModule&) = delete;
  PtyModule& operator=(const PtyModule&) = delete;

  bool ok() const { return master_ >= 0; }
  // The path the link opens.
  const std::string& path() const { return path_; }
  // Writes bytes as the module's own output.
  void Inject(const std::string& bytes);
  // The device is pulled out (its pseudo-terminal closed, the symlink removed) and plugged in
  // again (a new pseudo-terminal); both are done on the module's thread.
  void Unplug();
  void Replug();
  // Paces both directions at the line's rate (10 bit times a byte), as a real line would.
  void SetPaced(bool paced) { paced_ = paced; }
  // Bytes read from and written to the line so far.
  uint64_t bytes_in() const { return bytes_in_; }
  uint64_t bytes_out() const { return bytes_out_; }

 private:
  void Run();
  int LineBaud() const;
  bool OpenPty();
  void ClosePty();
  // Whether the link has the pseudo-terminal open (it opens its port in exclusive mode).
  bool HeldByLink() const;
  void AwaitAnswerTaken();
  void Pace(size_t bytes);

  ModuleSim& module_;
  int master_ = -1;
  int slave_ = -1;  // kept open, so the master never sees a hang-up and the line's rate is readable
  std::string path_;
  std::string link_path_;        // empty: the pseudo-terminal's own path is used
  std::atomic<int> request_{0};  // 1 unplug, 2 replug
  std::atomic<bool> paced_{false};
  std::atomic<uint64_t> bytes_in_{0};
  std::atomic<uint64_t> bytes_out_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class UdpModule {
 public:
  // A unit on 127.0.0.1 at a free port.
  explicit UdpModule(ModuleSim& module);
  // A unit on its own loopback address (127.0.0.N) at `port` (0: a free one). Several units
  // may share one port, as modules on one network share the module port: each gets the
  // datagrams sent to its own address and every broadcast to the port, and answers from its
  // own address.
  UdpModule(ModuleSim& module, const std::array<uint8_t, 4>& address, uint16_t port);
  ~UdpModule();
  UdpModule(const UdpModule&) = delete;
  UdpModule& operator=(const UdpModule&) = delete;

  bool ok() const { return fd_ >= 0 && broadcast_fd_ >= 0; }
  // The module's port.
  uint16_t port() const { return port_; }
  const std::array<uint8_t, 4>& address() const { return address_; }
  // Whether another loopback address could be bound for the wrong-address fault.
  bool other_address_ok() const { return other_fd_ >= 0; }
  // Datagrams this unit took in (sent to its address, or broadcast), answered or not.
  uint64_t datagrams_in() const { return datagrams_in_; }
  // Datagrams this unit sent; on loopback each is in the receiver's queue once counted.
  uint64_t datagrams_out() const { return datagrams_out_; }

 private:
  void Run();

  ModuleSim& module_;
  std::array<uint8_t, 4> address_;
  int fd_ = -1;            // bound to the unit's own address: unicast in, every reply out
  int broadcast_fd_ = -1;  // bound to any address at the same port: broadcasts only
  int other_fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<uint64_t> datagrams_in_{0};
  std::atomic<uint64_t> datagrams_out_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tarn::sim
