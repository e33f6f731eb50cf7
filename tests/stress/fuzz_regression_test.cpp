// Inputs the compiler fuzz target once failed on (kept under fuzz-regressions/) and its
// seed programs (the fuzz-seeds folder), compiled through the whole driver in the normal suite: none
// may crash or trip a sanitizer, and an image any of them writes must keep the value stack
// balanced. Also checks that the in-memory compilation the fuzz target relies on starts
// every run from scratch.

#include "compile_buffer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

compile_buffer_result compile(const std::string& text, bool debug = false) {
  return compile_buffer(reinterpret_cast<const uint8_t*>(text.data()), text.size(), debug);
}

std::vector<fs::path> files_in(const char* folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().filename() != "README.md")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(fuzz_regressions, compile_without_faults_and_with_balanced_images) {
  for (const auto& input : files_in(FUZZ_REGRESSIONS_DIR)) {
    SCOPED_TRACE(input.filename().string());
    const std::string text = read_file(input);
    for (bool debug : {false, true}) {
      const compile_buffer_result r = compile(text, debug);
      EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.output;
      EXPECT_TRUE(r.image_balanced) << r.balance_report;
    }
  }
}

// The fuzz target's hand-written seeds are whole programs of both languages: they compile
// without a message and their images balance.
TEST(fuzz_seeds, compile_to_balanced_images) {
  const auto seeds = files_in(FUZZ_SEEDS_DIR);
  EXPECT_FALSE(seeds.empty());
  for (const auto& input : seeds) {
    SCOPED_TRACE(input.filename().string());
    const compile_buffer_result r = compile(read_file(input));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(r.image_written);
    EXPECT_TRUE(r.image_balanced) << r.balance_report;
  }
}

TEST(compile_buffer, every_run_starts_from_a_fresh_code_generator) {
  const std::string first =
      "#pragma IPLen \"4096\"\nint g;\nint f(int a) { return a + g; }\nvoid main(void) { g = f(2); "
      "}\n";
  const std::string second = "int main( { x = ;\n";
  const compile_buffer_result a = compile(first);
  ASSERT_EQ(a.exit_code, 0) << a.output;
  EXPECT_TRUE(a.image_written);
  EXPECT_TRUE(a.image_balanced) << a.balance_report;

  const compile_buffer_result b = compile(second);
  EXPECT_EQ(b.exit_code, 1);
  EXPECT_FALSE(b.image_written);

  // The same program again: no symbol, label or count is left over from the runs before.
  const compile_buffer_result again = compile(first);
  EXPECT_EQ(again.exit_code, 0) << again.output;
  EXPECT_EQ(again.output, a.output);
  EXPECT_TRUE(again.image_written);
}

}  // namespace
