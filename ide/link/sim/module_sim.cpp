/*
 * Plays a module in memory: it takes serial bytes or datagrams and returns the answers with their
 * delays in milliseconds, leaving the sending to the caller. Both ways in become the same command
 * text and run through Execute, so they share flash, RAM, options, PIN and mode. Faults queued
 * beforehand change an answer or suppress it, and some keep the command from running at all.
 * OnSerialBytes, OnDatagram and the accessors take mu_; the helpers they call, such as Respond,
 * Execute and TakeFault, rely on it being held.
 */
#include "module_sim.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "byte_utils.hpp"

namespace tarn::sim {
namespace {

std::string Fmt(const char* f, unsigned a) {
  // Room for 31 characters and the ending zero; snprintf cuts what is longer. The format must take
  // exactly one unsigned value.
  char b[32];
  std::snprintf(b, sizeof b, f, a);
  return b;
}

// Reads exactly `len` digits of either case, so "1A" gives 1 * 16 + 10 = 26. Text that is too
// short, a zero length or another character gives false, and `out` is then not to be used.
bool Hex(const std::string& s, size_t pos, size_t len, unsigned& out) {
  if (pos + len > s.size() || len == 0) return false;
  out = 0;
  for (size_t i = pos; i < pos + len; ++i) {
    char c = s[i];
    int d = (c >= '0' && c <= '9')   ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                     : -1;
    if (d < 0) return false;
    out = out * 16 + static_cast<unsigned>(d);
  }
  return true;
}

// A "%2x" field: blank-padded hexadecimal.
bool HexPadded(const std::string& s, size_t pos, unsigned& out) {
  if (pos + 2 > s.size()) return false;
  // " 8" gives 8 and "38" gives 56.
  if (s[pos] == ' ') return Hex(s, pos + 1, 1, out);
  return Hex(s, pos, 2, out);
}

int BlockSizeOf(int hardware_id) {
  // The high byte of the hardware id is the type: 0x0412 >> 8 is 4, so 512 bytes. An unknown type
  // gives 0, which HoldsInterpreter takes as holding none.
  switch (hardware_id >> 8) {
    case 1: return 128;
    case 2:
    case 3: return 256;
    case 4: return 512;
    default: return 0;
  }
}

int ResultOf(const std::string& status) {
  if (status == "OK") return 0;
  if (status == "?L") return 6;
  if (status == "?P") return 7;
  if (status == "?I") return 8;
  if (status == "?B") return 9;
  return 2;
}

}  // namespace

std::vector<uint8_t> MakeDatagram(const std::array<uint8_t, 6>& mac, int command, int mode,
                                  int result, const std::string& payload) {
  // The header takes 11 bytes: two fixed ones, six of the MAC, then command, mode and result, each
  // cut to one byte. A payload of 24 bytes thus makes a datagram of 35.
  std::vector<uint8_t> d(11 + payload.size(), 0);
  d[0] = 0x13;
  d[1] = 0x59;
  for (size_t i = 0; i < 6; ++i) d[2 + i] = mac[i];
  d[8] = static_cast<uint8_t>(command);
  d[9] = static_cast<uint8_t>(mode);
  d[10] = static_cast<uint8_t>(result);
  for (size_t i = 0; i < payload.size(); ++i) d[11 + i] = static_cast<uint8_t>(payload[i]);
  return d;
}

ModuleSim::ModuleSim(ModuleConfig config) : cfg_(config), mode_(config.mode), ram_(0x10000, 0) {
  // The first six option bytes mirror the MAC; "WOfeef" keeps both in step later.
  std::copy(cfg_.eth.mac.begin(), cfg_.eth.mac.end(), options_.begin());
  // A known pattern in place of zeros: address 0 holds 3, 1 holds 10, 36 holds 255, and 37 wraps
  // to 6.
  for (int i = 0; i < 0x10000; ++i) ram_[i] = static_cast<uint8_t>(i * 7 + 3);
}

void ModuleSim::AddFault(const SerialFault& f) {
  std::lock_guard lock(mu_);
  faults_.push_back(f);
}
void ModuleSim::AddUdpFault(const UdpFault& f) {
  std::lock_guard lock(mu_);
  udp_faults_.push_back(f);
}
void ModuleSim::ClearFaults() {
  std::lock_guard lock(mu_);
  faults_.clear();
  udp_faults_.clear();
}

// The first fault in the order added whose prefix fits wins; an empty prefix fits every command.
// Each call uses up one of its `times`, so callers ask once per command.
std::optional<SerialFault> ModuleSim::TakeFault(const std::string& cmd) {
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (cmd.compare(0, it->prefix.size(), it->prefix) != 0) continue;
    // Copied first, because the erase below ends the iterator's life. With `times` 2 the second
    // match removes the fault; with 0 or less it stays until ClearFaults.
    SerialFault f = *it;
    if (it->times > 0 && --it->times == 0) faults_.erase(it);
    return f;
  }
  return std::nullopt;
}

std::optional<UdpFault> ModuleSim::TakeUdpFault(int command) {
  for (auto it = udp_faults_.begin(); it != udp_faults_.end(); ++it) {
    // A negative command number matches any datagram command that gets here.
    if (it->command >= 0 && it->command != command) continue;
    UdpFault f = *it;
    if (it->times > 0 && --it->times == 0) udp_faults_.erase(it);
    return f;
  }
  return std::nullopt;
}

void ModuleSim::RestartInterface() {
  // The 32-bit unit takes written options by restarting its interface: its USB port goes away
  // and comes back, as after a switch between bootloader and interpreter.
  if ((cfg_.hardware_id >> 8) == 4) ++reenumerations_;
}

bool ModuleSim::Locked() const {
  // Without a PIN the module is never locked, whatever logged_in_ says.
  return !pin_.empty() && !logged_in_;
}

bool ModuleSim::HoldsInterpreter() const {
  const int bs = BlockSizeOf(cfg_.hardware_id);
  if (bs == 0 || cfg_.interpreter_size <= 0) return false;
  // Needs every block from 0 up to the one holding the last byte: a size of 1000 with 256-byte
  // blocks needs 0 to 3. Blocks stored with another data length do not count, as the length is
  // part of the key.
  for (int n = 0; n * bs < cfg_.interpreter_size; ++n)
    if (!flash_.contains({bs, n})) return false;
  return true;
}

std::vector<Emission> ModuleSim::OnSerialBytes(const uint8_t* data, size_t count, int baud) {
  std::lock_guard lock(mu_);
  std::vector<Emission> out;
  for (size_t i = 0; i < count; ++i) {
    // in_ lives between calls, so a frame may arrive in pieces; several frames in one call are
    // answered in their order.
    in_ += static_cast<char>(data[i]);
    if (data[i] != '\r') continue;
    std::string raw;
    // Empties in_ before the rate check, so that a frame ignored there does not run into the next
    // one.
    raw.swap(in_);
    if (cfg_.only_baud && *cfg_.only_baud != baud) continue;  // garbled at another rate: no answer
    std::string cmd;                                          // the frame's stuffing undone
    for (size_t k = 0; k + 1 < raw.size(); ++k) {
      // 0x10 marks a stuffed byte: 0x10 0x02 stands for CR and 0x10 0x01 for zero, while after
      // 0x10 any other byte stands for itself. That is why a CR in the stream can only end a
      // frame. A 0x10 right before the final CR has no partner and is kept.
      if (raw[k] == 0x10 && k + 2 < raw.size()) {
        char n = raw[++k];
        cmd += n == 0x01 ? '\0' : n == 0x02 ? '\r' : n;
      } else {
        cmd += raw[k];
      }
    }
    raw_frames_.push_back(raw);
    commands_.push_back(cmd);
    std::vector<Emission> e = Respond(raw, cmd);
    out.insert(out.end(), e.begin(), e.end());
  }
  return out;
}

std::vector<Emission> ModuleSim::Respond(const std::string& raw, const std::string& cmd) {
  if (cmd == "#!WAIT") {  // the debugger's stop request: no echo, a status line
    // This request comes ahead of the fault lookup and the PIN check, so it uses up no fault and
    // works on a locked module.
    if (script_) {
      std::string line = script_->Wait(run_state_);
      if (line.empty()) return {};
      return {{0, line}};
    }
    if (run_state_ != "running") return {};
    run_state_ = "halted";
    return {{0, "#!BREAK 1a2:3f0\r"}};
  }
  std::optional<SerialFault> fault = TakeFault(cmd);
  // Silence, Flood, ErrorTail and Payload return before Execute, so the command leaves the
  // module's state as it was. BadEcho, Delay and Split still carry it out.
  if (fault && fault->kind == SerialFaultKind::Silence) return {};
  std::string echo = raw;
  // Flips one bit of the first byte, turning "G" into "g"; a frame has at least its CR, so there
  // is a byte to change.
  if (fault && fault->kind == SerialFaultKind::BadEcho) echo[0] = static_cast<char>(echo[0] ^ 0x20);
  if (fault && fault->kind == SerialFaultKind::Flood) return {{0, echo + std::string(8192, 'x')}};
  if (fault && fault->kind == SerialFaultKind::ErrorTail)
    return {{0, echo + fault->tail + static_cast<char>('0' + mode_) + "\r"}};
  if (fault && fault->kind == SerialFaultKind::Payload)
    return {{0, echo + fault->payload + "OK" + static_cast<char>('0' + mode_) + "\r"}};
  std::string late;
  // Taken before Execute, so that a start line left by a "GO" goes into the reply of the following
  // command, not into its own.
  late.swap(late_start_line_);
  Answer a = Execute(cmd);
  // The mode digit is read after Execute and shows the mode the command led to: a "GO" that starts
  // the interpreter ends in "OK1" and CR.
  std::string reply = echo + a.payload + a.status + static_cast<char>('0' + mode_) + "\r";
  // The position counts from the start of the echo and is held to the reply's length; 0 puts the
  // line ahead of the echo.
  if (!late.empty()) reply.insert(std::min(*cfg_.late_start_line_at, reply.size()), late);
  std::vector<Emission> out;
  int delay = (fault && fault->kind == SerialFaultKind::Delay) ? fault->delay_ms : 0;
  if (fault && fault->kind == SerialFaultKind::Split) {
    size_t from = 0;
    for (size_t cut : fault->split_at) {
      // The cuts are positions in the whole reply and must ascend. Cuts 3 and 7 of a 12-byte reply
      // give bytes 0 to 2 at once, then 3 to 6 and 7 to 11, each with the fault's delay.
      cut = std::min(cut, reply.size());
      out.push_back({from == 0 ? 0 : fault->delay_ms, reply.substr(from, cut - from)});
      from = cut;
    }
    out.push_back({fault->delay_ms, reply.substr(from)});
  } else {
    out.push_back({delay, reply});
  }
  if (!a.after.empty()) out.push_back({a.after_delay_ms, a.after});
  return out;
}

ModuleSim::Answer ModuleSim::Execute(const std::string& cmd) {
  static const char* kAllowedWhenLocked[] = {"GP", "GO", "LP", "RE", "GB", "RD", "KP", "RL"};
  if (Locked() && !cmd.empty()) {
    bool allowed = false;
    for (const char* p : kAllowedWhenLocked) allowed = allowed || cmd.rfind(p, 0) == 0;
    // "GO" is allowed by prefix, which would also let through "GO " with arguments, the program
    // start; that one stays refused while locked.
    if (cmd.rfind("GO ", 0) == 0) allowed = false;
    if (!allowed) return {"?L", "", "", 0};
  }
  return ExecuteLocked(cmd);
}

// Runs a command that passed the PIN check in Execute. The exact "GO" and the "GO " with arguments
// are different commands, as are "RD" and "RR ", so a new branch must not catch the prefix of a
// later one.
ModuleSim::Answer ModuleSim::ExecuteLocked(const std::string& cmd) {
  Answer a;
  const int type = cfg_.hardware_id >> 8;
  auto starts = [&](const char* p) { return cmd.rfind(p, 0) == 0; };
  if (cmd.size() == 4 && starts("GP")) {
    int n = std::atoi(cmd.c_str() + 2);
    unsigned v;
    switch (n) {
      case 0: v = mode_ == 0 ? cfg_.bootloader_version : cfg_.interpreter_version; break;
      case 1: v = static_cast<unsigned>(cfg_.hardware_id); break;
      // The size is reported only while every interpreter block is in flash, otherwise 0.
      case 2: v = HoldsInterpreter() ? static_cast<unsigned>(cfg_.interpreter_size) : 0; break;
      case 5: v = cfg_.global_base; break;
      case 6: v = program_checksum_; break;
      case 7: v = cfg_.bootloader_version; break;
      case 8: v = interpreter_id_; break;
      default: return {"?I", "", "", 0};
    }
    a.payload = Fmt("%04X", v) + "\r";
  } else if (cmd == "GO") {
    // Only a start from mode 0 prints a start line; in mode 1 the command just reports success
    // again.
    if (mode_ == 0 && cfg_.interpreter_present) {
      mode_ = 1;
      (cfg_.late_start_line_at ? late_start_line_ : a.after) =
          Fmt("#!START%x", static_cast<unsigned>(cfg_.ram_kb)) + "\r";
      if (type == 4) ++reenumerations_;
    }
    // Tested after the change above, so a start that worked answers 0000 and a module still in
    // mode 0 answers 0001.
    a.payload = mode_ == 1 ? "GO=0000\r" : "GO=0001\r";
  } else if (cmd == "GB") {
    // Acts only on type 4 in mode 1; elsewhere it changes nothing.
    if (type == 4 && mode_ == 1) {
      mode_ = 0;
      ++reenumerations_;
    }
  } else if (cmd == "RE") {
    mode_ = 0;
    run_state_ = "stopped";
  } else if (cmd == "RD" || cmd == "KP") {
    // Erases the flash but for blocks stored with 532 bytes of data, and the PIN with it, so the
    // module is unlocked afterwards. Both commands are allowed while locked.
    std::erase_if(flash_, [&](const auto& kv) { return kv.first.first != 532; });
    pin_.clear();
    logged_in_ = false;
    program_checksum_ = 0;
    if (cmd == "RD") {
      mode_ = 0;
      ++reenumerations_;
      a.after = "#! Tarnis Pro\r";
    }
  } else if (cmd == "RL") {
    // clears the protection state; nothing to keep here
  } else if (starts("LP")) {
    // Without a PIN any login succeeds. A wrong one is refused but does not end a login made
    // earlier.
    if (pin_.empty() || cmd.substr(2) == pin_)
      logged_in_ = true;
    else
      a.status = "?L";
  } else if (starts("CP")) {
    // The old PIN need not be asked for here: Execute refuses this command while the module is
    // locked.
    pin_ = cmd.substr(2);
    logged_in_ = true;
  } else if (cmd == "DP") {
    pin_.clear();
  } else if (starts("RO")) {
    unsigned off, n;
    // The offset has two digits, the count is blank-padded: "RO00 6" reads six bytes from 0 and
    // answers with twelve digits and CR. Offset and count together may reach the end of the 56
    // bytes, not pass it.
    if (!Hex(cmd, 2, 2, off) || !HexPadded(cmd, 4, n) || off + n > options_.size())
      return {"?I", "", "", 0};
    for (unsigned i = 0; i < n; ++i) a.payload += Fmt("%02x", options_[off + i]);
    a.payload += "\r";
  } else if (starts("WO")) {
    if (starts("WOfeef")) {
      for (unsigned i = 0; i < 6; ++i) {
        unsigned v;
        if (!Hex(cmd, 6 + 2 * i, 2, v)) return {"?I", "", "", 0};
        options_[i] = static_cast<uint8_t>(v);
      }
      // The configured MAC follows at once, so from here on OnDatagram answers only to the new
      // address, and the reply to this very command carries it too.
      std::copy(options_.begin(), options_.begin() + 6, cfg_.eth.mac.begin());
      RestartInterface();
    } else {
      unsigned off, n;
      if (!Hex(cmd, 2, 2, off) || !HexPadded(cmd, 4, n) || off + n > options_.size())
        return {"?I", "", "", 0};
      // Tested against the stored options, so the write that sets this bit still goes through and
      // later ones are refused. "WOfeef" is not held back by it.
      if (options_[6] & 0x04) return {"??", "", "", 0};  // options locked
      for (unsigned i = 0; i < n; ++i) {
        unsigned v;
        if (!Hex(cmd, 6 + 2 * i, 2, v)) return {"?I", "", "", 0};
        options_[off + i] = static_cast<uint8_t>(v);
      }
      RestartInterface();
    }
  } else if (starts("RR ")) {
    unsigned addr, n;
    // The address stands at 3 and the count at 8. "RR 0000 0003" on untouched RAM answers "03 0A
    // 11" and CR.
    if (!Hex(cmd, 3, 4, addr) || !Hex(cmd, 8, 4, n) || addr + n > 0x10000) return {"?I", "", "", 0};
    for (unsigned i = 0; i < n; ++i) a.payload += (i ? " " : "") + Fmt("%02X", ram_[addr + i]);
    a.payload += "\r";
  } else if (starts("WR ")) {
    unsigned addr, n;
    if (!Hex(cmd, 3, 4, addr) || !Hex(cmd, 8, 4, n) || addr + n > 0x10000) return {"?I", "", "", 0};
    for (unsigned i = 0; i < n; ++i) {
      unsigned v;
      // Each byte takes a blank and two digits: the first has its blank at 12 and its digits at
      // 13, the second at 15 and 16.
      if (cmd.size() < 13 + 3 * i + 2 || cmd[12 + 3 * i] != ' ' || !Hex(cmd, 13 + 3 * i, 2, v))
        return {"?I", "", "", 0};
      ram_[addr + i] = static_cast<uint8_t>(v);
    }
  } else if (starts("SB ")) {
    if (mode_ == 0) return {"??", "", "", 0};
    unsigned n;
    if (!Hex(cmd, 3, 2, n)) return {"?I", "", "", 0};
    std::vector<uint32_t> bps;
    for (unsigned i = 0; i < n; ++i) {
      unsigned v;
      // Six digits and a blank for each address, the first at 6, the next at 13.
      if (!Hex(cmd, 6 + 7 * i, 6, v)) return {"?I", "", "", 0};
      bps.push_back(v);
    }
    // Replaced only after all addresses were read, so a bad one leaves the old list; a count of 00
    // empties it.
    breakpoints_ = bps;
  } else if (starts("GO ")) {
    unsigned m, flag;
    if (mode_ == 0) return {"??", "", "", 0};
    if (!Hex(cmd, 3, 2, m) || !Hex(cmd, 6, 2, flag)) return {"?I", "", "", 0};
    // With a script set, the script decides the new state and the output; the fixed answers below
    // serve only without one.
    if (script_) {
      a.after =
          script_->Go(static_cast<int>(m), static_cast<int>(flag), breakpoints_, ram_, run_state_);
    } else if (m == 1 && !breakpoints_.empty()) {
      // The state changes now, although the break line goes out 5 ms later. The stop is at the
      // first address in the list, in the order "SB" gave them: 0x1A2 gives "#!BREAK 1a2:3f0".
      run_state_ = "halted";
      a.after = Fmt("#!BREAK %x:3f0", breakpoints_.front()) + "\r";
    } else if (m == 2 || m == 3) {
      run_state_ = "halted";
      a.after = "#!BREAK 10:3f0\r";
    } else {
      run_state_ = "running";
    }
    a.after_delay_ms = 5;
  } else if (starts("WF") && cmd.size() >= 6) {
    unsigned number;
    if (!Hex(cmd, 2, 4, number)) return {"?I", "", "", 0};
    // A running program refuses block writes, so it must be stopped first.
    if (run_state_ == "running") return {"?B", "", "", 0};
    std::string data = cmd.substr(6);
    // Length and number together are the key: the same number with another length is a separate
    // block, while the same pair overwrites.
    flash_[{static_cast<int>(data.size()), static_cast<int>(number)}] = data;
  } else if (starts("CS")) {
    unsigned v;
    std::string arg = cmd.substr(2);
    // Four digits set the program checksum; nine are a length of five digits and a checksum of
    // four.
    if (arg.size() == 4 && Hex(arg, 0, 4, v)) {
      program_checksum_ = static_cast<uint16_t>(v);
    } else if (arg.size() == 9 && Hex(arg, 5, 4, v)) {
      unsigned len;
      Hex(arg, 0, 5, len);
      // Type 4 just stores the value as the interpreter id; the other types check it against what
      // is in flash.
      if (type == 4) {
        interpreter_id_ = static_cast<uint16_t>(v);
      } else {
        std::vector<uint8_t> img;
        {
          int bs = BlockSizeOf(cfg_.hardware_id);
          // Bytes that no block covers count as 0xFF. Block 2 of 256 bytes lands at 512, and what
          // lies past the given length is left out of the sum.
          img.assign(len, 0xFF);
          for (const auto& [key, bytes] : flash_) {
            if (key.first != bs) continue;
            for (size_t k = 0; k < bytes.size(); ++k) {
              size_t at = static_cast<size_t>(key.second) * static_cast<size_t>(bs) + k;
              if (at < len) img[at] = static_cast<uint8_t>(bytes[k]);
            }
          }
        }
        if (link::ByteSum16(img.data(), img.size()) != v) a.status = "??";
      }
    } else {
      a.status = "?I";
    }
  } else if (cmd == "INFO") {  // the Ethernet information record (command 8)
    // A binary record of 24 bytes with no CR: the program checksum at 18 and the interpreter id at
    // 22, high byte first, the rest zero.
    std::string rec(24, '\0');
    rec[18] = static_cast<char>(program_checksum_ >> 8);
    rec[19] = static_cast<char>(program_checksum_);
    rec[22] = static_cast<char>(interpreter_id_ >> 8);
    rec[23] = static_cast<char>(interpreter_id_);
    a.payload = rec;
  } else {
    a.status = "??";
  }
  return a;
}

std::vector<UdpReply> ModuleSim::OnDatagram(const std::vector<uint8_t>& req) {
  std::lock_guard lock(mu_);
  // Anything too short for the header or without its two fixed bytes gets no answer.
  if (req.size() < 11 || req[0] != 0x13 || req[1] != 0x59) return {};
  const int command = req[8];
  const std::string payload(req.begin() + 11, req.end());
  // A search is answered before the MAC is compared, as the sender does not know it yet; it uses
  // up no fault and works on a locked module.
  if (command == 1) {
    commands_.push_back("SEARCH");
    link::TEthDevice dev = cfg_.eth;
    dev.hardware_id = static_cast<uint16_t>(cfg_.hardware_id);
    return {{0, link::BuildSearchReply(dev, static_cast<uint8_t>(mode_)), false}};
  }
  if (!std::equal(cfg_.eth.mac.begin(), cfg_.eth.mac.end(), req.begin() + 2)) return {};
  std::string cmd;
  switch (command) {
    case 2: cmd = "RO" + payload.substr(0, 4); break;
    case 3: cmd = "WO" + payload; break;
    case 4: cmd = "WF" + payload; break;
    case 5: cmd = "CS" + payload; break;
    case 6: cmd = "GO"; break;
    case 7: cmd = "RD"; break;
    case 8: cmd = "INFO"; break;
    case link::kUdpStartBootloader: cmd = "GB"; break;
    // An unknown command runs as "?", which ends as result 2, or as 6 while the module is locked.
    default: cmd = "?"; break;
  }
  commands_.push_back(cmd);
  std::optional<UdpFault> fault = TakeUdpFault(command);
  // A dropped request is never carried out; with the other faults the command takes effect and
  // only the reply differs.
  if (fault && fault->kind == UdpFaultKind::Drop) return {};
  Answer a = Execute(cmd);
  int result = fault && fault->kind == UdpFaultKind::Result ? fault->result : ResultOf(a.status);
  // Only the payload travels back: text that a command would print afterwards on the serial line
  // is not sent here.
  std::vector<uint8_t> reply = MakeDatagram(cfg_.eth.mac, command, mode_, result, a.payload);
  if (!fault) return {{0, reply, false}};
  switch (fault->kind) {
    case UdpFaultKind::Delay: return {{fault->delay_ms, reply, false}};
    case UdpFaultKind::Duplicate: return {{0, reply, false}, {0, reply, false}};
    case UdpFaultKind::WrongMac: {
      auto mac = cfg_.eth.mac;
      // Flipping all bits of the last byte makes sure the address differs. The right reply follows
      // after the fault's delay, so a receiver that skips the stray one still succeeds.
      mac[5] ^= 0xFF;
      return {{0, MakeDatagram(mac, command, mode_, 0, a.payload), false},
              {fault->delay_ms, reply, false}};
    }
    case UdpFaultKind::WrongCommand:
      return {{0, MakeDatagram(cfg_.eth.mac, command + 1, mode_, 0, a.payload), false},
              {fault->delay_ms, reply, false}};
    // The flag marks the first copy as coming from another address; the second comes from the
    // proper one.
    case UdpFaultKind::FromOtherAddress: return {{0, reply, true}, {fault->delay_ms, reply, false}};
    default: return {{0, reply, false}};
  }
}

std::vector<std::string> ModuleSim::Commands() const {
  std::lock_guard lock(mu_);
  return commands_;
}
void ModuleSim::ClearCommands() {
  std::lock_guard lock(mu_);
  commands_.clear();
  raw_frames_.clear();
}
std::vector<std::string> ModuleSim::RawFrames() const {
  std::lock_guard lock(mu_);
  return raw_frames_;
}
int ModuleSim::mode() const {
  std::lock_guard lock(mu_);
  return mode_;
}
std::string ModuleSim::pin() const {
  std::lock_guard lock(mu_);
  return pin_;
}
void ModuleSim::SetPin(const std::string& pin) {
  std::lock_guard lock(mu_);
  // Stored as "CP" stores what the environment sends: six characters, '$' filling the rest,
  // so that the environment's "LP" of the same PIN matches.
  pin_ = pin;
  // "12" becomes "12$$$$". An empty PIN stays empty, which unlocks the module.
  if (!pin_.empty() && pin_.size() < 6) pin_.resize(6, '$');
  logged_in_ = false;
}
std::vector<uint32_t> ModuleSim::breakpoints() const {
  std::lock_guard lock(mu_);
  return breakpoints_;
}
std::string ModuleSim::run_state() const {
  std::lock_guard lock(mu_);
  return run_state_;
}
std::array<uint8_t, 56> ModuleSim::option_block() const {
  std::lock_guard lock(mu_);
  return options_;
}
void ModuleSim::SetOptionBlock(const std::array<uint8_t, 56>& block) {
  std::lock_guard lock(mu_);
  // Sets the block alone: unlike "WOfeef" it leaves the configured MAC as it is and counts no
  // re-enumeration.
  options_ = block;
}
uint8_t ModuleSim::ram(uint16_t address) const {
  std::lock_guard lock(mu_);
  // A 16-bit address cannot leave the 0x10000 bytes of RAM, so no range check is needed.
  return ram_[address];
}
void ModuleSim::SetRam(uint16_t address, uint8_t value) {
  std::lock_guard lock(mu_);
  ram_[address] = value;
}
std::vector<uint8_t> ModuleSim::FlashImage(int block_size, size_t length) const {
  std::lock_guard lock(mu_);
  // Gaps read as 0xFF, and bytes past `length` are left out. Only blocks stored with exactly
  // `block_size` bytes are laid in.
  std::vector<uint8_t> img(length, 0xFF);
  for (const auto& [key, bytes] : flash_) {
    if (key.first != block_size) continue;
    for (size_t k = 0; k < bytes.size(); ++k) {
      size_t at = static_cast<size_t>(key.second) * static_cast<size_t>(block_size) + k;
      if (at < length) img[at] = static_cast<uint8_t>(bytes[k]);
    }
  }
  return img;
}
std::vector<int> ModuleSim::FlashBlockNumbers(int block_size) const {
  std::lock_guard lock(mu_);
  std::vector<int> n;
  for (const auto& [key, bytes] : flash_)
    if (key.first == block_size) n.push_back(key.second);
  return n;
}
int ModuleSim::reenumerations() const {
  std::lock_guard lock(mu_);
  return reenumerations_;
}
uint16_t ModuleSim::program_checksum() const {
  std::lock_guard lock(mu_);
  return program_checksum_;
}
uint16_t ModuleSim::interpreter_id() const {
  std::lock_guard lock(mu_);
  return interpreter_id_;
}
void ModuleSim::SetScript(const ProgramScript& script) {
  std::lock_guard lock(mu_);
  // Replaces an earlier script; from then on "#!WAIT" and "GO " with arguments are answered by it.
  // The run state stays as it was.
  script_.emplace(script);
}
int ModuleSim::script_position() const {
  std::lock_guard lock(mu_);
  // -1 tells that no script is set.
  return script_ ? script_->position() : -1;
}

}  // namespace tarn::sim
