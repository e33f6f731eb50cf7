// Virtual milliseconds: pauses and waits advance the clock at once.
#pragma once

#include "clock.hpp"

namespace tarn::sim {

class FakeClock : public link::Clock {
 public:
  uint64_t NowMs() override { return now_; }
  void SleepMs(int ms) override {
    if (ms > 0) now_ += static_cast<uint64_t>(ms);
  }
  void AdvanceTo(uint64_t t) {
    if (t > now_) now_ = t;
  }

 private:
  uint64_t now_ = 1000;
};

}  // namespace tarn::sim
