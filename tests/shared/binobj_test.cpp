/*
 * Checks the growing byte buffer binobj: how its capacity grows, what its appends and insertions
 * store, who owns the storage after a move, and what a failed allocation or file write leaves
 * behind. The plain tests need only the buffer itself. The binobj_test fixture adds the captured
 * log and resets the allocation failures that its tests arm through heap_fail_after, while
 * binobj_file gives each test a temporary directory. A failure has to be armed directly before the
 * call it is meant for, because it strikes the next allocation.
 */
#include "binobj.hpp"
#include "heap.hpp"
#include "log_capture.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A buffer that never allocated has a null data pointer, so the length is tested first. Passing
// the length also keeps zero bytes in the string.
std::string content(const binobj& b) {
  return b.len
             ? std::string(reinterpret_cast<const char*>(b.data()), static_cast<std::size_t>(b.len))
             : "";
}

class binobj_test : public captured_output {
 protected:
  void TearDown() override {
    // A failure that was armed but not used up must not carry over into the next test.
    tarn::heap_fail_after(-1);
    captured_output::TearDown();
  }
};

TEST(binobj_basics, new_buffer_is_empty_and_clear_is_harmless) {
  binobj b;
  EXPECT_EQ(b.length(), 0);
  EXPECT_EQ(b.capacity, 0);
  EXPECT_EQ(b.granularity, 8192);
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(b.end(), nullptr);
  b.clear();
  EXPECT_EQ(b.length(), 0);
}

TEST(binobj_basics, rounding_rule) {
  struct row {
    // Sizes round up to a whole multiple of the step, so 65 with step 64 gives 128. A size below
    // zero gives 0, and a step of zero or less leaves the size as it is.
    long long n, g, expected;
  };
  const row rows[] = {
      {0, 64, 0},   {-5, 64, 0},   {10, 0, 10},          {10, -3, 10},       {1, 64, 64},
      {64, 64, 64}, {65, 64, 128}, {10000, 8192, 16384}, {8192, 8192, 8192},
  };
  for (const auto& r : rows)
    EXPECT_EQ(binobj::rounded_size(r.n, r.g), r.expected) << r.n << " step " << r.g;
}

TEST(binobj_basics, growth_in_whole_steps) {
  binobj b;
  EXPECT_TRUE(b.reserve(0));
  EXPECT_EQ(b.capacity, 0) << "reserve(0) allocates nothing";
  b.put8(1);
  EXPECT_EQ(b.capacity, 8192);
  // One byte is already stored, so the loop starts at 1 and ends with 8193 bytes, a single byte
  // more than the first step holds.
  for (int i = 1; i < 8193; ++i) b.put8(static_cast<unsigned>(i));
  EXPECT_EQ(b.length(), 8193);
  EXPECT_EQ(b.capacity, 16384);

  binobj big;
  big.reserve(10000);
  EXPECT_EQ(big.capacity, 16384);
}

TEST(binobj_basics, step_zero_or_negative_grows_exactly) {
  for (int step : {0, -1, -8192}) {
    binobj b;
    b.set_granularity(step);
    ASSERT_TRUE(b.put32(0x01020304));
    EXPECT_EQ(b.capacity, 4) << step;
    ASSERT_TRUE(b.put8(5));
    EXPECT_EQ(b.capacity, 5) << step;
    EXPECT_EQ(content(b), std::string("\x04\x03\x02\x01\x05"));
  }
}

TEST(binobj_basics, little_endian_appends_and_strings) {
  binobj b;
  b.put16(0x1234);
  b.put32(0x10203);
  // The length is given explicitly because the last byte is zero and would otherwise end the
  // literal early.
  EXPECT_EQ(content(b), std::string("\x34\x12\x03\x02\x01\x00", 6));

  binobj s;
  // The terminating zero is stored too, so even an empty string adds one byte and the next string
  // starts behind it.
  s.put_string("");
  EXPECT_EQ(s.length(), 1);
  EXPECT_EQ(s.data()[0], 0);
  s.put_string("ab");
  EXPECT_EQ(content(s), std::string("\0ab\0", 4));
  // Counts of zero or less add nothing, which is why the length is still 4 after these three
  // calls.
  s.fill(0x41, 0);
  s.put_bytes("xyz", 0);
  s.fill(0x41, -3);
  EXPECT_EQ(s.length(), 4);
  s.fill(0x7f, 3);
  EXPECT_EQ(content(s), std::string("\0ab\0\x7f\x7f\x7f", 7));
  EXPECT_EQ(s.end() - s.data(), 7);
}

TEST(binobj_basics, insert_cases) {
  struct row {
    int pos;
    const char* bytes;
    int n;
    const char* expected;
  };
  // Only positions from 0 to the length minus one are accepted; with "ABC" that is 0 to 2. Any
  // other position leaves the content as it was.
  const row rows[] = {
      {1, "xy", 2, "AxyBC"}, {0, "x", 1, "xABC"},
      {3, "x", 1, "ABC"},  // at the end: not an append
      {7, "x", 1, "ABC"},    {1, "x", 0, "ABC"},
      {-1, "x", 1, "ABC"},  // outside the contract: ignored
  };
  for (const auto& r : rows) {
    binobj b;
    b.put_bytes("ABC", 3);
    b.insert(r.pos, r.bytes, r.n);
    EXPECT_EQ(content(b), r.expected) << "pos " << r.pos << " n " << r.n;
  }
}

TEST(binobj_basics, insert_across_growth_keeps_content) {
  binobj b;
  b.set_granularity(4);
  b.put_bytes("ABCD", 4);
  ASSERT_EQ(b.capacity, 4);
  // The four bytes fill the capacity exactly, so the storage has to grow to at least 14 bytes
  // before CD can move behind the inserted digits.
  b.insert(2, "0123456789", 10);
  EXPECT_EQ(content(b), "AB0123456789CD");
}

TEST(binobj_basics, appending_from_own_storage_survives_reallocation) {
  binobj b;
  b.set_granularity(4);
  b.put_bytes("ABCD", 4);
  b.put_bytes(b.data(), 4);      // source moves when the buffer grows
  // The eight bytes fill two steps of four, so this call reallocates as well. The source is the
  // second AB, which also lies in the part that shifts to make room; the result must still receive
  // AB at position 1.
  b.insert(1, b.data() + 4, 2);  // same for an insertion
  EXPECT_EQ(content(b), "AABBCDABCD");
}

TEST(binobj_basics, init_and_release) {
  binobj b;
  b.put_bytes("hello", 5);
  ASSERT_TRUE(b.init(100, 128));
  // init takes the requested size exactly and does not round it up to the step of 128. It also
  // drops the earlier content.
  EXPECT_EQ(b.capacity, 100);
  EXPECT_EQ(b.length(), 0);
  EXPECT_EQ(b.granularity, 128);
  b.init(0, 16);
  EXPECT_EQ(b.capacity, 0);
  EXPECT_EQ(b.data(), nullptr);
  b.put8(1);
  EXPECT_EQ(b.capacity, 16);
  b.release();
  EXPECT_EQ(b.capacity, 0);
  EXPECT_EQ(b.length(), 0);
  EXPECT_EQ(b.granularity, 16) << "release keeps the step";
}

TEST(binobj_basics, move_transfers_ownership) {
  binobj a;
  a.put_bytes("abc", 3);
  binobj b(std::move(a));
  // The source has to give up its pointer, otherwise both objects would release the same storage.
  EXPECT_EQ(a.data(), nullptr);
  EXPECT_EQ(content(b), "abc");
  binobj c;
  c = std::move(b);
  EXPECT_EQ(content(c), "abc");
}

TEST_F(binobj_test, failed_first_allocation_is_logged_and_nothing_copied) {
  binobj b;
  tarn::heap_fail_after(0);
  EXPECT_FALSE(b.put_bytes("abc", 3));
  EXPECT_EQ(b.length(), 0);
  EXPECT_EQ(b.data(), nullptr);
  // The message names the size of the whole first step, not the three bytes that were to be
  // stored.
  EXPECT_TRUE(logged(tarnlog::error, "Error BinObj - Cannot allocate 8192 bytes!"));
  EXPECT_TRUE(console.empty()) << "the byte buffer never writes to standard output";
}

TEST_F(binobj_test, failed_init_is_logged_with_the_exact_size) {
  binobj b;
  tarn::heap_fail_after(0);
  EXPECT_FALSE(b.init(300, 64));
  EXPECT_EQ(b.capacity, 0);
  EXPECT_TRUE(logged(tarnlog::error, "Error BinObj - Cannot allocate 300 bytes!"));
}

TEST_F(binobj_test, failed_reallocation_keeps_the_old_content) {
  binobj b;
  b.set_granularity(4);
  b.put_bytes("ABCD", 4);
  tarn::heap_fail_after(0);
  EXPECT_FALSE(b.put8('E'));
  // The armed failure strikes once and was used up by put8, so it is set again for the insertion.
  // After that one is refused too, the last put8 succeeds without any reset.
  tarn::heap_fail_after(0);
  EXPECT_FALSE(b.insert(1, "x", 1));
  EXPECT_EQ(content(b), "ABCD");
  EXPECT_EQ(b.capacity, 4);
  EXPECT_TRUE(logged(tarnlog::error, "fatal BinObj realloc() error!"))
      << "the log writer drops the line end";
  EXPECT_TRUE(b.put8('E'));
  EXPECT_EQ(content(b), "ABCDE");
}

TEST_F(binobj_test, growth_beyond_int_is_refused) {
  binobj b;
  b.set_granularity(0);
  b.put8(1);
  // One byte is stored already, so INT_MAX more would give a length that int cannot hold. Step 0
  // keeps rounding out of the calculation.
  EXPECT_FALSE(b.reserve(INT_MAX));
  EXPECT_FALSE(b.fill(0, INT_MAX));
  EXPECT_EQ(b.length(), 1);
}

class binobj_file : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/binobj_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string dir;
};

TEST_F(binobj_file, writes_content_and_truncates) {
  std::string path = dir + "/out.bin";
  binobj b;
  b.put_bytes("long content", 12);
  EXPECT_EQ(b.write_file(path), 12);
  binobj shorter;
  shorter.put16(0x0a0d);
  // The second content is shorter than the first, so bytes left over from the 12 written before
  // would show in the comparison.
  EXPECT_EQ(shorter.write_file(path), 2);
  EXPECT_EQ(read(path), std::string("\x0d\x0a", 2)) << "binary: no line-end translation";
}

TEST_F(binobj_file, empty_buffer_makes_an_empty_file) {
  std::string path = dir + "/empty.bin";
  binobj b;
  EXPECT_EQ(b.write_file(path), 0);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
}

TEST_F(binobj_file, unwritable_path_returns_minus_one_and_creates_nothing) {
  binobj b;
  b.put8(1);
  std::string path = dir + "/missing/folder/out.bin";
  // The result -1 stands for a file that could not be opened, as opposed to -2 for one that opened
  // but did not take all the bytes.
  EXPECT_EQ(b.write_file(path), -1);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  EXPECT_EQ(b.write_file(dir), -1) << "a folder is not a file";
}

TEST_F(binobj_file, short_write_returns_minus_two) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full not available";
  binobj b;
  b.fill(0, 100);
  // /dev/full can be opened for writing but reports a full device on every write, which reaches
  // the short write without filling a disk.
  EXPECT_EQ(b.write_file("/dev/full"), -2);
}

}  // namespace
