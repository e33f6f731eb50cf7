#pragma once
// Value-stack balance check of a linked byte-code image (.bc).
//
// The checker decodes the code part of the image (header, instructions up to Init_DB) and
// walks every path of every routine with the stack effects of the opcode table, plus the
// rules the table cannot express:
//   - Drop n removes n entries;
//   - Call leaves what the called routine returns (the depth at its Ret: 0 or 1 entries);
//   - GenFunc and AsmCall leave 0 or 1 entries, which the image does not tell: each call is
//     an unknown that the code around it must settle (per call site: one routine number may
//     be bound to prototypes of different result types);
//   - Ret ends a routine; every Ret of one routine must leave the same depth, 0 or 1;
//   - branches, For instructions and Switch (all targets of its case table) continue at
//     their targets; Goto, Ret, Stop, Switch and Init_DB end a path;
//   - operators read their operands: the depth before an instruction never falls below
//     the number of entries it reads.
// Where paths join (a label reached twice, a loop's back edge) the depths must agree. Each
// routine starts at depth 0; routines are found from the image's first byte and the targets
// of calls; code that no path reaches (a routine nobody calls, dead code behind a return) is
// walked as a routine of its own from depth 0.
//
// Depths are kept as a constant plus the unknown results above; every check becomes an
// equation or inequality over them, settled as soon as it names one unknown. An image is
// unbalanced when no choice of 0 or 1 for the unknowns satisfies every check.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct stack_check_result {
  bool decoded = false;               // the code could be decoded at all
  bool balanced = false;              // decoded, and no problem was found
  std::vector<std::string> problems;  // one line per fault: address, instruction, what, path
  int instructions = 0;               // instructions decoded
  int routines = 0;                   // routines walked (called ones and unreached code)
  int unsettled = 0;                  // unknown results that no check decided (harmless)
};

// Checks an image held in memory.
stack_check_result check_stack_balance(const uint8_t* image, size_t len);

// Reads and checks the file at path; a file that cannot be read is a problem of its own.
stack_check_result check_stack_balance_file(const std::string& path);

// All problems of a result as one text (empty when balanced).
std::string describe(const stack_check_result& result);
