// The debugger's memory reads and writes through the cache, against the simulator.
#include <gtest/gtest.h>

#include "sim_bench.hpp"

using namespace tarn::link;
using namespace tarn::sim;

namespace {

// Runs the link's memory calls against a simulated module and judges them by the status and bytes
// returned and by the exact commands the module received. Each test gets its own bench with the
// serial port already open, so it starts with nothing cached. The command list keeps growing until
// ClearCommands, which is why tests that first fill the cache clear it before the call they
// measure. Faults added to the module make chosen commands fail.
struct MemoryCache : ::testing::Test {
  MemoryCache() {
    ModuleConfig c;
    c.mode = 1;
    bench = std::make_unique<SimBench>(c);
    bench->OpenSerial();
  }
  Link& link() { return *bench->link; }
  std::vector<std::string> Sent() { return bench->module.Commands(); }
  std::unique_ptr<SimBench> bench;
};

}  // namespace

TEST_F(MemoryCache, RangeLimits) {
  std::vector<uint8_t> out(0x20);
  // 0xFFF0 + 0x10 = 0x10000: a range may end exactly at the top of the 16-bit space, but not one
  // byte beyond.
  EXPECT_EQ(link().ReadMemory(0xFFF0, 0x10, out.data()), kMemOk);
  EXPECT_EQ(link().ReadMemory(0xFFF0, 0x11, out.data()), kMemRange);
  // In 32 bits this sum wraps round to 0x10, so a check of the end address alone would let it
  // through.
  EXPECT_EQ(link().ReadMemory(0xFFFFFFF0u, 0x20, out.data()), kMemRange);
  EXPECT_EQ(link().WriteMemory(0xFFF0, 0x11, out.data()), 0);
}

TEST_F(MemoryCache, ReadsComeFromTheModuleInChunksOfThirtyTwo) {
  std::vector<uint8_t> out(100);
  ASSERT_EQ(link().ReadMemory(0x200, 100, out.data()), kMemOk);
  // Lengths are sent in hex: 100 bytes are three chunks of 0x20 and a rest of 4.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"RR 0200 0020", "RR 0220 0020", "RR 0240 0020",
                                              "RR 0260 0004"}));
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(out[i], bench->module.ram(static_cast<uint16_t>(0x200 + i))) << i;
  bench->module.ClearCommands();
  ASSERT_EQ(link().ReadMemory(0x200, 100, out.data()), kMemOk);  // all cached
  EXPECT_TRUE(Sent().empty());
  link().ClearMemoryCache();
  ASSERT_EQ(link().ReadMemory(0x200, 1, out.data()), kMemOk);
  EXPECT_EQ(Sent(), std::vector<std::string>{"RR 0200 0001"});
}

TEST_F(MemoryCache, OnlyTheUnknownSpanOfAChunkIsRead) {
  uint8_t out[4];
  link().ReadMemory(0x300, 1, out);
  link().ReadMemory(0x303, 1, out);
  bench->module.ClearCommands();
  ASSERT_EQ(link().ReadMemory(0x300, 4, out), kMemOk);
  // 0x300 and 0x303 are known, which leaves 0x301 and 0x302 to fetch.
  EXPECT_EQ(Sent(), std::vector<std::string>{"RR 0301 0002"});
}

TEST_F(MemoryCache, AFailedOrMalformedReadIsReportedAsFailedAndCachesNothing) {
  uint8_t out[4] = {1, 2, 3, 4};
  bench->module.AddFault({SerialFaultKind::Silence, "RR", 1, 0, "", {}, ""});
  EXPECT_EQ(link().ReadMemory(0x400, 4, out), kMemFailed);
  // A failure must release the busy flag too, or later transfers would be refused as busy.
  EXPECT_FALSE(link().mem_busy());
  // Too few values for four bytes, a digit that is not hex, and no values at all.
  const std::string bad[] = {"12 34\r", "12 3X 56 78\r", "\r"};
  for (const std::string& payload : bad) {
    bench->module.AddFault({SerialFaultKind::Payload, "RR", 1, 0, "", {}, payload});
    EXPECT_EQ(link().ReadMemory(0x400, 4, out), kMemFailed) << payload;
  }
  // Two of the payloads begin with a valid 12, yet the caller's buffer keeps its old 1: nothing is
  // stored until the whole reply has proved good.
  EXPECT_EQ(out[0], 1);
  // 0xFFFF marks an unknown cell. Cells are wider than a byte, so a real 0xFF stays distinct from
  // it.
  EXPECT_EQ(link().mem_cache(0x400), 0xFFFF);
}

TEST_F(MemoryCache, WritesSkipWhatTheCacheAlreadyHolds) {
  uint8_t out[3];
  ASSERT_EQ(link().ReadMemory(0x500, 3, out), kMemOk);
  bench->module.ClearCommands();
  EXPECT_EQ(link().WriteMemory(0x500, 3, out), 1);
  EXPECT_TRUE(Sent().empty());
  const uint8_t bytes[3] = {0x0A, 0xFF, 0x00};
  EXPECT_EQ(link().WriteMemory(0x500, 3, bytes), 1);
  EXPECT_EQ(Sent(), std::vector<std::string>{"WR 0500 0003 0A FF 00"});
  EXPECT_EQ(bench->module.ram(0x501), 0xFF);
  EXPECT_EQ(link().mem_cache(0x501), 0xFF);
  ASSERT_EQ(link().ReadMemory(0x500, 3, out), kMemOk);
  EXPECT_EQ(out[0], 0x0A);
  // Still only the write: the read after it was served from the cache, which the write had
  // updated.
  EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(MemoryCache, WritesGoInChunksOfForty) {
  std::vector<uint8_t> bytes(100, 0x5A);
  EXPECT_EQ(link().WriteMemory(0x600, 100, bytes.data()), 1);
  auto s = Sent();
  // 100 = 40 + 40 + 20, so the third chunk starts at 0x600 + 80 = 0x650 and its length is 0x14.
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].substr(0, 12), "WR 0600 0028");
  EXPECT_EQ(s[2].substr(0, 12), "WR 0650 0014");
  bench->module.AddFault({SerialFaultKind::ErrorTail, "WR", 1, 0, "??", {}, ""});
  bytes.assign(10, 0x11);
  EXPECT_EQ(link().WriteMemory(0x700, 10, bytes.data()), 0);
  // A refused write must not enter the cache, or a later read would return bytes the module never
  // took.
  EXPECT_EQ(link().mem_cache(0x700), 0xFFFF);
  EXPECT_FALSE(link().mem_busy());
}

TEST_F(MemoryCache, ASecondTransferWhileOneRunsIsRefusedAndThePollStaysOut) {
  // Module output that arrives during a read is handed on from inside the exchange; a handler
  // that calls back into the link finds the memory transfer busy and the link not idle.
  int nested = -1;
  // Both start values are ones the checks below reject, so the test also fails if the handler
  // never runs.
  bool idle_inside = true;
  link().SetModuleOutputHandler([&](std::string_view) {
    uint8_t b[1];
    nested = link().ReadMemory(0x10, 1, b);
    idle_inside = link().link_idle();
    // Polling here must do nothing, since it could take bytes of the reply the outer read is
    // waiting for.
    link().PollModuleOutput();
  });
  // Injected before the read, so the handler is called while that exchange is running.
  bench->port.Inject("#!START4\r");
  uint8_t out[2];
  EXPECT_EQ(link().ReadMemory(0x20, 2, out), kMemOk);
  EXPECT_EQ(nested, kMemBusy);
  EXPECT_FALSE(idle_inside);
  // The outer read has released the busy flag, so a transfer is accepted again.
  EXPECT_EQ(link().WriteMemory(0x20, 2, out), 1);
}
