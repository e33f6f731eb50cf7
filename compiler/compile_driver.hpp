#pragma once
// The compile driver: everything after the command line. It resets the code generator's
// settings, builds the lexers and parsers of both dialects on the one source stream, runs
// the two passes, the layout, the link and the writers.

#include <string>

#include "char_source.hpp"

// source: for tarncomp the whole preprocessed file in memory (text_source), every CR byte
// dropped and cut at the first 0x1A byte (source_reader.hpp); both lexers read it through
// buffers the driver builds, and pass 2 rewinds it. file_name: the name given on
// the command line. stat / debug: whether "-stat" / "-debg" were given.
// Returns 1 when errors were counted, else 0.
int compile_driver_run(char_source& source, const std::string& file_name, bool stat, bool debug);
