// The module simulator on real transports: a pseudo-terminal (both ends raw) and a UDP socket
// on loopback. Each runs its own thread; what the module writes goes out when it is due.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "module_sim.hpp"

namespace tarn::sim {

class PtyModule {
 public:
  explicit PtyModule(ModuleSim& module);
  ~PtyModule();
  PtyModule(const PtyModule&) = delete;
  PtyModule& operator=(const PtyModule&) = delete;

  bool ok() const { return master_ >= 0; }
  // The path the link opens.
  const std::string& path() const { return path_; }
  // Writes bytes as the module's own output.
  void Inject(const std::string& bytes);

 private:
  void Run();
  int LineBaud() const;

  ModuleSim& module_;
  int master_ = -1;
  int slave_ = -1;  // kept open, so the master never sees a hang-up and the line's rate is readable
  std::string path_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class UdpModule {
 public:
  explicit UdpModule(ModuleSim& module);
  ~UdpModule();
  UdpModule(const UdpModule&) = delete;
  UdpModule& operator=(const UdpModule&) = delete;

  bool ok() const { return fd_ >= 0; }
  // The module's port (bound on every local address, so it gets loopback broadcasts).
  uint16_t port() const { return port_; }
  // Whether a second loopback address (127.0.0.2) could be bound for the wrong-address fault.
  bool other_address_ok() const { return other_fd_ >= 0; }

 private:
  void Run();

  ModuleSim& module_;
  int fd_ = -1;
  int other_fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tarn::sim
