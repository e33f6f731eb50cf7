// The module simulator as a small program, for trying the environment by hand: it prints the
// path of its pseudo-terminal and its UDP address and answers until its standard input ends.
//
//   tarn_module_sim [--id HEX] [--mode 0|1] [--no-interpreter] [--only-baud N] [--script FILE]
//                   [--link PATH]
//
// With --link the unit is reached through the symlink PATH, which goes away and comes back
// (to a new pseudo-terminal) when a 32-bit unit switches between bootloader and interpreter.
//
// With --script the user's program runs as the script in FILE (see program_script.hpp).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>

#include "module_sim.hpp"
#include "sim_transports.hpp"

int main(int argc, char** argv) {
  tarn::sim::ModuleConfig cfg;
  std::string script_path;
  std::string link_path;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--id" && i + 1 < argc) {
      cfg.hardware_id = static_cast<int>(std::strtol(argv[++i], nullptr, 16));
    } else if (a == "--mode" && i + 1 < argc) {
      cfg.mode = std::atoi(argv[++i]);
    } else if (a == "--no-interpreter") {
      cfg.interpreter_present = false;
    } else if (a == "--only-baud" && i + 1 < argc) {
      cfg.only_baud = std::atoi(argv[++i]);
    } else if (a == "--link" && i + 1 < argc) {
      link_path = argv[++i];
    } else if (a == "--script" && i + 1 < argc) {
      script_path = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--id HEX] [--mode 0|1] [--no-interpreter] [--only-baud N] "
                   "[--script FILE] [--link PATH]\n",
                   argv[0]);
      return 2;
    }
  }
  cfg.eth.hardware_id = static_cast<uint16_t>(cfg.hardware_id);
  tarn::sim::ModuleSim module(cfg);
  if (!script_path.empty()) {
    std::ifstream in(script_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    tarn::sim::ProgramScript script;
    std::string error;
    if (!in || !tarn::sim::ParseProgramScript(text.str(), script, &error)) {
      std::fprintf(stderr, "%s: %s\n", script_path.c_str(), in ? error.c_str() : "cannot read");
      return 2;
    }
    module.SetScript(script);
  }
  std::unique_ptr<tarn::sim::PtyModule> pty_owner =
      link_path.empty() ? std::make_unique<tarn::sim::PtyModule>(module)
                        : std::make_unique<tarn::sim::PtyModule>(module, link_path);
  tarn::sim::PtyModule& pty = *pty_owner;
  tarn::sim::UdpModule udp(module);
  if (!pty.ok() || !udp.ok()) {
    std::fprintf(stderr, "cannot set up the pseudo-terminal or the UDP socket\n");
    return 1;
  }
  const auto& m = cfg.eth.mac;
  std::printf("pty: %s\nudp: 127.0.0.1:%u\nmac: %02x:%02x:%02x:%02x:%02x:%02x\nhardware id: %04x\n",
              pty.path().c_str(), udp.port(), m[0], m[1], m[2], m[3], m[4], m[5],
              static_cast<unsigned>(cfg.hardware_id));
  std::fflush(stdout);
  char line[256];
  while (std::fgets(line, sizeof line, stdin)) {}
  return 0;
}
