// Line markers: output base name, current source file, file index and line.

#include <gtest/gtest.h>

#include <string>

#include "codegen_fixture.hpp"
#include "token_factory.hpp"

namespace {

class line_markers : public codegen_fixture {};

TEST_F(line_markers, base_name_drops_the_extension_of_the_file_name_only) {
  struct row {
    const char* path;
    const char* base;
  };
  const row rows[] = {
      {"/work/prog.tmp", "/work/prog"},
      {"/work/prog.tar.tmp", "/work/prog.tar"},
      {"/my.dir/prog", "/my.dir/prog"},  // a dot in a folder name is no extension
      {"C:\\my.dir\\prog", "C:\\my.dir\\prog"},
      {"/work/prog", "/work/prog"},
      {"prog.tc", "prog"},
      {"prog", "prog"},
      {"/work/.hidden", "/work/"},
      {"", ""},
  };
  for (const row& r : rows) {
    cg.set_base_name(r.path);
    EXPECT_EQ(cg.basename, r.base) << r.path;
  }
}

TEST_F(line_markers, long_paths_are_kept_whole) {
  const std::string folder = "/" + std::string(300, 'd');
  cg.set_base_name((folder + "/p.tmp").c_str());
  EXPECT_EQ(cg.basename, folder + "/p");
  const std::string name = std::string(300, 'n') + ".tc";
  cg.set_source_name(("\"" + name + "\"").c_str());
  EXPECT_EQ(cg.srcname, name);
  EXPECT_STREQ(cg.filenames.items[cg.file_index], name.c_str());
}

TEST_F(line_markers, marker_sets_file_index_and_line) {
  // "#xline 0 "/p/main.tc"": the parser set the lexer's line to -1 before the string.
  cg.set_source_file(make_string_token("/p/main.tc", -1, 10));
  EXPECT_EQ(cg.srcname, "/p/main.tc");
  EXPECT_EQ(cg.file_index, 0);
  EXPECT_EQ(cg.line, -1);

  cg.set_source_file(make_string_token("/p/lib.tc", 9));
  EXPECT_EQ(cg.file_index, 1);
  EXPECT_EQ(cg.line, 9);

  cg.set_source_file(make_string_token("/p/main.tc", 40));
  EXPECT_EQ(cg.file_index, 0);  // the same name keeps its first index
  EXPECT_EQ(cg.filenames.count, 2);
}

// Only "/" separates folders: "back\slash/a.tc" and "back/slash/a.tc" are two files.
TEST_F(line_markers, a_backslash_is_part_of_the_name) {
  cg.set_source_name("\"/p/back\\slash/a.tc\"");
  EXPECT_EQ(cg.srcname, "/p/back\\slash/a.tc");
  const int first = cg.file_index;
  cg.set_source_name("\"/p/back/slash/a.tc\"");
  EXPECT_EQ(cg.srcname, "/p/back/slash/a.tc");
  EXPECT_NE(cg.file_index, first);
}

TEST_F(line_markers, names_compare_case_sensitively) {
  cg.set_source_name("\"/p/A.tc\"");
  cg.set_source_name("\"/p/a.tc\"");
  EXPECT_EQ(cg.file_index, 1);
}

TEST_F(line_markers, only_one_quote_is_stripped_at_each_end) {
  cg.set_source_name("\"\"x\"\"");
  EXPECT_EQ(cg.srcname, "\"x\"");
  cg.set_source_name("plain");
  EXPECT_EQ(cg.srcname, "plain");
}

TEST_F(line_markers, line_setters) {
  cg.set_line(41);
  EXPECT_EQ(cg.line, 41);
  cg.set_line_from_token(make_token(3, "x", 17, 2));
  EXPECT_EQ(cg.line, 17);
  cg.set_line_from_token(antlr::RefToken());  // no token: the line stays
  EXPECT_EQ(cg.line, 17);
  EXPECT_STREQ(cg.source_name(), "");
}

}  // namespace
