/*
 * Checks the symbol table: a linked list of entries, each with a name, a type, flags, the level at
 * which it was added and a few attachment slots. The tests add entries while changing the table's
 * level, then look them up, walk them and destroy the table. Ownership runs downwards: a table
 * frees its entries, and an entry's attachments are freed according to the kind recorded with each
 * slot, which may be a further table. Failed allocations are forced through heap_fail_after, and
 * their message comes from the catalogue.
 */
#include "binobj.hpp"
#include "catalogue.hpp"
#include "heap.hpp"
#include "log_capture.hpp"
#include "symtable.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class symtable_test : public captured_output {
 protected:
  // The forced allocation failure is switched off first, so that nothing in the cleanup can run
  // into it. Most tests here never create a catalogue, so destroy_catalogue must also cope with
  // there being none.
  void TearDown() override {
    tarn::heap_fail_after(-1);
    destroy_catalogue();
    captured_output::TearDown();
  }
};

TEST_F(symtable_test, new_entry_fields) {
  symtable t;
  t.level = 3;
  symentry* e = t.add("counter", 33, 0x100);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->name, "counter");
  EXPECT_EQ(e->type, 33);
  EXPECT_EQ(e->flags, 0x100u);
  EXPECT_EQ(e->level, 3);
  EXPECT_EQ(e->next, nullptr);
  EXPECT_EQ(e->ndims, 0);
  EXPECT_EQ(e->size, 0);
  EXPECT_EQ(e->first_line, 0);
  EXPECT_EQ(e->anon_count, 0);
  for (int i = 0; i < symentry_slots; ++i) {
    EXPECT_EQ(e->attach[i], 0);
    EXPECT_EQ(e->attach_kind[i], ATTACH_VALUE);
  }
  // The name lives in the entry's own block, behind the fixed fields.
  EXPECT_EQ(static_cast<void*>(e->name), static_cast<void*>(e + 1));
}

TEST_F(symtable_test, find_prefers_the_deepest_level_then_the_latest) {
  struct row {
    int first_level, second_level;
    int expected;
  };
  // Each row holds the levels of two entries named "x" and which of them find must return. For {1,
  // 0} the older entry wins because it lies deeper, even though the table is back at level 0; for
  // {0, 0} the levels tie and the later entry wins.
  const row rows[] = {{0, 1, 1}, {1, 0, 0}, {1, 1, 1}, {0, 0, 1}};
  for (const auto& r : rows) {
    symtable t;
    t.level = static_cast<std::uint16_t>(r.first_level);
    symentry* a = t.add("x", 33, 0);
    t.level = static_cast<std::uint16_t>(r.second_level);
    symentry* b = t.add("x", 34, 0);
    symentry* expected = r.expected == 0 ? a : b;
    EXPECT_EQ(t.find("x"), expected) << r.first_level << "/" << r.second_level;
  }
}

TEST_F(symtable_test, lookup_details) {
  symtable t;
  EXPECT_EQ(t.find("x"), nullptr) << "empty table";
  t.add("x", 33, 0);
  // An entry may have no name. The lookups below have to pass over it without comparing, and a
  // search for a null name must not return it either.
  t.add(nullptr, 0, 0);
  EXPECT_EQ(t.find("X"), nullptr) << "case-sensitive";
  EXPECT_EQ(t.find("xx"), nullptr);
  EXPECT_EQ(t.find(nullptr), nullptr);
  // An entry added at a deeper level stays visible after the level drops again.
  t.level = 2;
  symentry* inner = t.add("y", 33, 0);
  t.level = 0;
  EXPECT_EQ(t.find("y"), inner);
  // Levels compare as unsigned 16-bit numbers.
  t.level = 0xFFFF;
  // Read as a signed number, 0xFFFF would be -1 and lose to the entry added at level 1.
  symentry* deep = t.add("x", 36, 0);
  t.level = 1;
  t.add("x", 37, 0);
  EXPECT_EQ(t.find("x"), deep);
}

TEST_F(symtable_test, walking_nth_and_count) {
  symtable t;
  EXPECT_EQ(t.next(nullptr), nullptr);
  EXPECT_EQ(t.count(), 0);
  symentry* a = t.add("a", 1, 0);
  symentry* b = t.add("b", 1, 0);
  symentry* c = t.add("c", 1, 0);
  // A null argument asks for the first entry, so a walk can start and continue with the same call.
  EXPECT_EQ(t.next(nullptr), a);
  EXPECT_EQ(t.next(a), b);
  EXPECT_EQ(t.next(c), nullptr);
  EXPECT_EQ(t.nth(0), a);
  EXPECT_EQ(t.nth(2), c);
  EXPECT_EQ(t.nth(3), nullptr);
  EXPECT_EQ(t.nth(-1), nullptr);
  EXPECT_EQ(t.count(), 3);
  t.clear();
  EXPECT_EQ(t.count(), 0);
  EXPECT_EQ(t.head, nullptr);
  EXPECT_EQ(t.tail, nullptr);
}

TEST_F(symtable_test, trace_logs_named_additions_only) {
  symtable t;
  t.level = 2;
  t.add("main", 42, 0);
  t.add(nullptr, 0, 0);
  t.trace = 0;
  t.add("quiet", 33, 0);
  // Three additions leave one record: the nameless entry is not logged, and the last one is added
  // with trace off. Tracing is on in a new table.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].level, tarnlog::verbose);
  EXPECT_EQ(log[0].text, "added sym:main type:42 level:2");
}

TEST_F(symtable_test, entry_block_size_is_rounded_to_64) {
  long long rounded = 0;
  // The size is rounded up to a multiple of the second argument: 1 gives 64 and 65 gives 128. The
  // block is released with std::free, so alloc must take it from the matching allocator.
  void* p = symtable::alloc(1, 64, &rounded);
  EXPECT_EQ(rounded, 64);
  std::free(p);
  p = symtable::alloc(65, 64, &rounded);
  EXPECT_EQ(rounded, 128);
  std::free(p);
  EXPECT_EQ(symtable::alloc(0, 64), nullptr);
  EXPECT_EQ(symtable::alloc(-3, 64), nullptr);
  EXPECT_EQ(symtable::alloc(1LL << 40, 64), nullptr) << "beyond int";
}

TEST_F(symtable_test, allocation_failure_prints_ids_27) {
  create_catalogue();
  symtable t;
  tarn::heap_fail_after(0);
  EXPECT_EQ(t.add("x", 33, 0), nullptr);
  EXPECT_EQ(t.count(), 0);
  // The request is the fixed fields plus two bytes, for "x" and its closing zero, rounded up to
  // 64. If the fixed fields took 200 bytes, the request of 202 would be reported as 256.
  long long expected = binobj::rounded_size(static_cast<long long>(sizeof(symentry)) + 2, 64);
  std::string line = "Error Symtable - Cannot allocate " + std::to_string(expected) + " bytes!";
  EXPECT_EQ(console, line + "\n");
  EXPECT_TRUE(logged(tarnlog::error, line));

  console.clear();
  set_language(LANG_GERMAN);
  // The first failed add used up the forced failure, so it has to be set again.
  tarn::heap_fail_after(0);
  EXPECT_EQ(t.add("x", 33, 0), nullptr);
  EXPECT_EQ(console,
            "Fehler Symtable - Kann " + std::to_string(expected) + " bytes nicht allozieren!\n");
}

// A table attached to an entry, to see that it is destroyed with the entry.
int destroyed_tables = 0;
// The slot is handed a symtable, so this destructor runs on deletion only because the base class
// destructor is virtual.
struct watched_table : symtable {
  ~watched_table() override { ++destroyed_tables; }
};

TEST_F(symtable_test, attachments_are_freed_by_their_kind) {
  destroyed_tables = 0;
  {
    symtable t;
    symentry* f = t.add("f", 42, 0);
    // The setter records the kind of attachment along with the pointer, and that kind later
    // decides the way of release. A block must therefore come from malloc, whereas tables and
    // binobj buffers come from new.
    f->set_attach_table(0, new watched_table);
    f->set_attach_block(2, std::malloc(10));
    auto* calls = new binobj;
    calls->put16(0x1234);
    f->set_attach_binobj(3, calls);
    f->set_attach_value(1, 12345);
    EXPECT_EQ(f->attach_binobj(3), calls);
    EXPECT_EQ(f->attach_value(1), 12345);

    // A plain value (kind 0) is only reset, never freed.
    symtable::free_attachment(f, 1);
    EXPECT_EQ(f->attach[1], 0);
    // Freeing slot 3 deletes the buffer with its storage (ASan sees any leak).
    symtable::free_attachment(f, 3);
    EXPECT_EQ(f->attach[3], 0);
    EXPECT_EQ(f->attach_kind[3], ATTACH_VALUE);
    symtable::free_attachment(f, 5);  // out of range: ignored
    symtable::free_attachment(nullptr, 0);
    // Freeing slots 1 and 3 must leave slot 0 alone; its table goes only when t itself is
    // destroyed at the end of this scope.
    EXPECT_EQ(destroyed_tables, 0);
  }
  EXPECT_EQ(destroyed_tables, 1) << "the table's destructor freed the attached table";
}

TEST_F(symtable_test, nested_tables_and_pointer_wide_slots) {
  // A function entry owns its parameter table, which owns its own entries.
  auto* functions = new symtable;
  symentry* f = functions->add("f", 42, 0);
  auto* params = new symtable;
  params->add("p", 33, 0x400);
  f->set_attach_table(0, params);
  EXPECT_EQ(f->attach_table(0)->find("p")->flags, 0x400u);
  // A pointer survives the slot intact on a 64-bit build.
  static_assert(sizeof(f->attach[0]) >= sizeof(void*));
  delete functions;  // through the virtual destructor: frees f, params and p
}

}  // namespace
