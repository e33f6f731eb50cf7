// The compile driver: the passes over one in-memory source, the resets between them, and
// run-time exceptions that escape a pass.

#include <antlr/CharStreamException.hpp>

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "compile_driver.hpp"
#include "driver_fixture.hpp"
#include "tmpfs_mount.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class CompileDriverTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    dir = fs::temp_directory_path() /
          ("tarn_driver_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    DriverTest::TearDown();
  }

  int compile(char_source& source) {
    return compile_driver_run(source, (dir / "prog.tmp").string(), false, false);
  }

  fs::path dir;
};

// A source whose reading fails with the given exception.
template <typename E>
struct failing_source : char_source {
  explicit failing_source(const char* what) : what(what) {}
  int next() override { throw E(what); }
  void rewind() override {}
  const char* what;
};

TEST_F(CompileDriverTest, AStandardExceptionCountsAndIsPrintedOnBothChannels) {
  failing_source<std::runtime_error> source("read failed");
  testing::internal::CaptureStderr();
  EXPECT_EQ(compile(source), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "exception: read failed\n");
  EXPECT_EQ(out, "Running Pass 1\nexception: read failed\n");
  EXPECT_EQ(g_codegen.errors, 1);
}

TEST_F(CompileDriverTest, AParserRunTimeExceptionIsCaughtTheSameWay) {
  failing_source<antlr::CharStreamException> source("stream lost");
  testing::internal::CaptureStderr();
  EXPECT_EQ(compile(source), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("exception: ", 0), 0u) << err;
  EXPECT_NE(err.find("stream lost"), std::string::npos) << err;
  EXPECT_NE(out.find(err), std::string::npos);
  EXPECT_EQ(g_codegen.errors, 1);
  EXPECT_EQ(g_dialects.tc_parser, nullptr);  // torn down all the same
}

TEST_F(CompileDriverTest, SettingsAreResetBeforePassOne) {
  g_codegen.chip = 4;
  g_codegen.addr_base = 0x8000;
  g_codegen.iplen = 7;
  g_codegen.ipcs = 9;
  text_source source("#pragma IPLen \"5\"\n");
  compile(source);
  EXPECT_EQ(g_codegen.chip, 1);
  EXPECT_EQ(g_codegen.addr_base, 0);
  EXPECT_EQ(g_codegen.iplen, 5);
  EXPECT_EQ(g_codegen.ipcs, 0);
  EXPECT_EQ(g_codegen.max_dim, 65535);
}

TEST_F(CompileDriverTest, PassTwoReadsTheSameInputAgainInBothDialects) {
  // Pass 1 counts no error, so pass 2 reads the source from its start; the TarnBasic part
  // gives no syntax error in pass 2 either, so only the missing main is reported.
  text_source source(
      "#pragma Language \"TarnC\" \"null\"\n#xline 0 \"a.tc\"\n"
      "#pragma Language \"TarnBasic\" \"null\"\n#xline 0 \"b.tbas\"\n#thread 3, 4, 5\n");
  EXPECT_EQ(compile(source), 1);
  EXPECT_NE(out.find("Running Pass 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Running Pass 2\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Syntax Error"), std::string::npos) << out;
  EXPECT_NE(out.find("Function main() must be defined"), std::string::npos) << out;
  EXPECT_EQ(g_codegen.errors, 1);
  EXPECT_EQ(g_codegen.thread_v1[3], 4);
  EXPECT_EQ(g_codegen.language, LANG_TARNBASIC);
  EXPECT_FALSE(fs::exists(dir / "prog.tcsym"));
  EXPECT_FALSE(fs::exists(dir / "prog.bc"));
}

TEST_F(CompileDriverTest, PassTwoDoesNotRunAfterAnErrorInPassOne) {
  text_source source("#pragma Language \"TarnBasic\" \"null\"\n#xline 0 \"b.tbas\"\nx = 1\n");
  EXPECT_EQ(compile(source), 1);
  EXPECT_NE(out.find("b.tbas(1,1): Syntax Error - expected 'EOF'  , found 'x'\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Running Pass 2"), std::string::npos) << out;
  EXPECT_EQ(g_codegen.errors, 1);
}

TEST_F(CompileDriverTest, LanguageSwitchesOfBothDialectsNestUpToTheLimit) {
  // Every Language line nests one more parse; the line beyond the limit is refused with
  // one semantic error, and the current dialect reads on.
  std::string text = "#xline 0 \"deep.tc\"\n";
  for (int i = 0; i <= MAX_LANGUAGE_NESTING; ++i)
    text += i % 2 == 0 ? "#pragma Language \"TarnBasic\"\n" : "#pragma Language \"TarnC\"\n";
  text += "#pragma Options \"4\"\n";
  text_source source(text);
  EXPECT_EQ(compile(source), 1);
  EXPECT_EQ(g_codegen.errors, 1);
  EXPECT_NE(out.find(": Semantic Error - Language switches nested deeper than " +
                     std::to_string(MAX_LANGUAGE_NESTING) + "\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(g_codegen.options, 4);
  EXPECT_EQ(g_dialects.depth, 0);
}

// The disk fills after the byte code: the symbol file cannot be written. The message gives the
// system's reason, and the byte code written before it goes with the failed compile.
TEST_F(CompileDriverTest, AnOutputTheDiskCannotTakeIsToldWithItsReasonAndLeavesNoByteCode) {
  tarn::testing::TmpfsMount disk(64);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  const fs::path folder = fs::path(disk.path()) / "prj";
  fs::create_directories(folder);
  // Full but for one page: the byte code fits, the symbol file does not.
  const std::string filler = disk.path() + "/filler";
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::string page(4096, 'f');
  off_t size = 0;
  for (ssize_t n; (n = ::write(fd, page.data(), page.size())) > 0;) size += n;
  ASSERT_EQ(::ftruncate(fd, (size / 4096 - 1) * 4096), 0);
  ::close(fd);
  struct statvfs fs_info {};
  ASSERT_EQ(::statvfs(disk.path().c_str(), &fs_info), 0);
  ASSERT_EQ(fs_info.f_bavail * fs_info.f_frsize, 4096u);

  text_source source(
      "#pragma Chip \"KALDO\"\n#pragma IPLen \"4096\"\nint a;\nvoid main(void) {\n  a = 1;\n}\n");
  EXPECT_EQ(compile_driver_run(source, (folder / "prog.tmp").string(), false, false), 1);
  EXPECT_NE(out.find("Generating Bytecode"), std::string::npos) << out;
  EXPECT_NE(out.find("Error - Could not write file " + (folder / "prog.tcsym").string() + ": " +
                     std::strerror(ENOSPC) + "\n"),
            std::string::npos)
      << out;
  EXPECT_FALSE(fs::exists(folder / "prog.bc"));
  EXPECT_FALSE(fs::exists(folder / "prog.tcsym"));
}

}  // namespace
