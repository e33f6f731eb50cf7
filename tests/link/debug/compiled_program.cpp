/*
 * Turns TarnC or TarnBasic source into compiler output for the tests by running tarncomp on it
 * through the shell. The build header and a line marker go in front of the body, the text is
 * written to a folder of this process, and the symbol file is read back into memory. A failed
 * compile is recorded as a non-fatal test failure and a result is still returned, so the caller
 * carries on with it.
 */
#include "compiled_program.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tarn::debug::testing {

namespace {

const char* kTarnC = R"(int count;
int total;
char text[5];
int grid[2][3];
flash int table[2] = {1, 2};
int temp;

int add(int a, int b)
{
    static int calls;
    int temp;
    temp = a + b;
    calls = calls + 1;
    return temp;
}

void main(void)
{
    int i; int buf[4];
    for (i = 0; i < 3; i++)
        count = add(count, i);
    total = count;
}
)";

const char* kTarnBasic = R"(Dim count As Integer
Dim values(4) As Integer

Sub Add(a As Integer, b As Integer) As Integer
    Dim temp As Integer
    temp = a + b
    Return temp
End Sub

Sub main()
    Dim i As Integer
    For i = 0 To 3
        count = Add(count, i)
    Next
End Sub
)";

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ProgramSource(bool basic, bool debug, const std::string& body) {
  std::string s = "#pragma Chip \"KALDO\"\n#pragma IPLen \"24576\"\n";
  s += debug ? "#pragma Options \"1\"\n" : "#pragma Options \"0\"\n";
  s += "#pragma CompLang \"LANG_ENG\"\n";
  s +=
      basic ? "#pragma Language \"TarnBasic\" \"null\"\n" : "#pragma Language \"TarnC\" \"null\"\n";
  // The marker must come last, right before the body, so that lines count from 0 under the editor
  // path and not from below the header.
  s += std::string("#xline 0 \"") + (basic ? kTarnBasicPath : kTarnCPath) + "\"\n";
  s += body;
  return s;
}

CompiledProgram Compile(bool basic, const std::string& source, const std::string& tag) {
  namespace fs = std::filesystem;
  // Test cases run as processes of their own, side by side: each compiles into its own folder,
  // which goes again when the process ends.
  fs::path dir = fs::path(DEBUG_TEST_WORK_DIR) / (tag + "." + std::to_string(getpid()));
  fs::create_directories(dir);
  // The static initialiser registers the exit handler once, however many programs are compiled.
  // The vector is constructed before the registration, so it is still alive when the handler runs.
  static std::vector<fs::path>* created = [] {
    static std::vector<fs::path> dirs;
    std::atexit([] {
      std::error_code ec;
      for (const fs::path& d : dirs) fs::remove_all(d, ec);
    });
    return &dirs;
  }();
  created->push_back(dir);
  fs::path src = dir / (basic ? "prog.tbas" : "prog.tc");
  {
    std::ofstream out(src, std::ios::binary);
    out << source;
  }
  // Compiling the same tag twice in one process reuses the folder. Without this, a failed second
  // run would leave the first symbol file to be read as its result.
  fs::remove(dir / "prog.tcsym");
  std::string cmd = "cd '" + dir.string() + "' && '" TARNCOMP_PATH "' " + src.filename().string() +
                    " > tarncomp.out 2>&1";
  int rc = std::system(cmd.c_str());
  EXPECT_EQ(rc, 0) << "tarncomp failed; see " << (dir / "tarncomp.out");
  CompiledProgram p;
  p.sym_path = (dir / "prog.tcsym").string();
  p.bc_path = (dir / "prog.bc").string();
  p.sym_image = ReadAll(p.sym_path);
  EXPECT_FALSE(p.sym_image.empty());
  return p;
}

}  // namespace

std::string TestProgramBody(bool basic) {
  return basic ? kTarnBasic : kTarnC;
}

std::string TestProgramSource(bool basic, bool debug) {
  return ProgramSource(basic, debug, TestProgramBody(basic));
}

CompiledProgram CompileTestProgram(bool basic, bool debug, const std::string& tag) {
  return Compile(basic, TestProgramSource(basic, debug), tag);
}

CompiledProgram CompileProgram(bool basic, const std::string& body, const std::string& tag) {
  return Compile(basic, ProgramSource(basic, true, body), tag);
}

}  // namespace tarn::debug::testing
