// The tarn_module_sim program's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "module_sim.hpp"

namespace tarn::sim {

struct SimOptions {
  ModuleConfig unit;        // what every unit starts as (before its numbering)
  std::string script_path;  // the user's program as a script (program_script.hpp)
  std::string link_path;    // a re-enumerating unit's symlink ("" none)
  std::string pin;          // a PIN the units start with
  bool paced = false;       // the pseudo-terminal at the line's rate
  int units = 1;            // units on the network, 127.0.0.1 upwards
  uint16_t port = 50234;    // the module port they share (0: a free one)
};

// The usage text (one line, no program name).
extern const char* const kSimUsage;

// Reads the arguments after the program's name; on a fault nothing and `error` names it.
std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args,
                                          std::string* error = nullptr);

}  // namespace tarn::sim
