#pragma once
// A small executor of linked byte-code images (.bc) for the compiler's tests: it runs a
// program from its start stub to the Stop after main, so that a test can assert the values
// a program computes instead of the instructions it compiles to. It runs the 16-bit models
// (chips 1 to 3) and the instructions the compiler emits for plain computations; library
// calls, flash reads and assembler calls end the run with an error naming the instruction.
//
// What each instruction computes is the module interpreter's business; the readings this
// executor takes of it are all listed in one place, at the top of bc_machine.cpp.
//
// Typical use (an end-to-end case's `@value` lines do exactly this):
//   bc_program_run run = run_bc_program("prog.bc", "prog.tcsym");
//   ASSERT_TRUE(run.ok) << run.error;
//   EXPECT_EQ(run.globals.at("r"), "200");

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct bc_run_result {
  bool ok = false;     // reached the Stop after main
  std::string error;   // why not: the address and instruction where the run went wrong
  uint64_t steps = 0;  // instructions executed
};

class bc_machine {
 public:
  // Takes a linked image; a damaged image or a model it cannot run makes run() fail.
  explicit bc_machine(std::vector<uint8_t> image);
  ~bc_machine();
  bc_machine(const bc_machine&) = delete;
  bc_machine& operator=(const bc_machine&) = delete;

  // Runs from the start stub until the Stop behind the call of main, at most max_steps
  // instructions (a program that loops for ever fails instead of hanging the test).
  bc_run_result run(uint64_t max_steps = 10'000'000);

  // Bytes of a global variable after the run, little-endian; top_distance is the address the
  // symbol file gives a global (its distance below the top of the data area).
  uint32_t global_bits(uint32_t top_distance, int size) const;

 private:
  struct state;
  state* s_;
};

// A global's value after a run as text: integer types in decimal as their C type reads them
// (char and int signed, byte, word and dword unsigned), float in the shortest form that reads
// back as the same float ("60300", "-5236", "0.5").
std::string format_global(uint16_t type, uint32_t bits);

struct bc_program_run {
  bool ok = false;
  std::string error;
  std::map<std::string, std::string> globals;  // every global that is no array, by name
};

// Reads an image and its symbol file, runs the program and gives the value of each global.
bc_program_run run_bc_program(const std::string& bc_path, const std::string& tcsym_path);
