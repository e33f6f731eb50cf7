/*
 * Checks three small containers: a stack of 32-bit numbers, a stack of token positions and a
 * growing list of strings. The tests fill each one to its limit and then look at the return value
 * and the unchanged count of the call that goes too far. Token lifetime is observed through a
 * token class that counts its destructions, and memory shortage through heap_fail_after, which
 * makes a chosen allocation fail. That setting outlives a single call, so tests that use it switch
 * it off with -1.
 */
#include "heap.hpp"
#include "sbin.hpp"
#include "stbin.hpp"
#include "strbin.hpp"

#include <antlr/CommonToken.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(sbin, push_pop_top_and_limits) {
  auto s = std::make_unique<sbin>();
  EXPECT_EQ(s->top(), 0) << "empty: label 0 means none";
  std::int32_t v = 77;
  EXPECT_EQ(s->pop(&v), -1);
  EXPECT_EQ(v, 77) << "unchanged on underflow";

  // Odd values go in through push and even ones through add, which shows that both feed the same
  // stack. The value i is also the count after its own push, so top must equal count at the end.
  for (int i = 1; i <= sbin::max_items; ++i) ASSERT_EQ(i % 2 ? s->push(i) : s->add(i), 0) << i;
  EXPECT_EQ(s->push(-5), -1) << "the 4097th push fails";
  EXPECT_EQ(s->count, 4096);
  EXPECT_EQ(s->top(), 4096);

  EXPECT_EQ(s->pop(v), 0);
  EXPECT_EQ(v, 4096);
  EXPECT_EQ(s->top(), 4095);
  EXPECT_EQ(s->count, 4095);
}

TEST(sbin, negative_values_round_trip) {
  sbin s;
  s.push(-1);
  s.push(INT32_MIN);
  std::int32_t v = 0;
  s.pop(&v);
  EXPECT_EQ(v, INT32_MIN);
  s.pop(&v);
  EXPECT_EQ(v, -1);
}

// A token that counts its destructions, to see that stbin releases its reference.
int destroyed_tokens = 0;
class counted_token : public antlr::CommonToken {
 public:
  counted_token(int type, int line, int column) : antlr::CommonToken(type, "op") {
    setLine(line);
    setColumn(column);
  }
  ~counted_token() override { ++destroyed_tokens; }
};

antlr::RefToken make_token(int type, int line, int column) {
  return antlr::RefToken(new counted_token(type, line, column));
}

TEST(stbin, stores_type_line_column_cut_to_16_bits) {
  stbin s;
  EXPECT_EQ(s.push(make_token(12, 3, 9)), 0);
  // Only the low 16 bits of each number are stored: 0x1000D becomes 0x000D, 0x12345 becomes
  // 0x2345, and -1 becomes 0xFFFF because the fields read back as unsigned.
  EXPECT_EQ(s.push(make_token(0x1000D, 0x12345, -1)), 0);
  ASSERT_EQ(s.count, 2);
  EXPECT_EQ(s.entries[0].type, 12);
  EXPECT_EQ(s.entries[0].line, 3);
  EXPECT_EQ(s.entries[0].column, 9);
  EXPECT_EQ(s.entries[1].type, 0x000D);
  EXPECT_EQ(s.entries[1].line, 0x2345);
  EXPECT_EQ(s.entries[1].column, 0xFFFF);
  s.clear();
  EXPECT_EQ(s.count, 0);
}

TEST(stbin, overflow_returns_minus_one_and_still_releases_the_token) {
  stbin s;
  for (int i = 0; i < stbin::max_entries; ++i) ASSERT_EQ(s.push(make_token(7, i, i)), 0);
  // The counter is global and the tokens used for filling have raised it too, so it must start
  // again from zero just before the one token under test.
  destroyed_tokens = 0;
  {
    antlr::RefToken extra = make_token(13, 1, 1);
    EXPECT_EQ(s.push(extra), -1) << "the 257th push fails";
    EXPECT_EQ(destroyed_tokens, 0) << "the caller still holds its reference";
  }
  EXPECT_EQ(destroyed_tokens, 1) << "stbin kept no reference";
  EXPECT_EQ(s.count, 256);
  EXPECT_EQ(s.push(antlr::nullToken), -1);
}

TEST(strbin, dedup_flag_and_case_sensitivity) {
  strbin t;
  EXPECT_EQ(t.capacity, 256);
  EXPECT_EQ(t.add("main.tc", 1), 0);
  EXPECT_EQ(t.add("main.tc", 1), 0) << "found again";
  // With the flag clear, add appends without looking for an equal string, so "main.tc" now sits at
  // 0 and 1. A later search with the flag set must still return 0.
  EXPECT_EQ(t.add("main.tc", 0), 1) << "flag clear: stored again";
  EXPECT_EQ(t.add("Main.tc", 1), 2) << "letter case differs";
  EXPECT_EQ(t.add("main.tc", 1), 0) << "lowest equal index";
  EXPECT_EQ(t.count, 3);
  EXPECT_STREQ(t.items[2], "Main.tc");
  EXPECT_EQ(t.items[3], nullptr);
}

TEST(strbin, grows_in_steps_of_256) {
  strbin t;
  // The numbers differ as text, so each one gets a new index even though the flag asks for a
  // search.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t.add(std::to_string(i).c_str(), 1), i);
  EXPECT_EQ(t.capacity, 256);
  EXPECT_EQ(t.add("the 257th", 1), 256);
  EXPECT_EQ(t.capacity, 512);
  EXPECT_STREQ(t.items[0], "0");
  EXPECT_STREQ(t.items[256], "the 257th");
  EXPECT_EQ(t.items[257], nullptr);
}

TEST(strbin, allocation_failures_store_nothing) {
  strbin t;
  for (int i = 0; i < 256; ++i) t.add(std::to_string(i).c_str(), 0);
  // The argument is the number of allocations that still succeed before one fails. With 0 the
  // larger slot array is refused; with 1 the array is granted and the copy of the string fails,
  // which gives the other error code.
  tarn::heap_fail_after(0);
  EXPECT_EQ(t.add("x", 0), -1) << "no larger slot array";
  EXPECT_EQ(t.count, 256);
  EXPECT_EQ(t.capacity, 256);
  tarn::heap_fail_after(1);
  EXPECT_EQ(t.add("x", 0), -2) << "slot array grown, copy failed";
  EXPECT_EQ(t.count, 256);
  // This add works although the failure was not switched off: a set failure strikes once. The slot
  // array grew in the call before, so the string lands at index 256 as if nothing had happened.
  EXPECT_EQ(t.add("x", 0), 256);
  tarn::heap_fail_after(-1);
}

TEST(strbin, failed_construction_still_works_later) {
  tarn::heap_fail_after(0);
  strbin t;
  tarn::heap_fail_after(-1);
  EXPECT_EQ(t.capacity, 0);
  // A list whose first allocation failed has capacity 0 and no slots, so add has to create the
  // first 256 slots itself.
  EXPECT_EQ(t.add("a", 1), 0);
  EXPECT_EQ(t.capacity, 256);
  t.free_all();
  EXPECT_EQ(t.count, 0);
  EXPECT_EQ(t.items, nullptr);
}

}  // namespace
