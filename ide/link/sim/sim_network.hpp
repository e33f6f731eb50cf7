// Several simulated units on one network, as the Ethernet search meets them: each its own
// module with its own loopback address (127.0.0.1, 127.0.0.2, ...), MAC and host name, all
// answering at one module port; each optionally on a pseudo-terminal of its own as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "module_sim.hpp"
#include "sim_transports.hpp"

namespace tarn::sim {

// The 32-bit Ethernet unit with its interpreter running.
ModuleConfig EthernetUnitConfig();

// Unit `number` (from 1) made from `base`: address 127.0.0.<number>, the MAC's last byte and
// the host name ("sim<number>") numbered; everything else as in `base`.
ModuleConfig NumberedUnit(const ModuleConfig& base, int number);

class SimNetwork {
 public:
  // `count` units numbered from 1 at `port` (0: a free one). With `with_pty` each unit also
  // gets its pseudo-terminal.
  explicit SimNetwork(int count, const ModuleConfig& base = EthernetUnitConfig(), uint16_t port = 0,
                      bool with_pty = false);
  SimNetwork(const SimNetwork&) = delete;
  SimNetwork& operator=(const SimNetwork&) = delete;

  // Every unit could bind its address and the port (and open its pseudo-terminal).
  bool ok() const;
  uint16_t port() const { return port_; }
  size_t size() const { return units_.size(); }

  ModuleSim& module(size_t i) { return *units_.at(i).module; }
  // The unit's configuration; its `eth` record is what the search reports.
  const ModuleConfig& config(size_t i) const { return units_.at(i).config; }
  UdpModule& udp(size_t i) { return *units_.at(i).udp; }
  // Null without `with_pty`.
  PtyModule* pty(size_t i) { return units_.at(i).pty.get(); }

 private:
  struct Unit {
    ModuleConfig config;
    std::unique_ptr<ModuleSim> module;
    std::unique_ptr<UdpModule> udp;
    std::unique_ptr<PtyModule> pty;
  };
  std::vector<Unit> units_;
  uint16_t port_ = 0;
};

}  // namespace tarn::sim
