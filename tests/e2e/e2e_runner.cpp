// End-to-end tests: runs the built tarncomp on every case file under cases/ and checks
// exit status, standard output and output files against the directives written in the
// case file itself. Cases are found when the tests are listed, so a new case file needs
// no rebuild.

#include "bc_machine.hpp"
#include "e2e_case.hpp"
#include "e2e_listing.hpp"
#include "stack_checker.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as unset, so the built-in path is used.
std::string setting(const char* env, const char* fallback) {
  const char* v = std::getenv(env);
  return v && *v ? v : fallback;
}

// These are read from the environment before main starts. The paths should be absolute: the child
// changes into the work folder before it opens its capture files and starts the program, so
// relative ones would be looked up from there.
const std::string tarncomp = setting("TARNCOMP", TARNCOMP_PATH);
const std::string cases_dir = setting("E2E_CASES_DIR", E2E_CASES_DIR);
const std::string work_root = setting("E2E_WORK_DIR", E2E_WORK_DIR);
constexpr int timeout_seconds = 120;

// A file that cannot be opened reads as empty text, so callers that must tell the two apart test
// for existence first.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The unnamed stream is closed at the end of the statement, so the bytes are written out before
// the program under test starts.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// LF, CR LF and a lone CR each end a line. Empty lines are kept, and a last line without an end is
// added if it holds text: "a\r\n\nb" gives "a", "" and "b".
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n' || c == '\r') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

// The search goes on behind the inserted text. This lets "\n" become "\r\n" without finding the
// new "\n" again: in "a\nb" the match is at 1 and the search resumes at 3. from must not be empty,
// since an empty text is found at every position.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t i = 0; (i = s.find(from, i)) != std::string::npos; i += to.size())
    s.replace(i, from.size(), to);
  return s;
}

// status has a meaning when problem is empty. After a timeout or a signal, out and err still hold
// what was written up to then.
struct run_result {
  int status = -1;      // exit status 0..255, -1 when killed by a signal or not run
  std::string problem;  // why the run itself failed
  std::string out, err;
};

// Runs tarncomp in a child process and polls for its end, so that a hanging run can be stopped.
// Output goes to files in the work folder instead of pipes, so the child cannot block on a full
// pipe while nobody reads. Both files are removed before returning and do not show up in later
// scans of the folder.
run_result run(const std::string& dir, const std::vector<std::string>& args,
               const std::vector<std::string>& env) {
  run_result r;
  std::string out_path = dir + "/.stdout", err_path = dir + "/.stderr";
  pid_t pid = fork();
  if (pid < 0) {
    r.problem = std::string("fork: ") + std::strerror(errno);
    return r;
  }
  // The child leaves through _exit, which skips exit handlers and the flushing of stdio buffers
  // copied from the test program. A failed setup or start shows up as exit status 127.
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    for (const auto& e : env) {
      // The entries are added to the inherited environment and replace variables of the same name.
      // The split is at the first "=", so "A=b=c" sets A to "b=c"; an entry without "=" is passed
      // over.
      std::size_t eq = e.find('=');
      if (eq != std::string::npos) setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(tarncomp.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    execv(tarncomp.c_str(), argv.data());
    // Reached when execv fails, since a successful call does not return.
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  int wstatus = 0;
  for (;;) {
    // Returns 0 while the child is running, which leads to the short sleep below; an interrupted
    // call is simply repeated.
    pid_t w = waitpid(pid, &wstatus, WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) {
      r.problem = std::string("waitpid: ") + std::strerror(errno);
      return r;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // The killed child must still be waited for, or it would remain as a zombie.
      waitpid(pid, &wstatus, 0);
      r.problem = "tarncomp did not finish within " + std::to_string(timeout_seconds) + " s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  fs::remove(out_path);
  fs::remove(err_path);
  // After a timeout the problem is already set, and the signal used to stop the child must not
  // replace that message.
  if (r.problem.empty()) {
    if (WIFEXITED(wstatus))
      r.status = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus))
      r.problem = std::string("tarncomp died of signal ") + strsignal(WTERMSIG(wstatus));
  }
  return r;
}

// One test for one case. TestBody prepares a work folder, runs the program and then compares
// status, output and files with the expectations in tc. Most checks use EXPECT, so one run reports
// several differences; an ASSERT in a helper ends that helper, and TestBody goes on with the next
// check.
class e2e_test : public ::testing::Test {
 public:
  explicit e2e_test(e2e::test_case c) : tc(std::move(c)) {}

  void TestBody() override {
    std::string dir = work_root + "/" + safe(tc.id) + "/" + safe(tc.name);
    std::error_code ec;
    // Starting from an empty folder keeps files of an earlier run from satisfying a check on an
    // output file.
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    ASSERT_FALSE(ec) << "cannot create " << dir;
    std::string src = dir + "/" + tc.source_name;
    // The source path without its last extension: dir/x.tc gives dir/x, and outputs are then named
    // as {base}.bc or {base}.map.
    std::string base = (fs::path(src).parent_path() / fs::path(src).stem()).string();
    auto expand = [&](const std::string& s) {
      return replace_all(replace_all(replace_all(s, "{src}", src), "{dir}", dir), "{base}", base);
    };

    // These files come before the source, so a created file with the source's own name is
    // overwritten by it. The content gets a line end, as it comes from a single directive line.
    for (const auto& [name, content] : tc.create_files)
      write_file(in_work_folder(dir, expand(name)), expand(content) + "\n");
    if (tc.write_source) {
      // The line ends are converted before the extra bytes are added, so a 0A among those bytes
      // stays as it was given.
      std::string text = tc.crlf ? replace_all(tc.source, "\n", "\r\n") : tc.source;
      write_file(src, text + tc.append_bytes);
    }
    std::vector<std::string> args;
    for (const auto& a : tc.args) args.push_back(expand(a));

    std::vector<std::string> env;
    for (const auto& e : tc.env) env.push_back(expand(e));
    run_result r = run(dir, args, env);
    // Without a finished run there is nothing to compare, so the test stops here and shows what
    // was captured.
    ASSERT_TRUE(r.problem.empty()) << r.problem << "\nstdout:\n" << r.out << "\nstderr:\n" << r.err;

    std::string shown = "\n--- standard output ---\n" + r.out + "--- standard error ---\n" + r.err;
    EXPECT_EQ(r.status, tc.exit_status) << "exit status" << shown;
    // Sanitizer reports are looked for in standard error whatever the exit status, so a case that
    // expects a failing status cannot hide one.
    for (const char* sanitizer : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
      EXPECT_EQ(r.err.find(sanitizer), std::string::npos) << "sanitizer report" << shown;

    std::vector<std::string> lines = split_lines(r.out);
    if (tc.banner) {
      EXPECT_TRUE(!lines.empty() && lines[0].rfind("Tarnis Pro Compiler", 0) == 0)
          << "banner line" << shown;
    }
    // Banner lines are left out here, so an exact comparison holds with or without a banner. The
    // looser checks below work on the complete output.
    std::vector<std::string> body;
    for (const auto& l : lines)
      if (l.rfind("Tarnis Pro Compiler", 0) != 0) body.push_back(l);
    if (tc.stdout_exact) {
      std::vector<std::string> expected;
      for (const auto& l : tc.stdout_lines) expected.push_back(expand(l));
      EXPECT_EQ(body, expected) << "standard output (banner left out)" << shown;
    }
    for (const auto& want : tc.stdout_has) {
      std::string w = expand(want);
      // The whole line must be equal; part of a line is enough for the stdout_contains check that
      // follows.
      EXPECT_NE(std::find(lines.begin(), lines.end(), w), lines.end())
          << "no line \"" << w << "\"" << shown;
    }
    for (const auto& want : tc.stdout_contains) {
      std::string w = expand(want);
      EXPECT_NE(r.out.find(w), std::string::npos) << "no line containing \"" << w << "\"" << shown;
    }
    for (const auto& unwanted : tc.stdout_lacks) {
      std::string u = expand(unwanted);
      EXPECT_EQ(r.out.find(u), std::string::npos) << "unexpected \"" << u << "\"" << shown;
    }
    for (const auto& [expected, what] : tc.stdout_count) {
      std::string w = expand(what);
      // Counts lines, not occurrences: a line holding the text twice adds 1.
      long long found = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(w) != std::string::npos;
      });
      EXPECT_EQ(found, expected) << "lines containing \"" << w << "\"" << shown;
    }
    for (const auto& want : tc.stderr_contains) {
      std::string w = expand(want);
      EXPECT_NE(r.err.find(w), std::string::npos)
          << "standard error lacks \"" << w << "\"" << shown;
    }
    for (const auto& unwanted : tc.stderr_lacks) {
      std::string u = expand(unwanted);
      EXPECT_EQ(r.err.find(u), std::string::npos)
          << "standard error shows \"" << u << "\"" << shown;
    }
    for (const auto& f : tc.files) check_file(dir, f, expand);
    if (!tc.values.empty()) check_values(base);

    // Every image the run wrote must keep the value stack balanced on every path.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      // Images that the case supplied as input are exempt, since the program did not produce them.
      // Both sides are compared as path strings, so the created name goes through the same
      // expansion as when it was written.
      bool created =
          std::any_of(tc.create_files.begin(), tc.create_files.end(), [&](const auto& c) {
            return in_work_folder(dir, expand(c.first)) == entry.path().string();
          });
      if (entry.path().extension() == ".bc" && !created) {
        stack_check_result balance = check_stack_balance_file(entry.path().string());
        EXPECT_TRUE(balance.balanced) << entry.path().filename().string() << " stack balance:\n"
                                      << describe(balance);
      }
    }
  }

 private:
  // The values the program leaves in its globals, as the test executor computes them.
  void check_values(const std::string& base) {
    const bc_program_run run = run_bc_program(base + ".bc", base + ".tcsym");
    ASSERT_TRUE(run.ok) << "running " << base << ".bc: " << run.error;
    for (const auto& [name, want] : tc.values) {
      auto it = run.globals.find(name);
      if (it == run.globals.end()) {
        // A missing name is recorded as a failure and the loop goes on, so the remaining values
        // are still checked.
        ADD_FAILURE() << "no global \"" << name << "\"";
        continue;
      }
      EXPECT_EQ(it->second, want) << "value of " << name;
    }
  }

  // A file name of a directive inside the work folder; {base} and {dir} make it absolute already.
  static std::string in_work_folder(const std::string& dir, const std::string& name) {
    return fs::path(name).is_absolute() ? name : dir + "/" + name;
  }

  // Kind "absent" is settled first, because the other kinds need the file. "exists" has no branch
  // of its own: it is done once the assertion has passed. A folder of that name does not count as
  // a file.
  template <class Expand>
  void check_file(const std::string& dir, const e2e::file_check& f, Expand expand) {
    std::string path = in_work_folder(dir, expand(f.name));
    bool exists = fs::is_regular_file(path);
    if (f.kind == "absent") {
      EXPECT_FALSE(exists) << f.name << " should not exist";
      return;
    }
    ASSERT_TRUE(exists) << f.name << " was not written";
    std::string content = read_file(path);
    if (f.kind == "size") {
      EXPECT_EQ(static_cast<long long>(content.size()), f.number) << f.name << " size";
    } else if (f.kind == "bytes") {
      // Makes sure the range lies inside the file: two bytes at offset 3 need at least 5. Without
      // it, substr would throw for an offset behind the end.
      ASSERT_LE(f.number + static_cast<long long>(f.text.size()),
                static_cast<long long>(content.size()))
          << f.name << " too short";
      EXPECT_EQ(content.substr(static_cast<std::size_t>(f.number), f.text.size()), f.text)
          << f.name << " bytes at " << f.number;
    } else if (f.kind == "has") {
      auto lines = split_lines(content);
      std::string want = expand(f.text);
      EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end())
          << f.name << " has no line \"" << want << "\"\n"
          << content;
    } else if (f.kind.rfind("listing-", 0) == 0) {
      check_listing(path, f, expand);
    } else if (f.kind == "equals") {
      // The reference lies next to the case file, not in the work folder, and is compared byte for
      // byte.
      std::string ref = fs::path(tc.file).parent_path() / f.text;
      ASSERT_TRUE(fs::is_regular_file(ref)) << "reference " << ref << " missing";
      EXPECT_EQ(content, read_file(ref)) << f.name << " differs from " << f.text;
    }
  }

  // Checks on the listing of an output file (e2e_listing.hpp): image code, symbols, text.
  template <class Expand>
  void check_listing(const std::string& path, const e2e::file_check& f, Expand expand) {
    std::string listing, error;
    // The listing is part of the message because a damaged image is still disassembled before the
    // error is returned.
    ASSERT_TRUE(e2e::output_listing(path, listing, error)) << f.name << ": " << error << "\n"
                                                           << listing;
    std::string want = expand(f.text);
    if (f.kind == "listing-has") {
      EXPECT_TRUE(e2e::listing_has_line(listing, want))
          << f.name << " listing has no line \"" << want << "\"\n"
          << listing;
    } else if (f.kind == "listing-lacks") {
      EXPECT_FALSE(e2e::listing_has_line(listing, want))
          << f.name << " listing has the line \"" << want << "\"\n"
          << listing;
    } else if (f.kind == "listing-run") {
      // Takes apart the lines that the case reader joined with "\n", after placeholders in them
      // have been expanded.
      std::vector<std::string> run = split_lines(want);
      EXPECT_TRUE(e2e::listing_has_run(listing, run)) << f.name << " listing lacks the lines\n"
                                                      << want << "in a row:\n"
                                                      << listing;
    } else if (f.kind == "listing-equals") {
      std::string ref = fs::path(tc.file).parent_path() / f.text;
      ASSERT_TRUE(fs::is_regular_file(ref)) << "reference " << ref << " missing; the listing is\n"
                                            << listing;
      // The reference is read unchanged. Text listings have LF line ends, so a reference for one
      // of them must be stored with LF as well.
      EXPECT_EQ(listing, read_file(ref)) << f.name << " listing differs from " << f.text;
    }
  }

  // Makes one folder name out of an id or case name: "sub/x 1.tc" becomes "sub_x_1.tc". The cast
  // is needed because isalnum is undefined for negative char values.
  static std::string safe(std::string s) {
    for (char& c : s)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
    return s;
  }

  e2e::test_case tc;
};

// The comparison is case-sensitive, so a file ending in ".TC" is not picked up.
bool is_case_file(const fs::path& p) {
  std::string ext = p.extension().string();
  return ext == ".tc" || ext == ".tbas";
}

// Dots and dashes are replaced too, unlike in safe, because a test filter uses the dot between
// suite and test and the dash for exclusions: "sub/x-1.tc" becomes "sub_x_1_tc".
std::string suite_name(const std::string& id) {
  std::string s = id;
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

// Finds the case files, parses each and registers a test for each case.
void register_cases() {
  std::vector<fs::path> files;
  std::error_code ec;
  // The error code form makes a failed step end the walk instead of throwing.
  for (fs::recursive_directory_iterator it(cases_dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && is_case_file(it->path())) files.push_back(it->path());
  // Directory order is unspecified; sorting gives the tests the same order on each machine.
  std::sort(files.begin(), files.end());
  for (const auto& p : files) {
    std::string id = fs::relative(p, cases_dir).string();
    std::string error;
    auto cases = e2e::parse_case_file(p.string(), id, error);
    // A file that cannot be parsed becomes a failing test with the reader's message, so a typing
    // mistake shows up in the results and the other files still run.
    if (!error.empty()) {
      ::testing::RegisterTest(suite_name(id).c_str(), "case_file", nullptr, nullptr, __FILE__,
                              __LINE__, [error]() -> ::testing::Test* {
                                struct bad : ::testing::Test {
                                  std::string why;
                                  explicit bad(std::string w) : why(std::move(w)) {}
                                  void TestBody() override { FAIL() << why; }
                                };
                                // The error was captured by value because the factory is called
                                // while the tests run, long after this loop has ended. GoogleTest
                                // deletes the object it returns.
                                return new bad(error);
                              });
      continue;
    }
    // The factory holds its own copy of the case, as cases is gone by the time it is called.
    for (const auto& c : cases)
      ::testing::RegisterTest(suite_name(id).c_str(), c.name.c_str(), nullptr, nullptr, __FILE__,
                              __LINE__, [c]() -> ::testing::Test* { return new e2e_test(c); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Must come before RUN_ALL_TESTS, which lists or runs what is registered by then, and after
  // GoogleTest has been initialised.
  register_cases();
  return RUN_ALL_TESTS();
}
