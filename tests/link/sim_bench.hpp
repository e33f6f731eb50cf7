// A link wired to the module simulator in virtual time: serial port, datagram socket, clock,
// port list, recording user interface and settings. The tests' common fixture.
#pragma once

#include <memory>
#include <string>

#include "link.hpp"
#include "memory_settings_store.hpp"
#include "recording_ui.hpp"
#include "sim_datagram_socket.hpp"
#include "sim_serial_port.hpp"

namespace tarn::sim {

struct SimBench {
  explicit SimBench(ModuleConfig cfg = {})
      : cfg_copy(cfg), module(cfg), port(module, clock), socket(module, clock), ports(port) {
    link = std::make_unique<link::Link>(link::LinkDeps{port, socket, clock, ports, ui, settings});
    link->SetModuleOutputHandler([this](std::string_view s) { output.append(s); });
  }

  // Chooses the simulator's port and opens it (the user picked it in the interface combo).
  void OpenSerial() {
    link->SetComm(port.device);
    if (link->com_state() != 2) link->ToggleCOM();
  }

  // Selects the simulator's Ethernet unit.
  void SelectEthernet() {
    link::TEthDevice dev = module_config().eth;
    link->SelectEthDevice(dev);
  }

  ModuleConfig module_config() const { return cfg_copy; }

  ModuleConfig cfg_copy;
  ModuleSim module;
  FakeClock clock;
  SimSerialPort port;
  SimDatagramSocket socket;
  SimPortList ports;
  RecordingUi ui;
  link::MemorySettingsStore settings;
  std::unique_ptr<link::Link> link;
  std::string output;
};

}  // namespace tarn::sim
