// The variable window's model on the simulated module: names, contexts, auto refresh, writes
// and the resolution after a new symbol load.

#include <gtest/gtest.h>

#include "debug_bench.hpp"

namespace tarn::debug {
namespace {

using testing::DebugBench;

// Runs the watch list against a simulated module whose RAM is preset, so the expected texts are
// known. SetUp installs the script and the bytes, Add enters a name, HaltAt runs to a line, and
// the tests then read the entry by its id. A name is resolved as soon as it is set, while its
// value needs a stop in a fitting context. The bench is shared by the helpers and rebuilt for each
// test.
struct WatchTest : ::testing::Test {
  void SetUp() override {
    bench.UseScript(testing::TarnCScript(bench.state.symbols()));
    // count (global, 2 bytes at global_base - 2) = 7; add's temp (frame + 0) = 0x1234.
    bench.sim.module.SetRam(0x100 - 2, 7);
    bench.sim.module.SetRam(0x100 - 1, 0);
    // The low byte comes first, so 34 12 reads as 0x1234, which is 4660.
    bench.sim.module.SetRam(testing::kAddFrame, 0x34);
    bench.sim.module.SetRam(testing::kAddFrame + 1, 0x12);
  }
  // The breakpoint has to be set before the run starts, and Pump has to follow so that the stop is
  // processed. A failed ASSERT_TRUE here leaves this helper, not the calling test.
  void HaltAt(int line) {
    bench.Break(line);
    bench.run.RunDebug(1);
    bench.Pump();
    ASSERT_TRUE(bench.HaltedAt(line));
  }
  // The result of Find is dereferenced unchecked, so the id must still be in the list.
  const WatchEntry& Entry(int id) { return *bench.watches.Find(id); }
  int Add(const std::string& name) {
    int id = bench.watches.Append();
    bench.watches.SetName(id, name);
    return id;
  }
  DebugBench bench;
};

// A function prefix limits the search to that function: "add:count" is unknown although the global
// count exists. An empty name counts as an unknown variable, not as wrong syntax.
TEST_F(WatchTest, NamesThatDoNotResolve) {
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"main:", "wrong Syntax"},  {":i", "wrong Syntax"},         {"a:b:c", "wrong Syntax"},
      {"x-1", "wrong Syntax"},    {"nope:i", "Function unknown"}, {"main:zz", "Variable unknown"},
      {"zz", "Variable unknown"}, {"", "Variable unknown"},       {"add:count", "Variable unknown"},
  };
  for (const Case& c : cases) {
    int id = Add(c.name);
    EXPECT_EQ(Entry(id).value_text, c.text) << c.name;
    EXPECT_EQ(Entry(id).state, WatchEntry::kError) << c.name;
  }
}

TEST_F(WatchTest, ATypedArrayNameSaysArraysAreNotShownHereAlsoAtAStop) {
  int id = Add("grid");
  EXPECT_EQ(Entry(id).value_text, "Cannot show Array in Variable window");
  EXPECT_EQ(Entry(id).state, WatchEntry::kError);
  HaltAt(testing::kTcAddBody);
  bench.watches.EvaluateWatches(false);
  EXPECT_EQ(Entry(id).value_text, "Cannot show Array in Variable window");
  EXPECT_FALSE(bench.watches.CanEditValue(id));
  EXPECT_TRUE(bench.env.messages.empty());  // a note in the list, not a box while typing
}

// The name resolves, so the entry is a kNote and not a kError, but its value cannot be edited yet.
TEST_F(WatchTest, OutsideDebugModeResolvedEntriesSayNotInDebugMode) {
  int id = Add("count");
  EXPECT_EQ(Entry(id).value_text, "not in Debug Mode");
  EXPECT_EQ(Entry(id).state, WatchEntry::kNote);
  EXPECT_FALSE(bench.watches.CanEditValue(id));
}

TEST_F(WatchTest, GlobalsEverywhereLocalsOnlyInTheirFunction) {
  int global = Add("count");
  int local = Add("add:temp");
  int statik = Add("add:calls");
  HaltAt(testing::kTcMainCall);
  EXPECT_EQ(Entry(global).value_text, "7 (0x7)");
  EXPECT_EQ(Entry(global).state, WatchEntry::kValue);
  EXPECT_EQ(Entry(local).value_text, "no Context");
  EXPECT_EQ(Entry(statik).value_text, "no Context");
  // This step enters add, whose frame now gives temp an address; until then both "add:" entries
  // have no context.
  bench.run.Step(2, true);
  bench.Pump();
  ASSERT_TRUE(bench.HaltedAt(testing::kTcAddFirst));
  EXPECT_EQ(Entry(local).value_text, "4660 (0x1234)");
  EXPECT_EQ(Entry(local).address, testing::kAddFrame);
  EXPECT_EQ(Entry(global).address, 0x100 - 2);
}

TEST_F(WatchTest, WithoutAutoRefreshOutdatedUntilRefreshed) {
  int id = Add("count");
  bench.watches.SetAutoUpdate(id, false);
  HaltAt(testing::kTcMainCall);
  EXPECT_EQ(Entry(id).value_text, "outdated");
  // Passing true also reads entries whose auto refresh is off; the stop alone left this one
  // outdated.
  bench.watches.EvaluateWatches(true);
  EXPECT_EQ(Entry(id).value_text, "7 (0x7)");
  bench.watches.SetAutoUpdate(id, true);
  EXPECT_TRUE(Entry(id).auto_update);
}

TEST_F(WatchTest, WritesGoToTheModuleAndAreReadBack) {
  int id = Add("count");
  HaltAt(testing::kTcMainCall);
  ASSERT_TRUE(bench.watches.CanEditValue(id));
  // 65535 fits the two bytes as FF FF, and the read-back shows them as signed, hence -1. The later
  // 70000 is above 65535 and must leave the RAM unchanged.
  EXPECT_TRUE(bench.watches.WriteWatchValue(id, "65535"));
  EXPECT_EQ(bench.sim.module.ram(0x100 - 2), 0xFF);
  EXPECT_EQ(bench.sim.module.ram(0x100 - 1), 0xFF);
  EXPECT_EQ(Entry(id).value_text, "-1 (0xffff)");
  const auto sent = bench.Sent();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "WR 00FE 0002 FF FF"), sent.end());
  // Refused: the typed text stays, IDS_244 (after IDS_128 for a decimal out of range).
  EXPECT_FALSE(bench.watches.WriteWatchValue(id, "70000"));
  EXPECT_EQ(bench.env.messages, (std::vector<std::string>{"IDS_128", "IDS_244"}));
  EXPECT_EQ(Entry(id).value_text, "70000");
  EXPECT_EQ(bench.sim.module.ram(0x100 - 2), 0xFF);
}

// The byte order follows the hardware id, so this test builds its own bench with 0x0401. There the
// value 1 is stored as 00 01, where the fixture's module would hold 01 00.
TEST_F(WatchTest, ThirtyTwoBitUnitWritesMostSignificantFirst) {
  sim::ModuleConfig orska;
  orska.hardware_id = 0x0401;
  DebugBench b(false, orska);
  b.UseScript(testing::TarnCScript(b.state.symbols()));
  int id = b.watches.Append();
  b.watches.SetName(id, "count");
  b.Break(testing::kTcMainCall);
  b.run.RunDebug(1);
  b.Pump();
  ASSERT_TRUE(b.state.halted);
  ASSERT_TRUE(b.watches.WriteWatchValue(id, "1"));
  EXPECT_EQ(b.sim.module.ram(0x100 - 2), 0x00);
  EXPECT_EQ(b.sim.module.ram(0x100 - 1), 0x01);
  EXPECT_EQ(b.watches.Find(id)->value_text, "1 (0x1)");
}

// Locals are stored with their function's name and globals without. The second "temp" therefore
// becomes "add:temp" and is refused as a duplicate with IDS_213, the array grid gives IDS_212 and
// the unknown name IDS_211.
TEST_F(WatchTest, CaretAddsFunctionNamesAndRefusesArraysAndDuplicates) {
  const std::string path = testing::kTarnCPath;
  EXPECT_TRUE(bench.watches.AddFromCaret("temp", path, testing::kTcAddBody));
  EXPECT_TRUE(bench.watches.AddFromCaret("calls", path, testing::kTcAddBody));
  EXPECT_TRUE(bench.watches.AddFromCaret("count", path, testing::kTcAddBody));
  ASSERT_EQ(bench.watches.entries().size(), 3u);
  EXPECT_EQ(bench.watches.entries()[0].name, "add:temp");
  EXPECT_EQ(bench.watches.entries()[1].name, "add:calls");
  EXPECT_EQ(bench.watches.entries()[2].name, "count");
  EXPECT_FALSE(bench.watches.AddFromCaret("temp", path, testing::kTcAddBody));
  EXPECT_FALSE(bench.watches.AddFromCaret("grid", path, 15));
  EXPECT_FALSE(bench.watches.AddFromCaret("nothing", path, 15));
  EXPECT_EQ(bench.env.messages, (std::vector<std::string>{"IDS_213", "IDS_212", "IDS_211"}));
  EXPECT_EQ(bench.watches.entries().size(), 3u);
}

// Loading symbols does not replace ResolveWatches, which is called after each load here. An entry
// that fails to resolve keeps its name, so it resolves again once the first program is back.
TEST_F(WatchTest, EntriesResolveAgainAfterANewLoad) {
  int local = Add("add:temp");
  int global = Add("count");
  testing::CompiledProgram basic = testing::CompileTestProgram(true, true, "watch_reload");
  bench.state.LoadSymbolFile(basic.sym_path);
  bench.watches.ResolveWatches();
  EXPECT_EQ(Entry(local).value_text, "Function unknown");  // TarnBasic's sub is "Add"
  EXPECT_FALSE(Entry(local).resolved);
  EXPECT_TRUE(Entry(global).resolved);
  EXPECT_EQ(Entry(global).variable.name, "count");
  bench.state.LoadSymbolFile(bench.program.sym_path);
  bench.watches.ResolveWatches();
  EXPECT_TRUE(Entry(local).resolved);
}

TEST_F(WatchTest, RemoveAndClear) {
  int a = Add("count");
  Add("total");
  bench.watches.Remove(a);
  // FindWatch returns a position, not an id: "total" moves from 1 to 0 when "count" is removed,
  // and -1 means not found.
  EXPECT_EQ(bench.watches.FindWatch("count"), -1);
  EXPECT_EQ(bench.watches.FindWatch("total"), 0);
  bench.watches.ClearWatches();
  EXPECT_TRUE(bench.watches.entries().empty());
}

}  // namespace
}  // namespace tarn::debug
