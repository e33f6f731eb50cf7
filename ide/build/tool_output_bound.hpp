// A tool's standard output taken into memory (the preprocessed source) with a bound on its size.
#pragma once

#include "tool_runner.hpp"

#include <QByteArray>

namespace tarn::build {

// The largest preprocessed source the build takes: many times what any program of a module
// expands to (a few megabytes at most), and small enough that it and the copies the build
// makes of it stay far below the machine's memory. A macro that expands without end is stopped
// here, with a message, instead of growing the environment until its memory is gone.
inline constexpr qsizetype kMaxToolOutputBytes = 64 * 1024 * 1024;

// Thrown by the sink of BoundedOutput when the output would pass its bound: RunTool kills the
// tool and throws it on.
struct ToolOutputTooLarge {
  qsizetype limit;
};

// A sink that appends to `into` and throws ToolOutputTooLarge before `into` passes `limit`.
ToolSink BoundedOutput(QByteArray* into, qsizetype limit = kMaxToolOutputBytes);

}  // namespace tarn::build
