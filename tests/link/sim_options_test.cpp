// The simulator program's command line: every option reaches the configuration, and a fault
// (unknown option, missing or bad value) is refused with a message naming it.
#include "sim_options.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

using namespace tarn::sim;

// An empty argument list is a valid command line, so the caller may start the simulator with no
// options at all.
TEST(SimOptions, DefaultsAreOneUnitAtTheEnvironmentsPort) {
  auto o = ParseSimOptions({});
  ASSERT_TRUE(o);
  EXPECT_EQ(o->units, 1);
  EXPECT_EQ(o->port, 50234);
  EXPECT_FALSE(o->paced);
  EXPECT_EQ(o->unit.hardware_id, 0x0201);
}

TEST(SimOptions, EveryOptionReachesTheConfiguration) {
  // --id and --global-base are read as hexadecimal without a prefix, so "0401" gives 0x0401 and
  // "1000" gives 0x1000, while the rate, the unit count and the port are decimal.
  auto o = ParseSimOptions(
      {"--id",     "0401",  "--mode", "1",        "--no-interpreter", "--only-baud", "38400",
       "--script", "s.txt", "--link", "/tmp/usb", "--paced",          "--units",     "2",
       "--port",   "0",     "--pin",  "1234",     "--global-base",    "1000"});
  ASSERT_TRUE(o);
  EXPECT_EQ(o->unit.hardware_id, 0x0401);
  // The one --id value lands in the unit and in its Ethernet record, so both interfaces report the
  // same hardware.
  EXPECT_EQ(o->unit.eth.hardware_id, 0x0401);
  EXPECT_EQ(o->unit.mode, 1);
  EXPECT_FALSE(o->unit.interpreter_present);
  EXPECT_EQ(o->unit.only_baud, 38400);
  EXPECT_EQ(o->script_path, "s.txt");
  EXPECT_EQ(o->link_path, "/tmp/usb");
  EXPECT_TRUE(o->paced);
  EXPECT_EQ(o->units, 2);
  // Zero is accepted for the port but refused for --units, as the fault cases below show.
  EXPECT_EQ(o->port, 0);
  EXPECT_EQ(o->pin, "1234");
  EXPECT_EQ(o->unit.global_base, 0x1000);
}

TEST(SimOptions, FaultsAreRefusedWithTheirReason) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Several cases sit just past a limit: port 65536 and base 0x10000 need a seventeenth bit, and
  // the twenty-digit port overflows a 64-bit integer. The blank before 9600 must be refused too,
  // although common number parsers skip it.
  const Case cases[] = {
      {{"--speed"}, "unknown option --speed"},
      {{"--id"}, "--id needs a value"},
      {{"--id", "04g1"}, "bad value for --id: 04g1"},
      {{"--id", "0501"}, "bad value for --id: 0501"},  // no such hardware type
      {{"--mode", "2"}, "bad value for --mode: 2"},
      {{"--units", "0"}, "bad value for --units: 0"},
      {{"--units", "-1"}, "bad value for --units: -1"},
      {{"--port", "65536"}, "bad value for --port: 65536"},
      {{"--port", "99999999999999999999"}, "bad value for --port: 99999999999999999999"},
      {{"--only-baud", " 9600"}, "bad value for --only-baud:  9600"},
      {{"--global-base", "10000"}, "bad value for --global-base: 10000"},
      {{"--pin", ""}, "bad value for --pin: "},
      {{"--pin", "1234567"}, "bad value for --pin: 1234567"},
      {{"--script", ""}, "bad value for --script: "},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseSimOptions(c.args, &error)) << c.error;
    // The whole text is compared, so the message has to repeat the value unchanged, including its
    // leading blank.
    EXPECT_EQ(error, c.error);
  }
}

namespace {

// A file that cannot be opened gives an empty string, which then fails the caller's pattern
// search.
std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(std::string(TARN_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// The README's first try with the simulator starts a unit of the bundled example's model, so
// that the first Transfer of that example does not stop at a question about the model.
TEST(SimOptions, ReadmesFirstTryMatchesTheBundledExample) {
  // The match results point into this string, so it must stay alive and unchanged while they are
  // used.
  const std::string readme = ReadSourceFile("README.md");
  std::smatch command;
  ASSERT_TRUE(std::regex_search(readme, command, std::regex(R"(tarn_module_sim --id (\w+))")));
  const std::string example_path = "examples/hello.tprj";
  ASSERT_NE(readme.find("tarnide " + example_path), std::string::npos);
  const std::string project = ReadSourceFile(example_path);
  std::smatch chip;
  ASSERT_TRUE(std::regex_search(project, chip, std::regex(R"re(<PrjChip value="(\d+)")re")));
  auto o = ParseSimOptions({"--id", command[1].str()});
  ASSERT_TRUE(o);
  // The model is the high byte of the hardware id: 0x0201 >> 8 is 2, compared with the decimal
  // number in the project file.
  EXPECT_EQ(o->unit.hardware_id >> 8, std::stoi(chip[1].str()));
}
