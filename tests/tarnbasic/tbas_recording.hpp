// The code-generator members that only the TarnBasic parser calls, recorded like the rest
// of the recording stand-in (tests/tarnc/recording_codegen.*), into the same list of calls.
// Link tbas_recording_codegen together with tarnc_recording_codegen.
#pragma once

#include <set>
#include <string>

namespace tbas_recording {

// Names for which is_function answers yes.
extern std::set<std::string> functions;

// recording::reset() and the state of this part (no functions).
void reset();

}  // namespace tbas_recording
