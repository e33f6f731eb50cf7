/*
 * Carries out the debugger's run, stop and memory requests on the link within the call itself, so
 * a done callback has run by the time the method returns. StartRun leaves the command sequence to
 * RunOnLink and hands on its outcome.
 */
#include "link_debug_port.hpp"

namespace tarn::debug {

RunOutcome RunOnLink(link::Link& link, const RunRequest& request) {
  RunOutcome out;
  bool changed = request.bp_changed;
  int hardware_id = 0;
  out.breakpoints_taken = link.SetBreakpoints(request.addresses, changed, hardware_id) != 0;
  out.bp_changed = changed;
  if (!out.breakpoints_taken) return out;
  if (request.read_global_base) {
    out.global_base = link.GetParam(5);
    // An answer of -1 counts as a failed read, and the run command is then not sent.
    out.global_base_read = out.global_base != -1;
    if (!out.global_base_read) return out;
  }
  out.run_accepted = link.RunProgram(request.mode, request.flag);
  return out;
}

void LinkDebugPort::StartRun(const RunRequest& request, RunDone done) {
  RunOutcome out = RunOnLink(link_, request);
  if (done) done(out);
}

void LinkDebugPort::SendStop() {
  link_.SendRawLine("#!WAIT");
}

void LinkDebugPort::ReadMemory(uint16_t address, uint32_t count, ReadDone done) {
  ++reads_;
  std::vector<uint8_t> bytes(count);
  int r = link_.ReadMemory(address, count, bytes.data());
  // A failed read hands over no bytes, so a partly filled buffer cannot pass for memory contents.
  if (r != 0) bytes.clear();
  if (done) done(r, bytes);
}

void LinkDebugPort::WriteMemory(uint16_t address, const std::string& bytes, WriteDone done) {
  int r = link_.WriteMemory(address, static_cast<uint32_t>(bytes.size()),
                            reinterpret_cast<const uint8_t*>(bytes.data()));
  if (done) done(r == 1 ? 0 : link::kMemFailed);  // the link answers 1 for written
}

}  // namespace tarn::debug
