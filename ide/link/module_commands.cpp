// The module commands: parameters, versions, PIN, option block, interpreter and bootloader,
// reset, breakpoints and the run command.
#include <algorithm>

#include "byte_utils.hpp"
#include "hardware_type.hpp"
#include "link.hpp"

namespace tarn::link {

int Link::GetParam(int n) {
  TLinkResult r = ExecCommand(FormatText("GP%02d", n), 500);
  if (r != lrOk) {
    ReportFailure(r);
    return -1;
  }
  std::optional<uint32_t> v = ParseParamReply(reply_);
  if (!v) {  // a short or malformed reply is an error, never a value
    ShowLinkError(lrErrorReply);
    return -1;
  }
  return static_cast<int>(*v & 0xFFFF);
}

int Link::GetHardwareId() {
  int id = 0;
  return DetectUnit(500, true, id) ? id : -1;
}

static std::string VersionText(int v) {
  return FormatText("%2x.%02x", (v >> 8) & 0xFF, v & 0xFF);
}

int Link::GetVersionInfo(VersionInfo& info) {
  int id = 0, boot = 0, interp = 0;
  if (eth_device_) {
    id = eth_device_->hardware_id;
    boot = eth_device_->bootloader_version;
    interp = eth_device_->interpreter_version;
    if (id >= kFirstRefusedHardwareId) return -1;
  } else {
    if (!DetectUnit(500, true, id)) return 1;
    if (id >= kFirstRefusedHardwareId) return -1;
    bool missing = false;
    if (HardwareTypeOf(id) == ORSKA) {
      if (link_mode_ == 0 && !StartInterpreter(false)) missing = true;
      boot = GetParam(missing ? 0 : 7);
    } else {
      if (link_mode_ == 1) ExecCommand("RE", 500);
      boot = GetParam(0);
      ExecCommand("GO", 500);
      if (!DetectUnit(500, true, id)) return -3;
      missing = link_mode_ == 0;
    }
    if (boot < 0) return -1;
    interp = missing ? 0 : GetParam(0);
    if (interp < 0) return -1;
  }
  const int type = HardwareTypeOf(id);
  info.hardware_id = id;
  info.bootloader = VersionText(boot);
  info.hardware = HardwareDisplayName(type);
  info.revision = FormatText("%02x", HardwareRevisionOf(id));
  info.interpreter = interp == 0 ? "---" : VersionText(interp);
  if (type == ORSKA)
    info.connection = eth_device_ ? "Ethernet" : Text("IDS_32");
  else
    info.connection = Text("IDS_33") + (baud_ == 38400    ? "  (38.4kbd)"
                                        : baud_ == 115200 ? "  (115kbd)"
                                                          : "");
  return 0;
}

void Link::ShowHardwareVersion() {
  VersionInfo info;
  if (GetVersionInfo(info) == 0) ui_.ShowHardwareInfo(info);
}

int Link::InputPin(std::string& pin, const std::string& caption_key) {
  for (;;) {
    pin.clear();
    if (!ui_.InputText(Text(caption_key), Text("IDS_34"), pin)) return 0;
    if (pin.empty()) {
      Message(BoxKind::Warning, "IDS_35");
      continue;
    }
    if (Utf8Length(pin) > 6) {
      Message(BoxKind::Warning, "IDS_36");
      continue;
    }
    pin = Utf8ToLatin1(pin);
    while (pin.size() < 6) pin += '$';
    return 1;
  }
}

int Link::PinLogin() {
  TLinkResult r = ExecCommand("GP01", 500);
  if (r != lrOk && r != lrLocked && options_.reset_pulse_auto_connect) {
    PulseResetLines();
    r = ExecCommand("GP01", 500);
  }
  if (r != lrOk && r != lrLocked) return 0;
  if (link_mode_ == 0) {
    ExecCommand("GO", 500);
    if (reply_ != "GO=0000\r") {
      Message(BoxKind::Warning, "IDS_40");
      return 0;
    }
  }
  for (;;) {
    std::string pin;
    if (!InputPin(pin, "IDS_41")) return 0;
    r = ExecCommand("LP" + pin, 500);
    if (r == lrLocked) {
      Message(BoxKind::Error, "IDS_43");
      continue;
    }
    if (r == lrOk) return 1;
    ReportFailure(r);
    return 0;
  }
}

bool Link::SetPin() {
  if (!StartInterpreter(true)) return false;
  std::string pin;
  if (!InputPin(pin, "IDS_71")) return false;
  TLinkResult r = ExecCommand("CP" + pin, 500);
  if (r != lrOk) {
    ReportFailure(r);
    return false;
  }
  Message(BoxKind::Information, "IDS_73");
  return true;
}

bool Link::ClearPin() {
  if (!StartInterpreter(true)) return false;
  TLinkResult r = ExecCommand("DP", 500);
  if (r != lrOk) {
    ReportFailure(r);
    return false;
  }
  Message(BoxKind::Information, "IDS_75");
  return true;
}

TLinkResult Link::UdpGetInfo(uint8_t out[24]) {
  TLinkResult r = ExecUdpCommand(8, nullptr, false, false, 800, 34);
  if (r != lrOk) return r;
  if (reply_.size() < 24) return lrErrorReply;
  std::copy(reply_.begin(), reply_.begin() + 24, out);
  return lrOk;
}

TLinkResult Link::ReadOptions(int offset, int count, uint8_t* out) {
  if (count < 0) return lrParameter;
  const std::string text = FormatText("RO%02x%2x", offset & 0xFF, count & 0xFF);
  TLinkResult r =
      eth_device_ ? ExecUdpCommand(2, &text, false, true, 800, 250) : ExecCommand(text, 500);
  if (r != lrOk) return r;
  // Two digits per byte, all of them there: a short or malformed reply gives no values at all.
  if (reply_.size() < static_cast<size_t>(count) * 2) return lrErrorReply;
  std::vector<uint8_t> values(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::optional<uint32_t> v =
        ParseHexExact(std::string_view(reply_).substr(static_cast<size_t>(i) * 2, 2));
    if (!v) return lrErrorReply;
    values[static_cast<size_t>(i)] = static_cast<uint8_t>(*v);
  }
  std::copy(values.begin(), values.end(), out);
  return lrOk;
}

TLinkResult Link::WriteOptions(int offset, int count, const uint8_t* bytes) {
  // The text is built for at most 56 bytes; a longer write is refused, not cut.
  if (count < 0 || count > 56) return lrParameter;
  std::string text = offset == -42 ? FormatText("WO%02x%2x", 0xFE, 0xEF)
                                   : FormatText("WO%02x%2x", offset & 0xFF, count);
  for (int i = 0; i < count; ++i) text += FormatText("%02x", bytes[i]);
  if (!eth_device_) return ExecCommand(text, 500);
  // A module that takes a new MAC address answers under that address.
  if (offset == -42 && count == 6) {
    new_mac_.emplace();
    std::copy(bytes, bytes + 6, new_mac_->begin());
  }
  TLinkResult r = ExecUdpCommand(3, &text, false, true, 800, 0);
  new_mac_.reset();
  return r;
}

int Link::StartInterpreter(bool show_errors) {
  int id = 0;
  if (!DetectUnit(500, show_errors, id)) return 0;
  hardware_type_ = HardwareTypeOf(id);
  if (link_mode_ != 0) return 1;
  if (eth_device_) {
    if (ExecUdpCommand(6, nullptr, false, false, 800, 0) == lrOk) return 1;
    if (show_errors) Message(BoxKind::Warning, "IDS_40");
    return 0;
  }
  TLinkResult r = ExecCommand("GO", 1000);
  if (r != lrOk || reply_.compare(0, 8, "GO=0000\r") != 0) {
    if (show_errors) Message(BoxKind::Warning, "IDS_40");
    return 0;
  }
  if (HardwareTypeOf(id) == ORSKA && TransitOrska(4000) != 0) return 0;
  return 1;
}

int Link::StartBootloader() {
  int id = 0;
  if (!DetectUnit(500, true, id)) return 0;
  if (link_mode_ != 1) return 1;
  if (eth_device_) {
    // The unit is reached over Ethernet: the switch and the wait go to it there. The serial
    // port is not the unit's (it is closed while an Ethernet unit is selected).
    ExecUdpCommand(kUdpStartBootloader, nullptr, false, false, 800, 0);
    return AwaitUdpBootloader(4000) ? 1 : 0;
  }
  ExecCommand("GB", 500);
  return TransitOrska(4000) == 0 ? 1 : 0;
}

bool Link::AwaitUdpBootloader(int timeout_ms) {
  const uint64_t start = clock_.NowMs();
  const uint64_t timeout = static_cast<uint64_t>(Scaled(timeout_ms));
  // Every reply tells what runs on the unit; the information record is asked until its
  // bootloader answers.
  while (link_mode_ != 0) {
    if (Aborted() || clock_.NowMs() - start >= timeout) {
      Message(BoxKind::Warning, "IDS_93");
      return false;
    }
    Pause(200);
    ExecUdpCommand(8, nullptr, false, false, 800, 34);
  }
  return true;
}

bool Link::ResetModule() {
  if (!ui_.AskYesNo(BoxKind::Warning, "IDS_78", Text("IDS_78"))) return false;
  int id = 0;
  if (!DetectUnit(500, true, id)) return false;
  const int type = HardwareTypeOf(id);
  if (type > CHIP_COUNT) return false;
  TLinkResult r;
  if (type == ORSKA) {
    if (link_mode_ == 1 && !StartBootloader()) GetHardwareId();
    if (link_mode_ == 1) return false;
    if (eth_device_) {
      r = ExecUdpCommand(7, nullptr, false, false, 800, 0);
    } else {
      r = ExecCommand("RD", 500);
      if (r == lrOk) TransitOrska(2000);
    }
    if (r != lrOk) ReportFailure(r);
  } else {
    if (link_mode_ != 0 || StartInterpreter(false)) {
      TLinkResult kp = ExecCommand("KP", 500);
      if (kp != lrOk) ReportFailure(kp);
      ExecCommand("RE", 500);
    }
    r = ExecCommand("RL", 500);
  }
  if (r != lrOk) return false;
  Message(BoxKind::Information, "IDS_84");
  return true;
}

int Link::SetBreakpoints(const std::vector<uint32_t>& addresses, bool& bp_changed,
                         int& hardware_id) {
  if (!bp_changed) return 1;
  if (!DetectUnit(500, true, hardware_id)) return 0;
  std::string text = FormatText("SB %02X", static_cast<unsigned>(addresses.size()));
  for (uint32_t a : addresses) text += FormatText(" %06X", a);
  TLinkResult r = ExecCommand(text, 500);
  if (link_mode_ == 0) {  // the bootloader answered: start the interpreter and send again
    if (!StartInterpreter(true)) return 0;
    r = ExecCommand(text, 500);
  }
  if (r != lrOk) {  // the table was not taken: it stays to be sent
    ReportFailure(r);
    return 0;
  }
  bp_changed = false;
  return 1;
}

bool Link::RunProgram(int mode, int flag) {
  if (!StartInterpreter(true)) return false;
  TLinkResult r = ExecCommand(FormatText("GO %02X %02X", mode & 0xFF, flag & 0xFF), 500);
  if (r != lrOk) {
    ReportFailure(r);
    return false;
  }
  return true;
}

void Link::SendLine(std::string_view text) {
  TLinkResult r = ExecCommand(text, 500);
  if (r != lrOk) ReportFailure(r);
}

}  // namespace tarn::link
