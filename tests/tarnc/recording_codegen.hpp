// A recording stand-in for the code generator, for tests of the TarnC parser (and of other
// front ends): a test-only definition of every codegen member the parser calls, each of which
// appends its name and arguments to a list instead of generating anything.
//
// Link the object library tarnc_recording_codegen into a test instead of tarn_codegen. Values
// are described by text: a literal by its token text, a variable by its name, an operator
// result as "(left op right)", a call as "f()"; labels are numbered L1, L2, ... in the order
// they are allocated.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace recording {

// The calls recorded since the last reset, one entry each, e.g. "declare_var(a)".
std::vector<std::string>& calls();

// Forgets the calls, puts g_codegen's fields that the stand-in uses back to their start
// (emit 0, labels from 1, no type names) and clears the options below.
void reset();

// The recorded calls joined with a separator.
std::string joined(const char* separator = " ");

// Only the calls whose names are listed (for example {"declare_var", "end_declarator"}).
std::vector<std::string> only(const std::set<std::string>& names);

// Only those of calls that begin with one of the prefixes, in their order.
std::vector<std::string> starting_with(const std::vector<std::string>& calls,
                                       const std::vector<std::string>& prefixes);

// Identifiers for which is_type_name answers yes (the real code generator has none).
extern std::set<std::string> type_names;

}  // namespace recording
