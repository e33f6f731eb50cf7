// The debugger's requests as jobs on the link worker's thread: the window thread never waits
// for the module; each request's result comes back on the window thread.
#pragma once

#include <functional>

#include "debug_port.hpp"
#include "link_worker.hpp"

namespace tarn::debug {

class WorkerDebugPort : public DebugPort {
 public:
  explicit WorkerDebugPort(link::LinkWorker& worker) : worker_(worker) {}
  void StartRun(const RunRequest& request, RunDone done) override;
  void SendStop() override;
  void ReadMemory(uint16_t address, uint32_t count, ReadDone done) override;
  void WriteMemory(uint16_t address, const std::string& bytes, WriteDone done) override;
  void ClearMemoryCache() override;
  bool IsOrskaUnit() const override;
  bool IsSerialLinkOpen() const override;
  bool MemoryBusy() const override { return memory_jobs_ > 0; }
  // Told on the window thread after each request's result was handed on: what the debugger's
  // actions depend on may have changed with it.
  void OnResult(std::function<void()> f) { on_result_ = std::move(f); }

 private:
  void Handled() const {
    if (on_result_) on_result_();
  }

  link::LinkWorker& worker_;
  int memory_jobs_ = 0;  // reads and writes posted and not yet back
  std::function<void()> on_result_;
};

}  // namespace tarn::debug
