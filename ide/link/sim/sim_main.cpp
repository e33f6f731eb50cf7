// The module simulator as a small program, for trying the environment by hand: it prints, for
// each unit, the path of its pseudo-terminal and its UDP address, and answers until its
// standard input ends. See kSimUsage (sim_options.cpp) for the options:
//
//   --id HEX, --mode 0|1, --no-interpreter, --only-baud N, --global-base HEX, --pin TEXT
//       what the unit is and how it starts
//   --script FILE   the user's program runs as the script in FILE (see program_script.hpp)
//   --link PATH     the unit is reached through the symlink PATH, which goes away and comes back
//                   (to a new pseudo-terminal) when a 32-bit unit switches between bootloader
//                   and interpreter; further units get PATH2, PATH3, ...
//   --paced         the pseudo-terminal carries bytes at the line's rate (10 bit times a byte)
//   --units N       N units on one network: 127.0.0.1 to 127.0.0.N, one module port
//   --port N        that port (default 50234, the environment's; 0 picks a free one)
//
// Lines on standard input: "unplug [N]" and "replug [N]" pull unit N (default 1) out and plug
// it in again.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "module_sim.hpp"
#include "sim_network.hpp"
#include "sim_options.hpp"
#include "sim_transports.hpp"

namespace {

struct Unit {
  std::unique_ptr<tarn::sim::ModuleSim> module;
  std::unique_ptr<tarn::sim::PtyModule> pty;
  std::unique_ptr<tarn::sim::UdpModule> udp;
  tarn::sim::ModuleConfig config;
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--help") {
      std::printf("usage: %s %s\n", argv[0], tarn::sim::kSimUsage);
      return 0;
    }
  }
  std::string error;
  auto parsed = tarn::sim::ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!parsed) {
    std::fprintf(stderr, "%s\nusage: %s %s\n", error.c_str(), argv[0], tarn::sim::kSimUsage);
    return 2;
  }
  const tarn::sim::SimOptions& opt = *parsed;
  tarn::sim::ProgramScript script;
  if (!opt.script_path.empty()) {
    std::ifstream in(opt.script_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in || !tarn::sim::ParseProgramScript(text.str(), script, &error)) {
      std::fprintf(stderr, "%s: %s\n", opt.script_path.c_str(), in ? error.c_str() : "cannot read");
      return 2;
    }
  }

  std::vector<Unit> units;
  uint16_t port = opt.port;
  for (int n = 1; n <= opt.units; ++n) {
    Unit u;
    u.config = tarn::sim::NumberedUnit(opt.unit, n);
    u.module = std::make_unique<tarn::sim::ModuleSim>(u.config);
    if (!opt.pin.empty()) u.module->SetPin(opt.pin);
    if (!opt.script_path.empty()) u.module->SetScript(script);
    const std::string link =
        opt.link_path.empty() || n == 1 ? opt.link_path : opt.link_path + std::to_string(n);
    u.pty = link.empty() ? std::make_unique<tarn::sim::PtyModule>(*u.module)
                         : std::make_unique<tarn::sim::PtyModule>(*u.module, link);
    u.pty->SetPaced(opt.paced);
    u.udp = std::make_unique<tarn::sim::UdpModule>(*u.module, u.config.eth.ip, port);
    if (!u.pty->ok() || !u.udp->ok()) {
      std::fprintf(stderr, "unit %d: cannot set up the pseudo-terminal or UDP port %u\n", n,
                   static_cast<unsigned>(port));
      return 1;
    }
    port = u.udp->port();
    const auto& m = u.config.eth.mac;
    const auto& ip = u.config.eth.ip;
    std::printf(
        "unit %d\npty: %s\nudp: %u.%u.%u.%u:%u\nmac: %02x:%02x:%02x:%02x:%02x:%02x\n"
        "hardware id: %04x\n",
        n, u.pty->path().c_str(), ip[0], ip[1], ip[2], ip[3], static_cast<unsigned>(port), m[0],
        m[1], m[2], m[3], m[4], m[5], static_cast<unsigned>(u.config.hardware_id));
    units.push_back(std::move(u));
  }
  std::fflush(stdout);

  char line[256];
  while (std::fgets(line, sizeof line, stdin)) {
    char word[16] = {};
    int n = 1;
    if (std::sscanf(line, "%15s %d", word, &n) < 1) continue;
    if (n < 1 || n > static_cast<int>(units.size())) {
      std::fprintf(stderr, "no unit %d\n", n);
      continue;
    }
    const std::string w = word;
    if (w == "unplug") {
      units[n - 1].pty->Unplug();
    } else if (w == "replug") {
      units[n - 1].pty->Replug();
    } else {
      std::fprintf(stderr, "commands: unplug [N], replug [N]\n");
    }
  }
  return 0;
}
