/*
 * Hands the command line to compiler_main and returns its exit status.
 */
#include "compiler_main.hpp"

int main(int argc, char** argv) {
  return compiler_main(argc, argv);
}
