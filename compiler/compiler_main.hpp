#pragma once
// Entry of the console program tarncomp: logging and catalogue set-up, banner, command
// line, opening the source, the compile driver, tear-down. Returns the exit code that the
// environment reads (negative codes reach a parent as 8-bit values: -1 is 255).

// Exit codes of the command line.
constexpr int EXIT_NO_ARGUMENTS = -1;
constexpr int EXIT_UNKNOWN_OPTION = -2;
constexpr int EXIT_NO_FILE = -3;
constexpr int EXIT_TWO_FILES = -4;
constexpr int EXIT_CANNOT_READ = -5;
constexpr int EXIT_VERSION = -7;  // also when the catalogue cannot be set up

// Bits of the option mask (the index in the options table).
enum compiler_option : int {
  OPTION_STAT = 0,
  OPTION_VER = 1,
  OPTION_LANG_ENG = 2,
  OPTION_LANG_GER = 3,
  OPTION_DEBG = 4,
};

constexpr const char* compiler_version = "1.54";
constexpr const char* compiler_version_date = "Sep 21 2013";

int compiler_main(int argc, char** argv);
void print_usage();
