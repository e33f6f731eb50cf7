// The build tree's made-up interpreter images never reach a module: the transfer (of the
// project's byte code or a chosen file, and the interpreter it sends first) refuses them with a
// message naming the file, and the simulator receives nothing but the unit's detection.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "program_transfer.hpp"
#include "sim_bench.hpp"

using namespace tarn::link;
using namespace tarn::sim;
namespace fs = std::filesystem;

namespace {

struct MadeUpImages : ::testing::Test {
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tarn-made-up-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The images exactly as the build writes them into the program folder.
    const std::string command = std::string("\"") + CMAKE_COMMAND_PATH + "\" -DDIR=\"" +
                                (dir / "Interpreter").string() + "\" -P \"" +
                                MADE_UP_INTERPRETERS_SCRIPT + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  void TearDown() override { fs::remove_all(dir); }

  // A byte code of the chip that names the image's own length and id.
  std::string Program(int chip) {
    const fs::path image = dir / "Interpreter" / InterpreterFileName(chip);
    const auto size = static_cast<int64_t>(fs::file_size(image));
    const uint32_t ip_len = static_cast<uint32_t>(chip == 4 ? OrskaInterpreterLength(size) : size);
    std::vector<uint8_t> bc(kBytecodeHeaderSize + 64, 0x11);
    bc[3] = static_cast<uint8_t>(chip);
    for (int i = 0; i < 4; ++i) bc[8 + i] = static_cast<uint8_t>(ip_len >> (8 * i));
    bc[78] = 'M';  // the 32-bit image's "id" is its first two bytes
    bc[79] = 'A';
    const fs::path path = dir / "p.bc";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bc.data()), static_cast<std::streamsize>(bc.size()));
    return path.string();
  }

  fs::path dir;
};

TEST_F(MadeUpImages, AreRefusedAndNothingIsSent) {
  for (const Language language : {Language::German, Language::English}) {
    for (int chip = 1; chip <= 4; ++chip) {
      SCOPED_TRACE(InterpreterFileName(chip));
      ModuleConfig cfg;
      cfg.hardware_id = chip << 8 | 1;
      cfg.eth.hardware_id = static_cast<uint16_t>(cfg.hardware_id);
      cfg.mode = 0;  // the bootloader: an interpreter would be sent first
      SimBench bench(cfg);
      bench.OpenSerial();
      bench.link->SetLanguage(language);
      const std::string program = Program(chip);
      bench.module.ClearCommands();
      const TransferUnit unit = DetectTransferUnit(*bench.link);
      ASSERT_TRUE(unit.ok());
      const std::string folder = (dir / "Interpreter").string() + "/";
      const TransferResult r = TransferImage(*bench.link, unit, program, folder);
      EXPECT_EQ(r.outcome, TransferOutcome::Stopped);
      ASSERT_EQ(bench.ui.messages.size(), 1u);
      EXPECT_EQ(bench.ui.messages[0].key, "IDS_1003");
      EXPECT_NE(bench.ui.messages[0].text.find(folder + InterpreterFileName(chip)),
                std::string::npos);
      EXPECT_NE(
          bench.ui.messages[0].text.find(language == Language::German ? "echtes Interpreter-Image"
                                                                      : "real interpreter image"),
          std::string::npos)
          << bench.ui.messages[0].text;
      // Only the unit's detection went out: no start, no block, no checksum.
      for (const std::string& command : bench.module.Commands())
        EXPECT_EQ(command.rfind("GP", 0), 0u) << command;
    }
  }
}

TEST_F(MadeUpImages, OnlyTheMarkMakesAnImageMadeUp) {
  const std::string mark = kMadeUpImageMark;
  EXPECT_TRUE(IsMadeUpInterpreterImage(std::vector<uint8_t>(mark.begin(), mark.end())));
  std::vector<uint8_t> image(mark.begin(), mark.end());
  image[0] = 'm';
  EXPECT_FALSE(IsMadeUpInterpreterImage(image));
  EXPECT_FALSE(IsMadeUpInterpreterImage(std::vector<uint8_t>(mark.begin(), mark.end() - 1)));
  EXPECT_FALSE(IsMadeUpInterpreterImage({}));
}

}  // namespace
