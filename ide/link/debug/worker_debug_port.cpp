/*
 * Wraps each debugger request in a job for the link worker, copying the request's values into it
 * because the caller's references may be gone when it runs. Runs, reads and writes bring a result
 * back, which goes to the caller's callback first and then to Handled(). Stop and cache clearing
 * are posted without an answer, so they do not trigger OnResult. State questions read the worker's
 * snapshot instead of the Link.
 */
#include "worker_debug_port.hpp"

#include <utility>

#include "link_debug_port.hpp"

namespace tarn::debug {

using link::Link;

void WorkerDebugPort::StartRun(const RunRequest& request, RunDone done) {
  worker_.Run([request](Link& l) { return RunOnLink(l, request); },
              [this, done = std::move(done)](const RunOutcome& outcome) {
                if (done) done(outcome);
                Handled();
              });
}

void WorkerDebugPort::SendStop() {
  worker_.Post([](Link& l) { l.SendRawLine("#!WAIT"); });
}

void WorkerDebugPort::ReadMemory(uint16_t address, uint32_t count, ReadDone done) {
  ++memory_jobs_;
  worker_.Run(
      [address, count](Link& l) {
        std::vector<uint8_t> bytes(count);
        int r = l.ReadMemory(address, count, bytes.data());
        // A failed read hands on an empty vector, not the zeros or partial data left in the
        // buffer.
        if (r != 0) bytes.clear();
        return std::make_pair(r, std::move(bytes));
      },
      [this, done = std::move(done)](const std::pair<int, std::vector<uint8_t>>& result) {
        // Counted down before the callback, so a callback that asks MemoryBusy() no longer sees
        // this job.
        --memory_jobs_;
        if (done) done(result.first, result.second);
        Handled();
      });
}

void WorkerDebugPort::WriteMemory(uint16_t address, const std::string& bytes, WriteDone done) {
  ++memory_jobs_;
  worker_.Run(
      [address, bytes](Link& l) {
        return l.WriteMemory(address, static_cast<uint32_t>(bytes.size()),
                             reinterpret_cast<const uint8_t*>(bytes.data()));
      },
      [this, done = std::move(done)](int written) {
        --memory_jobs_;
        // The link's 1 for success becomes 0, the success code of a read; any other value becomes
        // kMemFailed.
        if (done) done(written == 1 ? 0 : link::kMemFailed);
        Handled();
      });
}

void WorkerDebugPort::ClearMemoryCache() {
  worker_.Post([](Link& l) { l.ClearMemoryCache(); });
}

bool WorkerDebugPort::IsOrskaUnit() const {
  return worker_.snapshot().hardware_type == ORSKA;
}

bool WorkerDebugPort::IsSerialLinkOpen() const {
  return worker_.snapshot().serial_link_open;
}

}  // namespace tarn::debug
