#pragma once
// One end-to-end case: how to run tarncomp and what to expect, read from the
// directive lines inside a source file under cases/ (format in README.md).

#include <string>
#include <vector>

namespace e2e {

struct file_check {
  std::string kind;      // exists, absent, bytes, size, has, equals, listing-has, listing-lacks,
                         // listing-run, listing-equals
  std::string name;      // output file, relative to the work folder
  std::string text;      // has, listing-has, listing-lacks: the line; equals, listing-equals: the
                         // reference path; listing-run: the lines, each ended by "\n"; bytes: hex
  long long number = 0;  // bytes: offset; size: the size
};

struct test_case {
  std::string file;         // the case file, absolute
  std::string id;           // its path below cases/, for messages
  std::string name;         // @case name ("main" when the file has none)
  std::string source_name;  // name of the source written into the work folder
  std::string source;       // the file's text with every directive line blanked
  std::vector<std::string> args{"{src}"};
  bool args_given = false;
  int exit_status = 0;  // as the parent sees it: 0..255
  bool crlf = false;
  bool write_source = true;
  std::string append_bytes;
  std::vector<std::string> env;
  std::vector<std::pair<std::string, std::string>> create_files;
  bool banner = false;
  bool stdout_exact = false;
  std::vector<std::string> stdout_lines;
  std::vector<std::string> stdout_has;
  std::vector<std::string> stdout_contains;
  std::vector<std::string> stdout_lacks;
  std::vector<std::pair<long long, std::string>> stdout_count;  // lines containing the text
  std::vector<std::string> stderr_contains;
  std::vector<std::string> stderr_lacks;
  std::vector<file_check> files;
  // @value: a global variable and the value the program leaves in it, run by the test
  // executor on the image {base}.bc with the symbols of {base}.tcsym.
  std::vector<std::pair<std::string, std::string>> values;
};

// Reads every case of one file. Errors (unknown directive, bad number) are returned in
// error and no case is given.
std::vector<test_case> parse_case_file(const std::string& path, const std::string& id,
                                       std::string& error);

// Splits an argument line at blanks; double quotes group and are removed.
std::vector<std::string> split_args(const std::string& line);

// Hex bytes "1a 0d 0a" to a byte string; false on a malformed byte.
bool parse_hex(const std::string& text, std::string& bytes);

}  // namespace e2e
