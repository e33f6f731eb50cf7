// Milliseconds and pauses, injected so that tests can run the link in virtual time.
#pragma once

#include <cstdint>

namespace tarn::link {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t NowMs() = 0;
  virtual void SleepMs(int ms) = 0;
};

// The real monotonic clock.
class SteadyClock : public Clock {
 public:
  uint64_t NowMs() override;
  void SleepMs(int ms) override;
};

}  // namespace tarn::link
