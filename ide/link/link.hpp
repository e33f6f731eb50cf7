// The board link: serial and UDP exchanges with the module, port choice and unit detection,
// the module commands, the debugger's memory cache and flash writing.
//
// Synchronous: every call blocks on its port or socket with a deadline (the environment runs
// the link on a worker thread). All adapters (port, socket, clock, port list, user interface,
// settings) are owned by the caller and must outlive the link.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "clock.hpp"
#include "datagram_socket.hpp"
#include "eth_device.hpp"
#include "frame_codec.hpp"
#include "hardware_type.hpp"
#include "link_result.hpp"
#include "link_activity.hpp"
#include "link_settings.hpp"
#include "link_texts.hpp"
#include "link_ui.hpp"
#include "port_list.hpp"
#include "serial_port.hpp"

namespace tarn::link {

// One entry of the interface list: "OFF", one per serial port, "ETH%d" per found unit.
struct InterfaceEntry {
  enum class Kind { Off, Serial, Ethernet };
  Kind kind = Kind::Off;
  std::string text;
  std::string port;   // Serial: the port's name
  TEthDevice device;  // Ethernet: an owned copy
};

// Results of ReadMemory.
enum MemoryReadResult : int { kMemOk = 0, kMemRange = 1, kMemBusy = 2, kMemFailed = 3 };

struct LinkDeps {
  SerialPort& port;
  DatagramSocket& socket;
  Clock& clock;
  PortList& ports;
  LinkUi& ui;
  LinkSettingsStore& settings;
};

class Link {
 public:
  static constexpr size_t kReplyLimit = 8192;
  static constexpr size_t kMemCacheWords = 131072;

  explicit Link(const LinkDeps& deps, LinkOptions options = {});
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // ---- settings and hooks
  void SetLanguage(Language lang) { lang_ = lang; }
  Language language() const { return lang_; }
  LinkOptions& options() { return options_; }
  // Receives everything the module writes outside a reply (NUL bytes included): what waited
  // before a command, what followed a reply's tail, and what the output poll reads. It is
  // called on the link's thread, also from inside an exchange, and must not start another one.
  void SetModuleOutputHandler(std::function<void(std::string_view)> handler) {
    output_handler_ = std::move(handler);
  }
  // Receives every search reply (command byte 1) the UDP socket gets.
  void SetSearchReplyHandler(std::function<void(const Datagram&)> handler) {
    search_handler_ = std::move(handler);
  }
  // Told when the interface list changed (and which entry is chosen, -1 none).
  void SetInterfaceListHandler(
      std::function<void(const std::vector<InterfaceEntry>&, int)> handler) {
    list_handler_ = std::move(handler);
  }

  // A flag that, once set, ends every wait of the link at once: exchanges fail with
  // lrPortClosed, pauses and the waits for a unit end early. The worker sets it to stop a job
  // (the environment closes). Waits then run in slices, so that the flag is seen soon.
  void SetAbortFlag(std::shared_ptr<const std::atomic<bool>> flag) { abort_ = std::move(flag); }
  bool Aborted() const { return abort_ && abort_->load(); }

  // Where the link notes what it is doing (the exchange it waits in, a unit it waits for), for
  // an account of a job that does not end; none: nothing is noted.
  void SetActivity(std::shared_ptr<LinkActivity> activity) { activity_ = std::move(activity); }

  // Told when com_state() changed, also in the middle of a job (the lamp follows the port while
  // a box of the job waits). Called on the link's thread.
  void SetStateHandler(std::function<void()> handler) { state_handler_ = std::move(handler); }

  // ---- serial framing and exchange
  TLinkResult SendCommand(const uint8_t* command, size_t count, int timeout_ms);
  TLinkResult SendCommand(std::string_view command, int timeout_ms) {
    return SendCommand(reinterpret_cast<const uint8_t*>(command.data()), command.size(),
                       timeout_ms);
  }
  // SendCommand that shows an echo mismatch itself.
  TLinkResult ExecCommand(std::string_view command, int timeout_ms);
  // Writes one frame without waiting (the debugger's stop request).
  TLinkResult SendRawLine(std::string_view text);
  void ShowLinkError(int result);
  // The module-output poll (when the port has bytes): hands waiting bytes to the output
  // handler while the serial link is open and no exchange waits, in blocks of at most 8192
  // bytes and at most kPollBudget bytes a poll. True when it stopped at the budget (more may
  // wait: poll again).
  bool PollModuleOutput();
  static constexpr size_t kPollBudget = 256 * 1024;

  // ---- UDP link
  TLinkResult ExecUdpCommand(int number, const std::string* text, bool keep, bool broadcast,
                             int timeout_ms, size_t extra);
  TLinkResult SendUdpCommand(int number, const uint8_t* bytes, size_t bytes_len, bool broadcast,
                             int timeout_ms, size_t payload_len);
  void HoldUdpServer(int kind, int ticks);
  void ReleaseUdpServer(int kind);
  // The UDP hold timer's tick (every 100 ms while udp_timer_running()); also hands arrived
  // search replies on.
  void UdpTimerTick();
  // Between exchanges (a datagram arrived): hands arrived search replies on, drops the rest.
  void PollDatagrams() { DrainDatagrams(); }
  // Broadcasts the search request and holds the socket for 20 ticks.
  bool BroadcastSearch();

  // ---- ports and unit detection
  void InitLink();
  void ReadSystemPorts();
  void BuildPortList();
  void RefreshPorts();
  void TakeEthDevices(const std::vector<TEthDevice>& found);
  // Makes the interface-list entry with this text the link's unit when it is an Ethernet one
  // (the serial port is closed, as SelectEthDevice does).
  void SelectComboInterface(const std::string& entry_text);
  void SelectEthDevice(const TEthDevice& device);
  // Chooses the serial port by name; "" chooses "OFF".
  int SetComm(const std::string& port);
  // The interface combo's choice: an "ETH" entry selects its unit, any other SetComm.
  void ChooseInterface(size_t index);
  void ToggleCOM();
  // Closes the serial port for the terminal window, which opens it next (com_state 0); the
  // link's actions then say so in place of a closed port. Taking the port back (ToggleCOM) or
  // choosing another ends the lending.
  void LendPort();
  bool port_lent() const { return port_lent_; }
  // How often the serial port was opened: a port opened anew may lead to another unit (or the
  // same unit after it was unplugged).
  unsigned port_opens() const { return port_opens_; }
  void PortOpen();
  void PortCheckTout();
  void PortCheck();
  // Tries again to open a port that could not be opened (another program held it): the
  // worker calls it about once a second, so the link opens the port as soon as it is free.
  void RetryPortOpen();
  // True while a chosen port could not be opened although it is there (another program holds
  // it): RetryPortOpen has something to try. A missing port is opened again when its device
  // comes (PollDeviceChange).
  bool PortOpenRetryWanted() const {
    return !eth_device_ && com_state_ == 1 && !port_.PortName().empty() &&
           port_.OpenFailure() != SerialPort::Failure::Missing;
  }
  bool SearchUnit();
  bool DetectUnit(int timeout_ms, bool show_errors, int& hardware_id);
  TLinkResult QueryHardwareId(int timeout_ms, int& hardware_id);
  void PulseResetLines();
  // Waits for the 32-bit unit's USB port to go and come back; on time-out IDS_93 is shown when
  // `report_timeout`, else the port is opened again if it is there.
  int TransitOrska(int timeout_ms, bool report_timeout = true);

  // ---- module commands
  int GetParam(int n);
  int GetHardwareId();
  int GetVersionInfo(VersionInfo& info);
  void ShowHardwareVersion();
  int InputPin(std::string& pin, const std::string& caption_key);
  int PinLogin();
  bool SetPin();
  bool ClearPin();
  TLinkResult UdpGetInfo(uint8_t out[24]);
  TLinkResult ReadOptions(int offset, int count, uint8_t* out);
  TLinkResult WriteOptions(int offset, int count, const uint8_t* bytes);
  int StartInterpreter(bool show_errors);
  int StartBootloader();
  // Asks an Ethernet unit until its bootloader answers (IDS_93 when it does not in time).
  bool AwaitUdpBootloader(int timeout_ms);
  // True when the module was reset (the environment marks the program not transferred anyway).
  bool ResetModule();
  void ClearMemoryCache();
  int ReadMemory(uint32_t address, uint32_t count, uint8_t* out);
  int WriteMemory(uint32_t address, uint32_t count, const uint8_t* bytes);
  // Sends the breakpoint table when `bp_changed`; clears it only when the module took it.
  int SetBreakpoints(const std::vector<uint32_t>& addresses, bool& bp_changed, int& hardware_id);
  // True when the run command was accepted.
  bool RunProgram(int mode, int flag);
  void SendLine(std::string_view text);
  bool IsOrskaUnit() const { return hardware_type_ == ORSKA; }
  bool IsSerialLinkOpen() const { return com_state_ == 2 && !eth_device_; }

  // ---- flash writing
  int WriteFlash(int hardware_id, const std::vector<uint8_t>& image, int start, int total);
  int WriteInterpreter(const std::vector<uint8_t>& image, int length);
  int WriteFlashBlocks(const std::vector<uint8_t>& data, size_t offset, int count, int first,
                       int size);
  TLinkResult WriteFlashBlock(const uint8_t* bytes, int size, int number);
  void UploadFile(const std::string& path);

  // ---- for work built on the commands (the program transfer)
  LinkUi& ui() { return ui_; }
  // A pause of the link's clock (scaled like every time-out).
  void Sleep(int ms) { Pause(ms); }
  // Shows a failed exchange's result unless ExecCommand showed it already (an echo mismatch).
  void ShowFailure(int result) { ReportFailure(result); }
  // The UDP socket for a flash write over Ethernet; the caller deactivates it afterwards.
  bool ActivateSocket() { return socket_.IsActive() || socket_.Activate(); }
  void DeactivateSocket() {
    if (socket_.IsActive()) socket_.Deactivate();
  }

  // ---- state (read by the environment and the tests)
  const std::string& reply() const { return reply_; }
  size_t reply_len() const { return reply_.size(); }
  bool link_idle() const { return link_idle_; }
  int link_mode() const { return link_mode_; }
  int decoder_state() const { return decoder_.state(); }
  int com_state() const { return com_state_; }
  // Why the chosen port is not open (com_state 1), in the link's language; "" otherwise.
  const std::string& port_problem() const { return port_problem_; }
  const std::optional<std::string>& com_port() const { return com_port_; }
  int baud() const { return baud_; }
  const std::optional<TEthDevice>& eth_device() const { return eth_device_; }
  const std::set<std::string>& com_ports() const { return com_ports_; }
  const std::vector<InterfaceEntry>& eth_list() const { return eth_list_; }
  // The entry of eth_list() in use, -1 none.
  int selected_entry() const { return SelectedEntryIndex(); }
  int hardware_type() const { return hardware_type_; }
  bool mem_busy() const { return mem_busy_; }
  uint16_t mem_cache(uint32_t address) const { return mem_cache_[address]; }
  int udp_result() const { return udp_result_; }
  size_t udp_reply_len() const { return udp_reply_len_; }
  int udp_hold() const { return udp_hold_; }
  int udp_hold_ticks() const { return udp_hold_ticks_; }
  bool udp_timer_running() const { return udp_timer_running_; }

 private:
  static constexpr int kAbortSliceMs = 50;
  int Scaled(int ms) const;
  void Pause(int ms);
  // How long one wait of an exchange may block: all that is left, or a slice while an abort
  // flag is set.
  int WaitSlice(uint64_t left_ms) const;
  void Note(std::string what) {
    if (activity_) activity_->Note(std::move(what));
  }
  void Message(BoxKind kind, const std::string& key, const std::string& arg = {});
  void MessageInt(BoxKind kind, const std::string& key, int value);
  std::string Text(const std::string& key) const { return LinkText(key, lang_); }
  // Shows a failed exchange's result unless ExecCommand showed it already.
  void ReportFailure(int result);
  void HandToOutput(const char* data, size_t count);
  void DrainInputToOutput();
  int TestReplyTails(const std::string& frame);
  bool CutStatusLine(const std::string& frame, size_t& line_start);
  bool AcceptDatagram(const Datagram& d, int number, bool broadcast);
  void DrainDatagrams();
  void NotifyList();
  int SelectedEntryIndex() const;
  void SetComState(int state);
  void SetPortProblem(const std::string& text);
  std::string OpenFailureText() const;
  // The port closed itself (its device went away): the link is closed, the next device change
  // or time-out check tries again.
  void PortLost();
  bool ReadMemoryChunk(uint32_t a, uint32_t n, uint8_t* out);
  bool WriteMemoryChunk(uint32_t a, uint32_t n, const uint8_t* bytes);
  void Progress(bool visible, int position, const std::string& text, ProgressColour colour);

  SerialPort& port_;
  DatagramSocket& socket_;
  Clock& clock_;
  PortList& ports_;
  LinkUi& ui_;
  LinkSettingsStore& settings_;
  LinkOptions options_;
  Language lang_ = Language::German;

  std::function<void(std::string_view)> output_handler_;
  std::function<void(const Datagram&)> search_handler_;
  std::function<void(const std::vector<InterfaceEntry>&, int)> list_handler_;
  std::function<void()> state_handler_;
  std::shared_ptr<const std::atomic<bool>> abort_;
  std::shared_ptr<LinkActivity> activity_;

  // serial exchange
  std::string reply_;
  bool link_idle_ = true;
  int link_mode_ = 0;
  ReplyDecoder decoder_;

  // ports
  std::optional<std::string> com_port_;  // none: nothing chosen yet; "": "OFF"
  std::optional<std::string> term_port_;
  int com_state_ = 0;
  bool port_lent_ = false;
  unsigned port_opens_ = 0;
  std::string port_problem_;
  int baud_ = 115200;
  std::set<std::string> com_ports_;
  std::vector<InterfaceEntry> eth_list_{InterfaceEntry{InterfaceEntry::Kind::Off, "OFF", {}, {}}};
  std::optional<TEthDevice> eth_device_;
  int hardware_type_ = 0;

  // memory
  bool mem_busy_ = false;
  std::vector<uint16_t> mem_cache_;

  // UDP
  int udp_result_ = 0;
  size_t udp_reply_len_ = 0;
  int udp_hold_ = 0;
  int udp_hold_ticks_ = 0;
  bool udp_timer_running_ = false;
  // While a new MAC address is written: the module may answer under it already.
  std::optional<std::array<uint8_t, 6>> new_mac_;
};

}  // namespace tarn::link
