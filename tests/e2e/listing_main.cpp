// e2e_listing FILE...: prints the listing that the end-to-end checks compare for each output
// file of tarncomp (.bc through the linked disassembler, .tcsym through the symbol-file
// reader, other files as text). Handy for writing the reference listing of a case.
#include "e2e_listing.hpp"

#include <cstdio>

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::string listing, error;
    bool ok = e2e::output_listing(argv[i], listing, error);
    if (argc > 2) std::printf("== %s\n", argv[i]);
    std::fputs(listing.c_str(), stdout);
    if (!ok) {
      std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
      status = 1;
    }
  }
  return status;
}
