// The code-generator object: construction, passes, labels, the emission switch and the
// memory helper.

#include <gtest/gtest.h>

#include <cstdlib>

#include "codegen_fixture.hpp"

namespace {

// Adds nothing to the fixture; the class gives the tests below their suite name, and each test
// gets a fresh generator as cg.
class codegen_object : public codegen_fixture {};

TEST_F(codegen_object, starts_empty_and_silent) {
  EXPECT_EQ(cg.errors, 0);
  EXPECT_EQ(cg.warnings, 0);
  EXPECT_EQ(cg.emit, 0);
  EXPECT_EQ(cg.next_label, 1);
  // Bit 0 alone is compared, so other trace bits may be set without failing the test.
  EXPECT_EQ(cg.trace & 1, 1);
  EXPECT_EQ(cg.line_records, 1);
  EXPECT_EQ(cg.out, &cg.code);
  EXPECT_EQ(cg.linked, nullptr);
  EXPECT_NE(cg.fsym, nullptr);
  EXPECT_NE(cg.gvsym, nullptr);
  EXPECT_NE(cg.dbgsym, nullptr);
  EXPECT_TRUE(cg.basename.empty());
  EXPECT_TRUE(cg.srcname.empty());
  EXPECT_EQ(h.out, "");
}

TEST_F(codegen_object, labels_count_up_from_one_in_every_pass) {
  EXPECT_EQ(cg.new_label(), 1);
  EXPECT_EQ(cg.new_label(), 2);
  // The next label is 3 and not 1, so starting a pass does not rewind the counter and a number
  // handed out earlier is not handed out twice.
  cg.begin_pass(0);
  EXPECT_EQ(cg.new_label(), 3);
  EXPECT_EQ(cg.next_label, 4);
}

TEST_F(codegen_object, check_label_accepts_only_handed_out_numbers) {
  cg.new_label();
  cg.new_label();  // labels 1 and 2 exist
  struct row {
    int label;
    bool ok;
  };
  // With two labels made, next_label is 3: 0 to 2 pass, and 3 is the first number refused.
  // INT32_MIN covers the far negative end.
  const row rows[] = {{0, true},    {1, true},   {2, true},         {3, false},
                      {100, false}, {-1, false}, {INT32_MIN, false}};
  for (const row& r : rows) {
    // The error count grows from row to row, so each row is measured against the count just before
    // it.
    const int before = cg.errors;
    EXPECT_EQ(cg.check_label(r.label), r.ok) << r.label;
    EXPECT_EQ(cg.errors, before + (r.ok ? 0 : 1)) << r.label;
  }
  EXPECT_NE(h.out.find("label number too large"), std::string::npos);
}

TEST_F(codegen_object, set_emit_takes_only_zero_and_one) {
  cg.set_emit(1);
  EXPECT_EQ(cg.emit, 1);
  cg.set_emit(2);
  EXPECT_EQ(cg.emit, 1);
  cg.set_emit(-1);
  EXPECT_EQ(cg.emit, 1);
  cg.set_emit(0);
  EXPECT_EQ(cg.emit, 0);
}

TEST_F(codegen_object, alloc_rounds_to_the_granule) {
  struct row {
    int size, granule;
    std::int64_t bytes;
  };
  // Size 65 with granule 64 needs two granules, 128 bytes. Granule 0 means no rounding, while a
  // size of 0 or less or a granule of -1 gives 0. INT32_MAX rounds up to 2147483648, which is why
  // bytes has 64 bits.
  const row rows[] = {{1, 64, 64}, {65, 64, 128}, {64, 64, 64},
                      {7, 0, 7},   {2, 64, 64},   {0, 64, 0},
                      {-5, 64, 0}, {10, -1, 0},   {INT32_MAX, 64, 2147483648LL}};
  for (const row& r : rows) {
    EXPECT_EQ(codegen::alloc_size(r.size, r.granule), r.bytes) << r.size << "/" << r.granule;
    // The INT32_MAX row stops here because alloc would print an error, and the test ends by
    // expecting no output.
    if (r.bytes > INT32_MAX) continue;
    char* p = cg.alloc(r.size, r.granule);
    EXPECT_EQ(p != nullptr, r.bytes > 0) << r.size << "/" << r.granule;
    std::free(p);
  }
  EXPECT_EQ(h.out, "");  // refusals print nothing
}

TEST_F(codegen_object, alloc_that_cannot_be_made_is_reported) {
  // Rounded up to the granule the size no longer fits 32 bits: no block, and IDS_141.
  EXPECT_EQ(cg.alloc(INT32_MAX, 64), nullptr);
  EXPECT_EQ(h.output_lines(), (lines{"Error CodeGen - Cannot allocate 2147483648 bytes!"}));
}

TEST_F(codegen_object, first_pass_announces_itself_and_resets_thread_slots) {
  // Nonzero values go into both arrays, in slot 0 and in higher slots, because begin_pass(0)
  // treats slot 0 differently from the others.
  cg.thread_v1[0] = 7;
  cg.thread_v2[0] = 9;
  cg.thread_v1[5] = 3;
  cg.thread_v2[13] = 4;
  cg.emit = 1;
  cg.begin_pass(0);
  EXPECT_EQ(h.output_lines(), (lines{"Running Pass 1"}));
  EXPECT_EQ(cg.emit, 0);
  EXPECT_EQ(cg.thread_v2[0], 100);
  EXPECT_EQ(cg.thread_v1[0], 7);  // slot 0 of the second values is kept
  EXPECT_EQ(cg.thread_v1[5], 0);
  EXPECT_EQ(cg.thread_v2[13], 0);
  EXPECT_EQ(cg.code.length(), 0);
}

TEST_F(codegen_object, second_pass_without_main_is_an_error_without_location) {
  // No function has been added to fsym, so the lookup of main fails; the error is counted and no
  // stub is written.
  cg.begin_pass(1);
  EXPECT_EQ(h.output_lines(),
            (lines{"Running Pass 2", "Semantic Error - Function main() must be defined"}));
  EXPECT_EQ(cg.errors, 1);
  EXPECT_EQ(cg.code.length(), 0);
}

TEST_F(codegen_object, second_pass_starts_with_the_stub_that_calls_main) {
  symentry* main_fn = cg.fsym->add("main", TYP_INT, 0);
  ASSERT_NE(main_fn, nullptr);
  main_fn->set_attach_value(SLOT_CODE, 5);  // its code label
  cg.debug = 1;                             // the stub gets no Line record even in debug code
  cg.set_line(12);
  // A depth left over from earlier work must not leak into the pass, so 3 has to become 0.
  cg.stack_depth = 3;
  cg.begin_pass(1);
  EXPECT_EQ(cg.emit, 1);
  EXPECT_EQ(h.listing(), (lines{"Stop", "Call 5", "Stop"}));
  EXPECT_EQ(cg.stack_depth, 0);
  EXPECT_EQ(cg.line_records, 1);
  EXPECT_EQ(cg.errors, 0);
  EXPECT_EQ(h.output_lines(), (lines{"Running Pass 2"}));
}

TEST_F(codegen_object, pass_message_follows_the_message_language) {
  h.set_message_language(1);
  cg.begin_pass(0);
  EXPECT_EQ(h.output_lines().size(), 1u);
  // The translated wording is left open: one line, different from the English one, that still
  // contains the pass number.
  EXPECT_NE(h.out, "Running Pass 1\n");
  EXPECT_NE(h.out.find('1'), std::string::npos);
}

}  // namespace
