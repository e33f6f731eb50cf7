// Finding the module: hardware-id query with the baud-rate fallback, reset pulse, the search
// over all ports and the wait for the 32-bit module's port to come back.
#include "byte_utils.hpp"
#include "link.hpp"

namespace tarn::link {

TLinkResult Link::QueryHardwareId(int timeout_ms, int& hardware_id) {
  TLinkResult r = ExecCommand("GP01", timeout_ms);
  if (r == lrTimeout) {
    PortCheckTout();
    if (com_state_ == 1) return r;
    const int other = baud_ == 38400 ? 115200 : 38400;
    port_.SetBaudRate(other);
    ExecCommand("GP01", timeout_ms);
    r = ExecCommand("GP01", timeout_ms);
    if (r != lrOk) {
      port_.SetBaudRate(baud_);
      PortCheckTout();
      if (com_state_ == 1) return r;
    } else {
      baud_ = other;
    }
  }
  if (r != lrOk) return r;
  // Only a well-formed reply gives an id.
  std::optional<uint32_t> id = ParseParamReply(reply_);
  if (!id) return lrErrorReply;
  hardware_id = static_cast<int>(*id & 0xFFFF);
  return lrOk;
}

bool Link::DetectUnit(int timeout_ms, bool show_errors, int& hardware_id) {
  if (eth_device_) {
    hardware_id = eth_device_->hardware_id;
    return true;
  }
  if (com_state_ != 2) {
    if (show_errors && port_lent_) ShowLinkError(lrPortClosed);
    return false;
  }
  TLinkResult r = QueryHardwareId(timeout_ms, hardware_id);
  if (r != lrOk) {
    if (options_.reset_pulse_auto_connect) PulseResetLines();
    r = QueryHardwareId(timeout_ms, hardware_id);
  }
  if (r == lrOk) return true;
  if (show_errors) ReportFailure(r);
  return false;
}

void Link::PulseResetLines() {
  port_.SetRts(true);
  port_.SetDtr(true);
  Pause(20);
  port_.SetRts(false);
  Pause(250);
  port_.SetDtr(false);
}

int Link::TransitOrska(int timeout_ms, bool report_timeout) {
  if (!eth_device_ && com_state_ == 2) {
    port_.Close();
    SetComState(1);
  }
  const uint64_t start = clock_.NowMs();
  const uint64_t timeout = static_cast<uint64_t>(Scaled(timeout_ms));
  Note(FormatText("waiting up to %llu ms for the unit's port to go and come back",
                  static_cast<unsigned long long>(timeout)));
  bool seen_closed = false;
  while (clock_.NowMs() - start < timeout) {
    if (!port_.IsOpen()) seen_closed = true;
    if (seen_closed && port_.IsOpen()) {
      Pause(200);
      return 0;
    }
    // In place of the window's message loop: a device that came or went re-checks the port.
    if (ports_.PollDeviceChange()) PortCheck();
    if (Aborted()) return -1;
    Pause(50);
  }
  if (report_timeout) {
    Message(BoxKind::Warning, "IDS_93");
  } else if (!eth_device_ && com_state_ == 1) {
    // A unit that kept its port (it did not re-enumerate) is there again as it was; one that is
    // still away is opened by the device watch when it comes back.
    PortOpen();
  }
  return -1;
}

bool Link::SearchUnit() {
  ReadSystemPorts();
  BuildPortList();
  Progress(true, 0, {}, ProgressColour::Green);
  const int saved_state = com_state_;
  com_state_ = 2;
  // The ports are asked over the line: a selected Ethernet unit must not answer for each of
  // them. It stays the link's unit when no port answers.
  std::optional<TEthDevice> saved_device;
  saved_device.swap(eth_device_);
  const std::vector<std::string> ports(com_ports_.begin(), com_ports_.end());
  const int count = static_cast<int>(ports.size());
  for (int i = 0; i < count; ++i) {
    port_.Close();
    port_.SetPortName(ports[i]);
    Progress(true, (i * 100 + 100) / count, {}, ProgressColour::Green);
    if (!port_.Open()) {
      port_.Close();
      continue;
    }
    com_state_ = 2;  // an opened port is open for the link, even after an earlier one was lost
    int id = 0;
    if (DetectUnit(500, false, id)) {
      port_.Close();
      Progress(false, 0, {}, ProgressColour::Green);
      com_state_ = saved_state;
      SetComm(ports[i]);
      Message(BoxKind::Information, "IDS_8");
      return true;
    }
  }
  Progress(false, 0, {}, ProgressColour::Green);
  // Back to the chosen port, open again when it was open, so the state tells the truth.
  port_.Close();
  port_.SetPortName(com_port_.value_or(std::string()));
  port_.SetBaudRate(baud_);
  com_state_ = saved_state;
  eth_device_.swap(saved_device);
  if (com_state_ == 2 && !eth_device_) PortOpen();
  if (state_handler_) state_handler_();
  Message(BoxKind::Warning, "IDS_11");
  return false;
}

}  // namespace tarn::link
