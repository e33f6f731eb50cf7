// The editor's value hints while halted on the simulated module.

#include <gtest/gtest.h>

#include "debug_bench.hpp"
#include "variable_hint.hpp"

namespace tarn::debug {
namespace {

using testing::DebugBench;

struct HintTest : ::testing::Test {
  void SetUp() override {
    bench.UseScript(testing::TarnCScript(bench.state.symbols()));
    bench.sim.module.SetRam(0x100 - 2, 7);
    bench.sim.module.SetRam(0x100 - 1, 0);  // count
    bench.Break(testing::kTcMainCall);
    bench.run.RunDebug(1);
    bench.Pump();
    ASSERT_TRUE(bench.HaltedAt(testing::kTcMainCall));
  }
  // The hint for a name at a line, "" when none comes.
  std::string Hint(const std::string& name, int line = testing::kTcMainCall) {
    std::string hint;
    bool started = RequestVariableHint(bench.state, bench.port, name, testing::kTarnCPath, line,
                                       [&](const std::string& h) { hint = h; });
    return started ? hint : "-";
  }
  void Fill(uint16_t at, const std::string& bytes) {
    for (size_t k = 0; k < bytes.size(); ++k)
      bench.sim.module.SetRam(static_cast<uint16_t>(at + k), static_cast<uint8_t>(bytes[k]));
    bench.port.ClearMemoryCache();  // as at a stop: the module's memory changed
  }
  DebugBench bench;
};

TEST_F(HintTest, PlainArraysAndCharacters) {
  EXPECT_EQ(Hint("count"), "count = 7 (0x7)");
  // text: char[5] at global_base - 9.
  Fill(0x100 - 9, std::string("ab\0zz", 5));
  EXPECT_EQ(Hint("text"), "text = ab");
  Fill(0x100 - 9, "abcde");  // no 0 byte: the five characters read, nothing beyond
  EXPECT_EQ(Hint("text"), "text = abcde");
  // buf: main's int[4] at the frame.
  Fill(testing::kMainFrame, std::string("\x01\x00\x02\x00\xff\xff\x04\x00", 8));
  EXPECT_EQ(Hint("buf"), "buf = {1, 2, -1, 4}");
}

TEST_F(HintTest, NoHintWhereNothingCanBeShown) {
  EXPECT_EQ(Hint("grid"), "-");                       // two dimensions
  EXPECT_EQ(Hint("table"), "-");                      // flash
  EXPECT_EQ(Hint("temp", testing::kTcAddBody), "-");  // another function than the stop's
  bench.state.halted = false;
  EXPECT_EQ(Hint("count"), "-");
}

}  // namespace
}  // namespace tarn::debug
