// The debugger's requests run at once over the link, on the caller's thread; also the one place
// that turns a run request into the link's command sequence, which the link worker's jobs reuse.
#pragma once

#include "debug_port.hpp"
#include "link.hpp"

namespace tarn::debug {

// Sends the breakpoint table when it changed, reads the global data base for a run, and sends
// the run command; stops at the first step that fails (the link shows its own errors).
RunOutcome RunOnLink(link::Link& link, const RunRequest& request);

class LinkDebugPort : public DebugPort {
 public:
  explicit LinkDebugPort(link::Link& link) : link_(link) {}
  void StartRun(const RunRequest& request, RunDone done) override;
  void SendStop() override;
  void ReadMemory(uint16_t address, uint32_t count, ReadDone done) override;
  void WriteMemory(uint16_t address, const std::string& bytes, WriteDone done) override;
  void ClearMemoryCache() override { link_.ClearMemoryCache(); }
  bool IsOrskaUnit() const override { return link_.IsOrskaUnit(); }
  bool IsSerialLinkOpen() const override { return link_.IsSerialLinkOpen(); }
  bool MemoryBusy() const override { return link_.mem_busy(); }

  // Number of reads that went to the link (cache hits included).
  int reads() const { return reads_; }

 private:
  link::Link& link_;
  int reads_ = 0;
};

}  // namespace tarn::debug
