/*
 * Checks how source text is read: a pure filter drops carriage returns and ends the text at
 * Ctrl-Z, and read_source_text gives the same result for files on disk. The filter is tested with
 * a table, the file reader with files written into a temporary folder that each test creates and
 * removes.
 */
#include "source_reader.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

TEST(text_mode_filter, table) {
  struct row {
    std::string raw, text;
  };
  // The Ctrl-Z row splits its literal because a hex escape swallows every hex digit after it, and
  // "after" begins with one. The row with a zero byte passes the length 3, as the string would
  // otherwise end at that byte.
  const row rows[] = {
      {"int a;\r\nint b;\r\n", "int a;\nint b;\n"},
      {"a\rb", "ab"},  // a lone CR is dropped too
      {"x\x1a"
       "after\r\n",
       "x"},  // nothing after Ctrl-Z
      {"\x1a", ""},
      {std::string("a\0b", 3), std::string("a\0b", 3)},  // other bytes pass
      {"", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(text_mode_filter(r.raw), r.text);
}

class source_file : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/source_reader_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = dir + "/" + name;
    // The stream is a temporary and closes at the end of this statement, so the bytes are in the
    // file before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string dir;
};

TEST_F(source_file, crlf_file_reads_like_lf_file) {
  std::string crlf, lf;
  ASSERT_TRUE(read_source_text(write("crlf.tc", "void main()\r\n{\r\n}\r\n"), crlf));
  ASSERT_TRUE(read_source_text(write("lf.tc", "void main()\n{\n}\n"), lf));
  EXPECT_EQ(crlf, lf);
}

TEST_F(source_file, stops_at_ctrl_z) {
  std::string text;
  ASSERT_TRUE(read_source_text(write("z.tc", "int a;\r\n\x1aGARBAGE\r\n"), text));
  EXPECT_EQ(text, "int a;\n");
}

TEST_F(source_file, large_file_is_read_whole) {
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "int v" + std::to_string(i) + ";\r\n";
  std::string text;
  ASSERT_TRUE(read_source_text(write("big.tc", big), text));
  // Each of the 20000 lines loses exactly one byte, its carriage return.
  EXPECT_EQ(text.size(), big.size() - 20000);
}

TEST_F(source_file, unreadable_sources) {
  // The preset text shows that a failed read leaves the caller's string alone.
  std::string text = "kept";
  EXPECT_FALSE(read_source_text(dir + "/missing.tc", text));
  EXPECT_FALSE(read_source_text(dir, text)) << "a folder";
  EXPECT_FALSE(read_source_text("", text));
  EXPECT_EQ(text, "kept");
}

}  // namespace
