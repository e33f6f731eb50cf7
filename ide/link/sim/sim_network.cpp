#include "sim_network.hpp"

#include <cstdio>

namespace tarn::sim {

ModuleConfig EthernetUnitConfig() {
  ModuleConfig c;
  c.hardware_id = 0x0401;
  c.eth.hardware_id = 0x0401;
  c.mode = 1;
  return c;
}

ModuleConfig NumberedUnit(const ModuleConfig& base, int number) {
  ModuleConfig c = base;
  c.eth.ip = {127, 0, 0, static_cast<uint8_t>(number)};
  c.eth.mac[5] = static_cast<uint8_t>(number);
  c.eth.name.fill('\0');
  std::snprintf(c.eth.name.data(), c.eth.name.size(), "sim%d", number);
  return c;
}

SimNetwork::SimNetwork(int count, const ModuleConfig& base, uint16_t port, bool with_pty) {
  // A free port is taken by the first unit's own address; another program may bind it on the
  // any-address in between, so a network that cannot share it tries another port.
  for (int attempt = 0; attempt < (port == 0 ? 5 : 1); ++attempt) {
    units_.clear();
    port_ = port;
    for (int n = 1; n <= count; ++n) {
      Unit u;
      u.config = NumberedUnit(base, n);
      u.module = std::make_unique<ModuleSim>(u.config);
      u.udp = std::make_unique<UdpModule>(*u.module, u.config.eth.ip, port_);
      if (port_ == 0) port_ = u.udp->port();
      if (with_pty) u.pty = std::make_unique<PtyModule>(*u.module);
      units_.push_back(std::move(u));
    }
    if (ok()) return;
  }
}

bool SimNetwork::ok() const {
  for (const Unit& u : units_)
    if (!u.udp->ok() || u.udp->port() != port_ || (u.pty && !u.pty->ok())) return false;
  return !units_.empty();
}

}  // namespace tarn::sim
