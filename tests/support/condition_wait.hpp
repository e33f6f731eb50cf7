// How long a test waits for something it expects to happen: one generous deadline for every
// wait on a condition, so that a machine busy with other work (or a sanitizer build) only makes
// the test slower. A passing test never waits it out; only a failing one does.
#pragma once

namespace tarn::test {

inline constexpr int kWaitMs = 30000;

}  // namespace tarn::test
