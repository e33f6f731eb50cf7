// tarn_stack_check FILE.bc...: prints the value-stack balance of each image; exit status 1
// when one of them is unbalanced or unreadable.
#include <cstdio>

#include "stack_checker.hpp"

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const stack_check_result r = check_stack_balance_file(argv[i]);
    std::printf("%s: %s (%d instructions, %d routines, %d unknown results unsettled)\n", argv[i],
                r.balanced ? "balanced" : "UNBALANCED", r.instructions, r.routines, r.unsettled);
    if (!r.balanced) {
      std::fputs(describe(r).c_str(), stdout);
      status = 1;
    }
  }
  return status;
}
