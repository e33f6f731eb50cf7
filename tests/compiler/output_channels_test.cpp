/*
 * Runs the console and log functions and compares what reached each channel. Most tests use a
 * capturing fixture: the print functions put their text into console and their records, each with
 * a level and a text, into log. The last test does without the fixture and works with a real log
 * file, whose path comes from an environment variable. There the order matters: the variable is
 * set before setup, and shutdown comes before the file is read back.
 */
#include "log_capture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

using output_channels = captured_output;

TEST_F(output_channels, con_print_writes_whole_text_and_logs_without_line_end) {
  con_print("a\n");
  EXPECT_EQ(console, "a\n");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].level, tarnlog::verbose);
  EXPECT_EQ(log[0].text, "a");
}

TEST_F(output_channels, only_one_line_end_is_dropped) {
  log_print("two\n\n");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, "two\n");
}

TEST_F(output_channels, long_text_is_cut_in_the_log_only) {
  std::string text(700, 'x');
  con_print("%s", text.c_str());
  EXPECT_EQ(console, text);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, std::string(639, 'x'));
}

TEST_F(output_channels, levels) {
  struct row {
    int given;
    int logged;
  };
  // Levels 0 to 5 are logged as given. A number outside that range falls back to 2, so both 9 and
  // -1 arrive as 2.
  const row rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {9, 2}, {-1, 2}};
  for (const auto& r : rows) {
    log.clear();
    log_print_level(r.given, "lvl %d", r.given);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].level, r.logged) << r.given;
  }
  EXPECT_TRUE(console.empty()) << "log-only functions never write standard output";
}

TEST_F(output_channels, con_print_level_reuses_no_argument_list) {
  // Both channels must see every argument: the log walks its own copy of the list.
  con_print_level(4, "%s-%d-%s-%.1f\n", "first", 42, "third", 2.5);
  EXPECT_EQ(console, "first-42-third-2.5\n");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].level, 4);
  EXPECT_EQ(log[0].text, "first-42-third-2.5");
}

TEST_F(output_channels, empty_output_logs_nothing) {
  log_print("%s", "");
  const char* empty = "";
  con_print(empty);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(console.empty());
}

TEST_F(output_channels, checkpoint_records) {
  tarnlog::checkpoint("Pass 1");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].level, tarnlog::checkpoint_level);
  EXPECT_EQ(log[0].text, "Pass 1");
}

TEST(tarn_log_file, silent_without_the_variable_and_never_on_standard_output) {
  unsetenv("TARNCOMP_LOG");
  tarnlog::setup("Compiler");
  EXPECT_FALSE(tarnlog::enabled());

  char tmpl[] = "/tmp/tarnlog_XXXXXX";
  // mkstemp replaces the X characters in tmpl, so from here on tmpl is the real path. Only the
  // name is needed, so the descriptor is closed at once.
  int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  close(fd);
  setenv("TARNCOMP_LOG", tmpl, 1);
  tarnlog::setup("Compiler");
  EXPECT_TRUE(tarnlog::enabled());
  ::testing::internal::CaptureStdout();
  log_print_level(3, "watch %s\n", "this");
  tarnlog::checkpoint("Pass 2");
  std::string out = ::testing::internal::GetCapturedStdout();
  tarnlog::shutdown();
  unsetenv("TARNCOMP_LOG");
  EXPECT_EQ(out, "");

  std::ifstream in(tmpl);
  // The extra parentheses around the first iterator keep the compiler from reading this line as a
  // function declaration.
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(tmpl);
  // Each record ends in one line end: the first text brought its own and gets no second one, while
  // "Pass 2" had none and gains it.
  EXPECT_EQ(file, "Compiler Warning: watch this\nCompiler Checkpoint: Pass 2\n");
}

}  // namespace
