// The link's port choice: interface list, opening, closing and re-checking the serial port.
#include "link.hpp"

namespace tarn::link {

void Link::InitLink() {
  mem_busy_ = false;
  reply_.clear();
  link_idle_ = true;
  baud_ = 115200;
  port_lent_ = false;
  SetComState(0);
  com_port_ = settings_.ReadString(kActComKey);
  term_port_ = settings_.ReadString(kTermComKey);
  // The stored ports may be paths the system does not list: they are watched like typed ones.
  if (com_port_) ports_.WatchPath(*com_port_);
  if (term_port_) ports_.WatchPath(*term_port_);
  ReadSystemPorts();
  BuildPortList();
  if (com_port_) SetComm(*com_port_);  // nothing stored yet: nothing is chosen
  ToggleCOM();
}

void Link::ReadSystemPorts() {
  com_ports_.clear();
  if (com_port_ && !com_port_->empty()) com_ports_.insert(*com_port_);
  if (term_port_ && !term_port_->empty()) com_ports_.insert(*term_port_);
  for (const std::string& p : ports_.AvailablePorts())
    if (!p.empty()) com_ports_.insert(p);
}

void Link::BuildPortList() {
  std::vector<InterfaceEntry> list;
  list.push_back(eth_list_.front());
  for (const std::string& p : com_ports_)
    list.push_back(InterfaceEntry{InterfaceEntry::Kind::Serial, p, p, {}});
  for (const InterfaceEntry& e : eth_list_)
    if (e.kind == InterfaceEntry::Kind::Ethernet) list.push_back(e);
  eth_list_ = std::move(list);
  NotifyList();
}

void Link::RefreshPorts() {
  ReadSystemPorts();
  BuildPortList();
}

int Link::SelectedEntryIndex() const {
  for (size_t i = 0; i < eth_list_.size(); ++i) {
    const InterfaceEntry& e = eth_list_[i];
    if (eth_device_) {
      if (e.kind == InterfaceEntry::Kind::Ethernet && e.device == *eth_device_)
        return static_cast<int>(i);
    } else if (com_port_ && ((e.kind == InterfaceEntry::Kind::Off && com_port_->empty()) ||
                             (e.kind == InterfaceEntry::Kind::Serial && e.port == *com_port_))) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void Link::NotifyList() {
  if (list_handler_) list_handler_(eth_list_, SelectedEntryIndex());
}

void Link::TakeEthDevices(const std::vector<TEthDevice>& found) {
  std::erase_if(eth_list_,
                [](const InterfaceEntry& e) { return e.kind == InterfaceEntry::Kind::Ethernet; });
  int i = 1;
  for (const TEthDevice& d : found)
    eth_list_.push_back(
        InterfaceEntry{InterfaceEntry::Kind::Ethernet, FormatText("ETH%d", i++), {}, d});
  NotifyList();
}

void Link::SelectComboInterface(const std::string& entry_text) {
  // As when the unit is chosen in the interface combo, the serial port is closed: what the
  // link sends to the serial port meanwhile (the switch to the bootloader, the resync, "RL")
  // must not reach another module that may sit on it.
  for (const InterfaceEntry& e : eth_list_)
    if (e.kind == InterfaceEntry::Kind::Ethernet && e.text == entry_text) {
      const TEthDevice device = e.device;
      SelectEthDevice(device);
      return;
    }
}

void Link::SelectEthDevice(const TEthDevice& device) {
  port_lent_ = false;
  port_.Close();
  eth_device_ = device;
  SetComState(2);
}

void Link::ChooseInterface(size_t index) {
  if (index >= eth_list_.size()) return;
  const InterfaceEntry e = eth_list_[index];
  if (e.kind == InterfaceEntry::Kind::Ethernet)
    SelectEthDevice(e.device);
  else
    SetComm(e.kind == InterfaceEntry::Kind::Serial ? e.port : std::string());
}

int Link::SetComm(const std::string& n) {
  eth_device_.reset();
  port_lent_ = false;
  // However it was chosen (typed, from the list, restored at start-up, found by the search),
  // the port is watched for its unplugging and replugging.
  ports_.WatchPath(n);
  port_.SetRts(false);
  port_.SetDtr(false);
  if (!n.empty() && n == port_.PortName() && port_.IsOpen()) return 0;
  if (port_.IsOpen()) port_.Close();
  if (!n.empty()) {
    if (com_port_ && com_port_->empty()) SetComState(2);  // no port before
    port_.SetBaudRate(baud_);
    port_.SetPortName(n);
  } else {
    SetComState(0);
  }
  com_port_ = n;
  settings_.WriteString(kActComKey, n);
  if (!n.empty() && com_ports_.insert(n).second)
    BuildPortList();
  else
    NotifyList();
  if (com_state_ != 0) PortOpen();
  return 0;
}

void Link::ToggleCOM() {
  if (eth_device_) return;
  port_lent_ = false;
  if (com_state_ == 0 && !(com_port_ && com_port_->empty())) {
    PortOpen();
  } else {
    port_.Close();
    SetComState(0);
  }
}

void Link::LendPort() {
  if (eth_device_) return;
  port_.Close();
  SetComState(0);
  port_lent_ = true;
}

void Link::PortOpen() {
  if (!port_.PortName().empty() && port_.Open()) {
    ++port_opens_;
    SetPortProblem({});
    SetComState(2);
  } else {
    port_.Close();
    SetPortProblem(OpenFailureText());
    SetComState(1);
  }
}

std::string Link::OpenFailureText() const {
  const std::string name = port_.PortName();
  switch (port_.OpenFailure()) {
    case SerialPort::Failure::InUse: return FormatText(Text("IDS_1004").c_str(), name.c_str());
    case SerialPort::Failure::Missing: return FormatText(Text("IDS_1005").c_str(), name.c_str());
    case SerialPort::Failure::Other:
      return FormatText(Text("IDS_1006").c_str(), name.c_str(), port_.OpenFailureText().c_str());
    case SerialPort::Failure::None: break;
  }
  return {};
}

void Link::SetPortProblem(const std::string& text) {
  if (text == port_problem_) return;
  port_problem_ = text;
  if (state_handler_) state_handler_();
}

void Link::RetryPortOpen() {
  if (!eth_device_ && com_state_ == 1) PortOpen();
}

void Link::SetComState(int state) {
  if (state != 1) SetPortProblem({});
  if (state == com_state_) return;
  com_state_ = state;
  if (state_handler_) state_handler_();
}

void Link::PortLost() {
  if (!eth_device_ && com_state_ == 2) SetComState(1);
}

void Link::PortCheckTout() {
  if (eth_device_) return;
  if (com_state_ == 2) {
    port_.Close();
    PortOpen();
  } else if (com_state_ == 1) {
    PortOpen();
  }
}

void Link::PortCheck() {
  PortCheckTout();
}

}  // namespace tarn::link
