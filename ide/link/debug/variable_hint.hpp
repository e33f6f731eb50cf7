// The editor's value hint over a name while the program is halted: a plain value with its hex
// form, or the first elements of an array or of what a pointer points to.
#pragma once

#include <functional>
#include <string>

#include "debug_port.hpp"
#include "debug_state.hpp"

namespace tarn::debug {

inline constexpr int kHintPointerElements = 20;
inline constexpr int kHintArrayElements = 100;

// Starts the reads for the hint of `name` at a place in the source. False when there is no
// hint to show (not halted, no such variable here, a flash variable, a two-dimensional array);
// otherwise `done` receives the hint text when the reads completed, and nothing when one failed.
bool RequestVariableHint(DebugState& state, DebugPort& port, const std::string& name,
                         const std::string& path, int line,
                         std::function<void(const std::string&)> done);

}  // namespace tarn::debug
