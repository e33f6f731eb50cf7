// A user program as the simulated module runs it under the debugger: a list of steps, each the
// code address of a line with the frame base and call depth at that moment, optional RAM writes
// and output that happen when the program gets there, and the status line it ends with.
//
// The run commands move through the steps: "GO 01" to the next step at a breakpoint, "GO 02"
// to the next step, "GO 03" to the next step at the same or a lower depth, "GO 00" to the end;
// a first run (second value 0) starts from the top. A step marked to spin keeps the program
// there, running, until the stop request ("#!WAIT") halts it.
//
// Text form, one item a line ('#' starts a comment line):
//   step ADDRESS FRAME DEPTH [spin]   address and frame in hex, depth decimal
//   ram ADDRESS BYTE...               written when the step above is reached (hex)
//   out TEXT                          written when the step above is reached (\r \n \\ escapes)
//   end LINE                          the final status line without its CR, e.g. #!STOPM0000000A
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarn::sim {

struct ScriptStep {
  uint32_t address = 0;
  uint32_t frame = 0;
  int depth = 0;
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> ram;
  std::string output;
  bool spin = false;
};

struct ProgramScript {
  std::vector<ScriptStep> steps;
  std::string end = "#!STOPM0000000A\r";
};

// Reads the text form; false with a message naming the line at the first fault.
bool ParseProgramScript(std::string_view text, ProgramScript& out, std::string* error = nullptr);

// Where the program stands in its script. Not thread-safe: the simulator calls it under its lock.
class ScriptRunner {
 public:
  explicit ScriptRunner(ProgramScript script) : script_(std::move(script)) {}

  // A run command; returns what the module writes (output and the status line) and the state
  // it leaves: "halted", "running" (spinning at a step) or "stopped".
  std::string Go(int mode, int flag, const std::vector<uint32_t>& breakpoints,
                 std::vector<uint8_t>& ram, std::string& run_state);
  // The stop request: a spinning program halts at its step.
  std::string Wait(std::string& run_state);
  // Index of the current step; -1 before the first, steps().size() after the end.
  int position() const { return position_; }
  const ProgramScript& script() const { return script_; }

 private:
  ProgramScript script_;
  int position_ = -1;
};

}  // namespace tarn::sim
