// The case-file reader of the end-to-end runner: a mistake here would let cases pass
// without checking what they say.

#include "e2e_case.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <string>

namespace {

// The process id keeps test programs running side by side apart. The unnamed stream is closed at
// the end of its statement, so the text is on disk before the path is returned. Calls with the
// same ext reuse one path, which is why each test removes its file after parsing.
std::string write_temp(const std::string& text, const char* ext) {
  std::string path = std::string("/tmp/e2e_case_test_") + std::to_string(::getpid()) + ext;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// One text covers the split between common and per-case directives: @env stands before the first
// @case and must reach both cases, while the @args, @exit and @stdout lines of first must not leak
// into second.
TEST(e2e_case_file, common_directives_cases_and_blanked_lines) {
  std::string path = write_temp(
      "int a;\n"
      "// @env X=1\n"
      "void main() { }\n"
      "// @case first\n"
      "//   @args -lang_ger \"{src}\" \"two words\"\n"
      "// @exit -7\n"
      "// @stdout one\n"
      "// @stdout\n"
      "// @case second\n"
      "// @stdout-none\n"
      "// @file-bytes {base}.bc 3 04 1a\n"
      "// @no-file {base}.map\n"
      "// @stdout-count 2 Error\n"
      "// @stderr-contains unexpected char\n"
      "// @value r -5\n"
      "// a comment that is no directive: @case\n",
      ".tc");
  std::string error;
  auto cases = e2e::parse_case_file(path, "x.tc", error);
  std::remove(path.c_str());
  ASSERT_EQ(error, "");
  ASSERT_EQ(cases.size(), 2u);

  // The reference points into cases, which is not changed again, so it stays valid for the rest of
  // the test.
  const auto& a = cases[0];
  EXPECT_EQ(a.name, "first");
  EXPECT_EQ(a.env, std::vector<std::string>{"X=1"});
  EXPECT_EQ(a.args, (std::vector<std::string>{"-lang_ger", "{src}", "two words"}));
  // -7 & 0xFF is 249.
  EXPECT_EQ(a.exit_status, 249);
  EXPECT_TRUE(a.stdout_exact);
  // The bare @stdout line expects an empty output line, so it adds "" to the list instead of being
  // ignored.
  EXPECT_EQ(a.stdout_lines, (std::vector<std::string>{"one", ""}));
  // Directive lines are blanked, so line 3 of the source stays line 3.
  EXPECT_EQ(a.source,
            "int a;\n\nvoid main() { }\n\n\n\n\n\n\n\n\n\n\n\n\n// a comment that is no directive: "
            "@case\n");

  // Holds what second must not have taken over from first: the arguments, the exit status and the
  // expected lines are back at the values of common.
  const auto& b = cases[1];
  EXPECT_EQ(b.name, "second");
  EXPECT_EQ(b.env, std::vector<std::string>{"X=1"}) << "common directives reach every case";
  EXPECT_EQ(b.args, std::vector<std::string>{"{src}"}) << "default command line";
  EXPECT_EQ(b.exit_status, 0);
  EXPECT_TRUE(b.stdout_exact);
  EXPECT_TRUE(b.stdout_lines.empty());
  ASSERT_EQ(b.files.size(), 2u);
  // The checks keep the order of their directives, here @file-bytes before @no-file.
  EXPECT_EQ(b.files[0].kind, "bytes");
  EXPECT_EQ(b.files[0].number, 3);
  // The bytes are stored decoded: "04 1a" is a string of two characters, not five.
  EXPECT_EQ(b.files[0].text, std::string("\x04\x1a"));
  EXPECT_EQ(b.files[1].kind, "absent");
  ASSERT_EQ(b.stdout_count.size(), 1u);
  EXPECT_EQ(b.stdout_count[0], (std::pair<long long, std::string>{2, "Error"}));
  EXPECT_EQ(b.stderr_contains, std::vector<std::string>{"unexpected char"});
  // The value remains text, so its sign and spelling are kept for the later comparison.
  EXPECT_EQ(b.values, (std::vector<std::pair<std::string, std::string>>{{"r", "-5"}}));
  EXPECT_TRUE(a.values.empty());
}

// The apostrophe opens a comment as "//" does, and a file without @case gives the single case
// main, to which the common @exit applies.
TEST(e2e_case_file, basic_comments_and_single_case) {
  std::string path = write_temp("' @exit 1\nPrint 1\n", ".tbas");
  std::string error;
  auto cases = e2e::parse_case_file(path, "y.tbas", error);
  std::remove(path.c_str());
  ASSERT_EQ(error, "");
  ASSERT_EQ(cases.size(), 1u);
  EXPECT_EQ(cases[0].name, "main");
  EXPECT_EQ(cases[0].exit_status, 1);
  EXPECT_EQ(cases[0].source, "\nPrint 1\n");
}

// Each row breaks one rule. The message must carry the id that was passed in and the line counted
// from 1, and no case may come back, even if the mistake is in a late line.
TEST(e2e_case_file, mistakes_are_reported_with_their_line) {
  struct row {
    const char* text;
    const char* error;
  };
  const row rows[] = {
      {"// @stdot x\n", "z.tc:1: unknown directive @stdot"},
      {"\n// @exit seven\n", "z.tc:2: bad exit status"},
      {"// @case\n", "z.tc:1: @case needs a name"},
      {"// @source-append-hex 1\n", "z.tc:1: bad hex bytes"},
      {"// @file-bytes a.bc x 00\n", "z.tc:1: @file-bytes NAME OFFSET HEX..."},
      {"// @value r\n", "z.tc:1: @value NAME VALUE"},
  };
  for (const auto& r : rows) {
    std::string path = write_temp(r.text, ".tc");
    std::string error;
    auto cases = e2e::parse_case_file(path, "z.tc", error);
    std::remove(path.c_str());
    EXPECT_EQ(error, r.error);
    EXPECT_TRUE(cases.empty());
  }
}

// Covers the edges of the splitting: no text gives no argument, outer and repeated blanks add
// none, and an apostrophe inside double quotes is an ordinary character.
TEST(e2e_case_file, argument_splitting) {
  EXPECT_EQ(e2e::split_args(""), std::vector<std::string>{});
  EXPECT_EQ(e2e::split_args("  a   b "), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(e2e::split_args("\"\" x"), (std::vector<std::string>{"", "x"})) << "an empty argument";
  EXPECT_EQ(e2e::split_args("\"'q.tc\""), std::vector<std::string>{"'q.tc"});
}

}  // namespace
