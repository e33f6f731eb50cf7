/*
 * Turns the program's arguments into a SimOptions, walking them once from left to right and
 * stopping at the first fault. Flags are handled first, then the name is checked against a table,
 * and only then is the value taken and range-checked. A repeated option simply overwrites, so the
 * last one wins.
 */
#include "sim_options.hpp"

#include <cerrno>
#include <cstdlib>

namespace tarn::sim {

const char* const kSimUsage =
    "[--id HEX] [--mode 0|1] [--no-interpreter] [--only-baud N] [--script FILE] [--link PATH] "
    "[--paced] [--units N] [--port N] [--pin TEXT] [--global-base HEX]";

namespace {

// The whole text as a number of this base within [low, high].
std::optional<long long> Number(const std::string& text, int base, long long low, long long high) {
  // strtoll would itself skip a leading blank and accept a sign, so these are turned away first.
  // In base 16 it also takes a prefix: "301" and "0x301" both give 0x301.
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return std::nullopt;
  // strtoll sets errno on overflow but never clears it, so a stale value would reject a good
  // number.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, base);
  if (errno != 0 || *end != '\0' || v < low || v > high) return std::nullopt;
  return v;
}

}  // namespace

std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args,
                                          std::string* error) {
  SimOptions o;
  // Keeps the two copies of the id equal when no --id is given; the --id branch sets both as well.
  o.unit.eth.hardware_id = static_cast<uint16_t>(o.unit.hardware_id);
  auto fail = [error](const std::string& why) -> std::optional<SimOptions> {
    if (error) *error = why;
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Options without a value.
    if (a == "--no-interpreter") {
      o.unit.interpreter_present = false;
      continue;
    }
    if (a == "--paced") {
      o.paced = true;
      continue;
    }
    static const char* const kWithValue[] = {"--id",     "--mode", "--only-baud",
                                             "--script", "--link", "--units",
                                             "--port",   "--pin",  "--global-base"};
    bool known = false;
    for (const char* k : kWithValue) known = known || a == k;
    if (!known) return fail("unknown option " + a);
    if (i + 1 >= args.size()) return fail(a + " needs a value");
    // Moves past the value so the loop does not read it as an option; a value that begins with
    // "--" is taken as it stands.
    const std::string& v = args[++i];
    auto bad = [&] { return fail("bad value for " + a + ": " + v); };
    if (a == "--id") {
      auto n = Number(v, 16, 0x0100, 0x04FF);
      if (!n) return bad();
      o.unit.hardware_id = static_cast<int>(*n);
      o.unit.eth.hardware_id = static_cast<uint16_t>(*n);
    } else if (a == "--mode") {
      auto n = Number(v, 10, 0, 1);
      if (!n) return bad();
      o.unit.mode = static_cast<int>(*n);
    } else if (a == "--only-baud") {
      auto n = Number(v, 10, 1, 4000000);
      if (!n) return bad();
      o.unit.only_baud = static_cast<int>(*n);
    } else if (a == "--units") {
      auto n = Number(v, 10, 1, 16);
      if (!n) return bad();
      o.units = static_cast<int>(*n);
    } else if (a == "--port") {
      auto n = Number(v, 10, 0, 65535);
      if (!n) return bad();
      o.port = static_cast<uint16_t>(*n);
    } else if (a == "--global-base") {
      auto n = Number(v, 16, 0, 0xFFFF);
      if (!n) return bad();
      o.unit.global_base = static_cast<uint16_t>(*n);
    } else if (a == "--pin") {
      // The environment sends at most six characters: a longer PIN could never be entered.
      if (v.empty() || v.size() > 6 || v.find('\r') != std::string::npos) return bad();
      o.pin = v;
    } else if (v.empty()) {
      return bad();
    } else if (a == "--script") {
      o.script_path = v;
    } else {
      // Only --link can get here. A name added to kWithValue without a branch of its own would
      // also end up here and overwrite the link path.
      o.link_path = v;
    }
  }
  return o;
}

}  // namespace tarn::sim
