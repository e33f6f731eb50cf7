// A link on the real adapters (Qt SerialPort over the simulator's pseudo-terminal, Qt Network
// on loopback, the steady clock) with the module simulator behind them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "condition_wait.hpp"
#include "link.hpp"
#include "memory_settings_store.hpp"
#include "qt_datagram_socket.hpp"
#include "qt_serial_port.hpp"
#include "recording_ui.hpp"
#include "sim_network.hpp"
#include "sim_transports.hpp"

namespace tarn::sim {

// Waits until `done` holds, up to the tests' deadline; false if it never did.
inline bool WaitUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kWaitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The port list of the pseudo-terminal: its path; a device event whenever the module
// re-enumerates (the path itself stays).
class PtyPortList : public link::PortList {
 public:
  PtyPortList(const std::string& path, const ModuleSim& module) : path_(path), module_(module) {}
  std::vector<std::string> AvailablePorts() override { return {path_}; }
  bool PollDeviceChange() override {
    int r = module_.reenumerations();
    if (r == seen_) return false;
    seen_ = r;
    return true;
  }

 private:
  std::string path_;
  const ModuleSim& module_;
  int seen_ = 0;
};

// The real adapters and a link on them, talking to loopback units at `module_port`.
struct RealAdapters {
  void MakeLink(link::PortList& ports, uint16_t module_port, double time_scale = 1.0) {
    link::LinkOptions opt;
    opt.broadcast_address = {127, 255, 255, 255};
    opt.module_port = module_port;
    opt.time_scale = time_scale;
    link =
        std::make_unique<link::Link>(link::LinkDeps{port, socket, clock, ports, ui, settings}, opt);
  }

  link::QtSerialPort port;
  link::QtDatagramSocket socket;
  link::SteadyClock clock;
  RecordingUi ui;
  link::MemorySettingsStore settings;
  std::unique_ptr<link::Link> link;
};

struct RealLinkBench : RealAdapters {
  explicit RealLinkBench(ModuleConfig cfg = {}, double time_scale = 1.0)
      : cfg_copy(cfg), module(cfg), pty(module), udp(module), ports(pty.path(), module) {
    MakeLink(ports, udp.port(), time_scale);
    link->SetModuleOutputHandler([this](std::string_view s) { output.append(s); });
  }

  // The link goes first: it uses the port list and the output below.
  ~RealLinkBench() { link.reset(); }

  bool Ready() const { return pty.ok() && udp.ok(); }

  void OpenSerial() {
    link->SetComm(pty.path());
    if (link->com_state() != 2) link->ToggleCOM();
  }

  void SelectEthernet() { link->SelectEthDevice(cfg_copy.eth); }

  // Polls the module output until it holds `text`, up to the tests' deadline.
  bool WaitForOutput(const std::string& text) {
    return WaitUntil([&] {
      link->PollModuleOutput();
      return output.find(text) != std::string::npos;
    });
  }

  ModuleConfig cfg_copy;
  ModuleSim module;
  PtyModule pty;
  UdpModule udp;
  PtyPortList ports;
  std::string output;
};

// A link on the real adapters facing several Ethernet units on one network (SimNetwork).
struct NetworkLinkBench : RealAdapters {
  explicit NetworkLinkBench(int units = 2) : net(units), ports("", net.module(0)) {
    MakeLink(ports, net.port());
  }
  ~NetworkLinkBench() { link.reset(); }

  // Broadcasts the search and collects the replies for `ms` milliseconds (the hold time
  // ticking as the link's thread would tick it).
  std::vector<link::TEthDevice> Search(int ms = 600) {
    std::vector<link::TEthDevice> found;
    link->SetSearchReplyHandler([&](const link::Datagram& d) {
      if (auto dev = link::ParseSearchReply(d.data.data(), d.data.size())) found.push_back(*dev);
    });
    if (!link->BroadcastSearch()) return found;
    for (int t = 0; t < ms; t += 50) {
      clock.SleepMs(50);
      link->UdpTimerTick();
    }
    link->SetSearchReplyHandler({});
    return found;
  }

  SimNetwork net;
  PtyPortList ports;
};

}  // namespace tarn::sim
