// What the debugger needs of the board link, as requests that complete through a callback.
// The link worker runs them as jobs and calls back on the window thread; LinkDebugPort runs
// them at once on the caller's thread over a link it owns the use of.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarn::debug {

// One run or step command: the breakpoint table to send, whether to read the global data base
// first, and the "GO" command's two values.
struct RunRequest {
  std::vector<uint32_t> addresses;  // code addresses of the breakpoints, in slot order
  bool bp_changed = false;          // send the table ("SB") only when set
  bool read_global_base = false;    // a run (mode 1) reads parameter 5 first
  int mode = 1;                     // 1 run, 2 step into, 3 step over
  int flag = 0;                     // 1 when already in debug mode
};

struct RunOutcome {
  bool breakpoints_taken = false;  // the table was sent or did not need to be
  bool bp_changed = false;         // the table's changed flag after the attempt
  bool global_base_read = false;
  int global_base = -1;
  bool run_accepted = false;  // the module took the "GO" command
};

class DebugPort {
 public:
  using ReadDone = std::function<void(int result, const std::vector<uint8_t>& bytes)>;
  using WriteDone = std::function<void(int result)>;
  using RunDone = std::function<void(const RunOutcome& outcome)>;

  virtual ~DebugPort() = default;
  virtual void StartRun(const RunRequest& request, RunDone done) = 0;
  // The stop request ("#!WAIT"), written without waiting for an answer.
  virtual void SendStop() = 0;
  // Reads `count` bytes of the module's RAM; result 0 on success (the link's codes otherwise).
  virtual void ReadMemory(uint16_t address, uint32_t count, ReadDone done) = 0;
  virtual void WriteMemory(uint16_t address, const std::string& bytes, WriteDone done) = 0;
  // Every value is read anew at each stop.
  virtual void ClearMemoryCache() = 0;
  virtual bool IsOrskaUnit() const = 0;
  virtual bool IsSerialLinkOpen() const = 0;
  // A memory transfer of the debugger is in progress (the step actions wait for it).
  virtual bool MemoryBusy() const = 0;
};

}  // namespace tarn::debug
