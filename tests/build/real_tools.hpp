// The real tools for the tests that run them: gpp and avra from PATH, and the built compiler
// (TARNCOMP_PATH, defined by each test target that includes this).
#pragma once

#include "build_driver.hpp"

#include <QStandardPaths>

namespace tarn::build {

inline BuildTools RealTools() {
  BuildTools tools;
  tools.gpp = QStandardPaths::findExecutable("gpp");
  tools.avra = QStandardPaths::findExecutable("avra");
  tools.tarncomp = TARNCOMP_PATH;
  return tools;
}

// gpp and avra come from the system: without them the tests that run them are skipped.
inline bool HaveRealTools(const BuildTools& tools) {
  return !tools.gpp.isEmpty() && !tools.avra.isEmpty();
}

}  // namespace tarn::build
