// The module's side of the link, simulated: the protocol engine without any transport, behind
// the link's tests and the tarn_module_sim program.
// It keeps flash, RAM, parameters, PIN, option block, breakpoints and run state, answers the
// serial frames and the UDP datagrams, emits status lines, and injects the faults it is given.
// Thread-safe: transports call it from their own threads while tests set faults and read state.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "eth_device.hpp"
#include "program_script.hpp"

namespace tarn::sim {

// Bytes the module writes, `delay_ms` after the previous piece (the first: after the request).
struct Emission {
  int delay_ms = 0;
  std::string bytes;
};

enum class SerialFaultKind {
  Silence,    // no answer at all
  Delay,      // the whole answer `delay_ms` late
  BadEcho,    // the echo's first byte altered
  ErrorTail,  // echo, then `tail` with the mode digit and CR instead of the reply
  Split,      // the answer cut at `split_at` offsets, pieces `delay_ms` apart
  Flood,      // the echo, then 8192 bytes without a tail
  Payload,    // the echo, `payload` instead of the real one, then "OK"
};

struct SerialFault {
  SerialFaultKind kind = SerialFaultKind::Silence;
  std::string prefix;  // applies to commands beginning with it ("" every command)
  int times = 1;       // number of commands it applies to; -1 for ever
  int delay_ms = 0;
  std::string tail;  // ErrorTail: "??", "?L", "?P", "?I", "?B" or any word
  std::vector<size_t> split_at;
  std::string payload;
};

enum class UdpFaultKind {
  Drop,              // no reply
  Delay,             // the reply `delay_ms` late
  Duplicate,         // the reply twice
  WrongMac,          // first a reply with another MAC, the right one `delay_ms` later
  WrongCommand,      // first a reply with another command number, then the right one
  FromOtherAddress,  // first a reply from another loopback address, then the right one
  Result,            // the reply carries result byte `result`
};

struct UdpFault {
  UdpFaultKind kind = UdpFaultKind::Drop;
  int command = -1;  // -1 every command
  int times = 1;
  int delay_ms = 0;
  int result = 0;
};

struct UdpReply {
  int delay_ms = 0;
  std::vector<uint8_t> data;
  bool from_other_address = false;
};

struct ModuleConfig {
  int hardware_id = 0x0201;
  bool interpreter_present = true;
  int mode = 0;  // 0 bootloader, 1 interpreter
  uint16_t bootloader_version = 0x0102;
  uint16_t interpreter_version = 0x0203;
  std::optional<int> only_baud;  // answers only at this rate
  link::TEthDevice eth{{0x02, 0x54, 0x41, 0x52, 0x4E, 0x01},
                       {127, 0, 0, 1},
                       0x0401,
                       0x0102,
                       0x0203,
                       {'s', 'i', 'm'}};
  int ram_kb = 4;
  uint16_t global_base = 0x0100;
  // The size of an 8-bit module's interpreter; reported as parameter 2 only while the flash
  // holds every block of it, 0 otherwise (a module without it in flash reports none).
  int interpreter_size = 0x1000;
  // The interpreter's start line comes late: not behind the reply to "GO" but inside the reply
  // to the next command, at this byte offset (the reply's length at most).
  std::optional<size_t> late_start_line_at;
};

class ModuleSim {
 public:
  explicit ModuleSim(ModuleConfig config = {});

  // Serial bytes from the link at the line's baud rate; what the module writes back.
  std::vector<Emission> OnSerialBytes(const uint8_t* data, size_t count, int baud);
  // One datagram from the link; the replies.
  std::vector<UdpReply> OnDatagram(const std::vector<uint8_t>& request);

  void AddFault(const SerialFault& f);
  void AddUdpFault(const UdpFault& f);
  void ClearFaults();

  // ---- state, for tests
  std::vector<std::string> Commands() const;  // decoded commands in order (serial and UDP)
  void ClearCommands();
  std::vector<std::string> RawFrames() const;  // serial frames as received
  int mode() const;
  std::string pin() const;
  // A PIN of up to six characters, kept as the module keeps one the environment set: filled
  // to six with '$' ("" none).
  void SetPin(const std::string& pin);
  std::vector<uint32_t> breakpoints() const;
  std::string run_state() const;  // "stopped", "running", "halted"
  std::array<uint8_t, 56> option_block() const;
  void SetOptionBlock(const std::array<uint8_t, 56>& block);
  uint8_t ram(uint16_t address) const;
  void SetRam(uint16_t address, uint8_t value);
  // The bytes of the blocks of this size from block 0, `length` long (0xFF where none came).
  std::vector<uint8_t> FlashImage(int block_size, size_t length) const;
  std::vector<int> FlashBlockNumbers(int block_size) const;
  int reenumerations() const;
  uint16_t program_checksum() const;
  uint16_t interpreter_id() const;
  // Runs the user's program as this script from now on (see program_script.hpp); without one
  // a run halts at the first breakpoint or, for a step, at address 0x10.
  void SetScript(const ProgramScript& script);
  // The script's current step (-1 before the first), or -1 without a script.
  int script_position() const;

 private:
  struct Answer {
    std::string status = "OK";
    std::string payload;
    std::string after;  // status lines written right behind the tail
    int after_delay_ms = 0;
  };
  Answer Execute(const std::string& cmd);
  Answer ExecuteLocked(const std::string& cmd);
  // After an option write.
  void RestartInterface();
  bool Locked() const;
  bool HoldsInterpreter() const;
  std::vector<Emission> Respond(const std::string& raw_frame, const std::string& cmd);
  std::optional<SerialFault> TakeFault(const std::string& cmd);
  std::optional<UdpFault> TakeUdpFault(int command);

  mutable std::mutex mu_;
  ModuleConfig cfg_;
  int mode_;
  std::string in_;
  std::vector<std::string> commands_;
  std::vector<std::string> raw_frames_;
  std::vector<SerialFault> faults_;
  std::vector<UdpFault> udp_faults_;
  std::map<std::pair<int, int>, std::string> flash_;  // (block size, number) -> bytes
  std::vector<uint8_t> ram_;
  std::string pin_;
  bool logged_in_ = false;
  std::array<uint8_t, 56> options_{};
  std::vector<uint32_t> breakpoints_;
  std::string run_state_ = "stopped";
  int reenumerations_ = 0;
  uint16_t program_checksum_ = 0;
  uint16_t interpreter_id_ = 0x4711;
  std::optional<ScriptRunner> script_;
  std::string late_start_line_;
};

// The link's UDP datagram layout, for building and reading datagrams in tests.
std::vector<uint8_t> MakeDatagram(const std::array<uint8_t, 6>& mac, int command, int mode,
                                  int result, const std::string& payload);

}  // namespace tarn::sim
