#pragma once

// Entry of the console program tarncomp; returns the exit code the environment reads.
int compiler_main(int argc, char** argv);
