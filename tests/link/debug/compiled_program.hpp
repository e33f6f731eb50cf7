// Programs compiled by the real tarncomp for the debugger's tests: the sources below are
// written into a work folder under the build tree and compiled with the debug option on, so
// the tests read symbol files exactly as the compiler writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn::debug::testing {

// Editor paths the programs name in their line markers.
inline constexpr const char* kTarnCPath = "/proj/dbg.tc";
inline constexpr const char* kTarnBasicPath = "/proj/dbg.tbas";

// Line numbers (0-based) of the TarnC program.
inline constexpr int kTcAddFirst = 7;  // "int add(int a, int b)"
inline constexpr int kTcAddBody = 11;  // "temp = a + b;"
inline constexpr int kTcMainLoop = 19;
inline constexpr int kTcMainCall = 20;
inline constexpr int kTcMainTotal = 21;
inline constexpr int kTcMainEnd = 22;

struct CompiledProgram {
  std::string sym_path;  // the .tcsym written
  std::string bc_path;   // the .bc written
  std::vector<uint8_t> sym_image;
};

// Compiles the TarnC or TarnBasic test program (debug option on unless `debug` is false) into
// a folder of its own named `tag`; fails the calling test when tarncomp fails.
CompiledProgram CompileTestProgram(bool basic, bool debug, const std::string& tag);

// Compiles `body` (TarnC or TarnBasic source, named by the editor path of its dialect) with
// the build header lines and the debug option on, into a folder of its own named `tag`.
CompiledProgram CompileProgram(bool basic, const std::string& body, const std::string& tag);

// The source text of the test program (with its build header lines).
std::string TestProgramSource(bool basic, bool debug);
// The test program as its source file holds it (no header lines).
std::string TestProgramBody(bool basic);

}  // namespace tarn::debug::testing
