/*
 * Turns the line-based text of a user program into a list of steps and plays it back for the run
 * commands. The runner keeps one position in that list: Go moves it forward, applying the RAM
 * writes and output of each step it reaches before deciding whether to stop there. Wait acts only
 * on the "running" state that Go leaves at a spinning step, so the caller must hand both the same
 * run_state.
 */
#include "program_script.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace tarn::sim {

namespace {

bool ParseHex(const std::string& s, uint32_t& v) {
  // Eight characters at most keep the value within 32 bits, even where unsigned long is wider.
  if (s.empty() || s.size() > 8) return false;
  char* end = nullptr;
  unsigned long x = std::strtoul(s.c_str(), &end, 16);
  if (*end) return false;
  v = static_cast<uint32_t>(x);
  return true;
}

std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      // Any other escaped character stands for itself, which is how a doubled backslash becomes
      // one.
      out += c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string BreakLine(const ScriptStep& s) {
  char b[48];
  std::snprintf(b, sizeof b, "#!BREAK %x:%x\r", static_cast<unsigned>(s.address),
                static_cast<unsigned>(s.frame));
  return b;
}

}  // namespace

bool ParseProgramScript(std::string_view text, ProgramScript& out, std::string* error) {
  // Cleared first, so after a failure it holds just what was read before the bad line.
  out = ProgramScript{};
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& what) {
    if (error) *error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word[0] == '#') continue;
    if (word == "step") {
      std::string a, f, d, spin;
      ScriptStep s;
      if (!(words >> a >> f >> d) || !ParseHex(a, s.address) || !ParseHex(f, s.frame))
        return fail("step needs ADDRESS FRAME DEPTH");
      char* end = nullptr;
      s.depth = static_cast<int>(std::strtol(d.c_str(), &end, 10));
      if (*end) return fail("bad depth");
      if (words >> spin) {
        if (spin != "spin") return fail("unknown word " + spin);
        s.spin = true;
      }
      out.steps.push_back(s);
    } else if (word == "ram") {
      if (out.steps.empty()) return fail("ram before the first step");
      std::string a, b;
      uint32_t address = 0;
      if (!(words >> a) || !ParseHex(a, address) || address > 0xFFFF)
        return fail("ram needs ADDRESS BYTE...");
      std::vector<uint8_t> bytes;
      while (words >> b) {
        uint32_t v = 0;
        if (!ParseHex(b, v) || v > 0xFF) return fail("bad byte " + b);
        bytes.push_back(static_cast<uint8_t>(v));
      }
      // One byte at FFFF just fits (0x10000); two do not.
      if (address + bytes.size() > 0x10000) return fail("ram beyond 64 KB");
      out.steps.back().ram.emplace_back(static_cast<uint16_t>(address), bytes);
    } else if (word == "out") {
      if (out.steps.empty()) return fail("out before the first step");
      // Taken from the raw line, not from words, so that spaces within the text survive; one
      // separating space is dropped.
      size_t at = line.find("out") + 3;
      if (at < line.size() && line[at] == ' ') ++at;
      out.steps.back().output += Unescape(std::string_view(line).substr(at));
    } else if (word == "end") {
      std::string status;
      if (!(words >> status) || status.rfind("#!", 0) != 0) return fail("end needs a #! line");
      out.end = status + "\r";
    } else {
      return fail("unknown item " + word);
    }
  }
  return true;
}

std::string ScriptRunner::Go(int mode, int flag, const std::vector<uint32_t>& breakpoints,
                             std::vector<uint8_t>& ram, std::string& run_state) {
  if (flag == 0 || position_ >= static_cast<int>(script_.steps.size())) position_ = -1;
  // Read before the loop, which moves position_.
  const int from_depth = position_ >= 0 ? script_.steps[position_].depth : 0;
  const bool started = position_ >= 0;
  std::string out;
  // Begins after the current step, so a breakpoint there does not halt the program again at once.
  for (int i = position_ + 1; i < static_cast<int>(script_.steps.size()); ++i) {
    const ScriptStep& s = script_.steps[i];
    for (const auto& [address, bytes] : s.ram)
      std::copy(bytes.begin(), bytes.end(), ram.begin() + address);
    out += s.output;
    bool stop = false;
    switch (mode) {
      case 1:
        stop = std::find(breakpoints.begin(), breakpoints.end(), s.address) != breakpoints.end();
        break;
      case 2: stop = true; break;
      // From depth 1, following steps of depth 2, 2, 1 halt at the third; from the top, the first
      // step halts.
      case 3: stop = !started || s.depth <= from_depth; break;
      default: break;
    }
    position_ = i;
    // Tested before spin: a step that matches both halts, and the next Go goes past it.
    if (stop) {
      run_state = "halted";
      return out + BreakLine(s);
    }
    if (s.spin) {
      run_state = "running";
      return out;
    }
  }
  // Past the last step, which makes the next Go start over whatever its flag.
  position_ = static_cast<int>(script_.steps.size());
  run_state = "stopped";
  return out + script_.end;
}

std::string ScriptRunner::Wait(std::string& run_state) {
  if (run_state != "running" || position_ < 0 ||
      position_ >= static_cast<int>(script_.steps.size()))
    return {};
  run_state = "halted";
  return BreakLine(script_.steps[position_]);
}

}  // namespace tarn::sim
