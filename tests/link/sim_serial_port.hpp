// The module simulator behind the link's SerialPort interface, in virtual time: what the
// module writes becomes readable at the virtual moment it is due. Also the port list and the
// device events of a module whose USB port goes away and comes back when it re-enumerates.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "fake_clock.hpp"
#include "module_sim.hpp"
#include "port_list.hpp"
#include "serial_port.hpp"

namespace tarn::sim {

class SimSerialPort : public link::SerialPort {
 public:
  SimSerialPort(ModuleSim& module, FakeClock& clock, std::string device = "/dev/ttySIM0");

  void SetPortName(const std::string& name) override { name_ = name; }
  std::string PortName() const override { return name_; }
  void SetBaudRate(int baud) override { baud_ = baud; }
  int BaudRate() const override { return baud_; }
  bool Open() override;
  void Close() override { open_ = false; }
  bool IsOpen() const override;
  void ClearInput() override;
  bool Write(const uint8_t* data, size_t count) override;
  size_t BytesAvailable() override;
  size_t Read(uint8_t* data, size_t max) override;
  bool WaitReadable(int timeout_ms) override;
  void SetRts(bool on) override {
    lines.push_back(std::string("RTS=") + (on ? "1" : "0") + "@" + std::to_string(clock_.NowMs()));
  }
  void SetDtr(bool on) override {
    lines.push_back(std::string("DTR=") + (on ? "1" : "0") + "@" + std::to_string(clock_.NowMs()));
  }

  // Whether the module's device exists now (it is away for `reenumerate_ms` after a switch).
  bool Present();
  // Puts bytes on the line as if the module wrote them now (its own output).
  void Inject(const std::string& bytes, int delay_ms = 0);

  const std::string device;
  int reenumerate_ms = 300;
  bool open_fails = false;
  std::vector<std::pair<uint64_t, std::string>>
      writes;                      // (virtual time, bytes) of every Write call
  std::vector<std::string> lines;  // modem line changes

 private:
  void Schedule(const std::vector<Emission>& e);
  void Deliver();

  ModuleSim& module_;
  FakeClock& clock_;
  std::string name_;
  int baud_ = 115200;
  bool open_ = false;
  int seen_reenumerations_ = 0;
  uint64_t gone_from_ = 0;
  uint64_t absent_until_ = 0;
  bool close_pending_ = false;
  std::deque<std::pair<uint64_t, std::string>> pending_;
  std::string rx_;
};

// Port list of the simulator: the port's device while present; a change for every removal
// and arrival of the device.
class SimPortList : public link::PortList {
 public:
  explicit SimPortList(SimSerialPort& port) : port_(port), last_present_(port.Present()) {}
  std::vector<std::string> AvailablePorts() override;
  bool PollDeviceChange() override;
  std::vector<std::string> extra_ports;

 private:
  SimSerialPort& port_;
  bool last_present_;
};

}  // namespace tarn::sim
