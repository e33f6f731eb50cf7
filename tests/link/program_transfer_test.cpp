// The program transfer against the simulator in virtual time: the command sequence per unit
// type, the checks that refuse a file before anything is sent, and the checksums the module
// confirms (the simulator checks the 8-bit sum over its flash).
#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "byte_utils.hpp"
#include "program_transfer.hpp"
#include "sim_bench.hpp"

using namespace tarn::link;
using namespace tarn::sim;
namespace fs = std::filesystem;

namespace {

// Mode 0 is the bootloader; tests that need a running interpreter pass 1.
ModuleConfig WithId(int id, int mode = 0) {
  ModuleConfig c;
  c.hardware_id = id;
  c.eth.hardware_id = static_cast<uint16_t>(id);
  c.mode = mode;
  return c;
}

// The bytes rise by 7 and wrap at 256: seed 1 gives 1, 8, 15. Different seeds keep interpreter and
// byte code apart in the flash, and the same seed with a greater length starts with the same
// bytes, which the tests on stored interpreters rely on.
std::vector<uint8_t> Pattern(size_t n, int seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 7 + seed) & 0xFF);
  return v;
}

// A byte code with its 80-byte header: chip, interpreter length and id, then `body` bytes.
std::vector<uint8_t> Bytecode(int chip, uint32_t ip_len, uint16_t ip_id, size_t body = 200) {
  std::vector<uint8_t> bc = Pattern(kBytecodeHeaderSize + body, 3);
  bc[3] = static_cast<uint8_t>(chip);
  // Low byte first: a length of 1000 (0x03E8) is stored as E8 03 00 00 in bytes 8 to 11. The id
  // takes the last two bytes of the header in the same order.
  for (int i = 0; i < 4; ++i) bc[8 + i] = static_cast<uint8_t>(ip_len >> (8 * i));
  bc[78] = static_cast<uint8_t>(ip_id);
  bc[79] = static_cast<uint8_t>(ip_id >> 8);
  return bc;
}

// A 32-bit interpreter file: its id, then whole 532-byte blocks.
std::vector<uint8_t> OrskaImage(uint16_t id, int blocks) {
  std::vector<uint8_t> img = Pattern(2 + 532 * static_cast<size_t>(blocks), 5);
  img[0] = static_cast<uint8_t>(id);
  img[1] = static_cast<uint8_t>(id >> 8);
  return img;
}

struct Transfer : ::testing::Test {
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // files.
    dir = fs::temp_directory_path() /
          ("tarn-transfer-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "Interpreter");
  }
  void TearDown() override { fs::remove_all(dir); }

  void Open(ModuleConfig cfg) {
    bench = std::make_unique<SimBench>(cfg);
    bench->OpenSerial();
  }
  void Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are on file
    // before the transfer opens it.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void Interpreter(int chip, const std::vector<uint8_t>& bytes) {
    Write(dir / "Interpreter" / InterpreterFileName(chip), bytes);
  }
  std::string Program(const std::vector<uint8_t>& bytes) {
    Write(dir / "p.bc", bytes);
    return (dir / "p.bc").string();
  }
  TransferResult Run(const std::string& path) {
    TransferUnit unit = DetectTransferUnit(*bench->link);
    // A plain expectation, because gtest's ASSERT macros cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(unit.ok());
    return TransferImage(*bench->link, unit, path, (dir / "Interpreter").string() + "/");
  }
  std::vector<std::string> Sent() { return bench->module.Commands(); }
  // Block writes are many and depend on the sizes, so they are taken out to leave a short sequence
  // that can be compared; the order of the rest is kept.
  std::vector<std::string> SentExceptBlocks() {
    std::vector<std::string> r;
    for (const std::string& c : Sent())
      if (c.rfind("WF", 0) != 0) r.push_back(c);
    return r;
  }
  size_t BlocksSent() { return Sent().size() - SentExceptBlocks().size(); }

  fs::path dir;
  std::unique_ptr<SimBench> bench;
};

TEST_F(Transfer, EightBitUnitGetsInterpreterAndByteCodeInOneSequence) {
  Open(WithId(0x0201));
  std::vector<uint8_t> ip = Pattern(1000, 1);
  std::vector<uint8_t> bc = Bytecode(2, 1000, 0);
  Interpreter(2, ip);
  TransferResult r = Run(Program(bc));
  EXPECT_EQ(r.outcome, TransferOutcome::Transferred);
  // The byte code follows the interpreter without a gap, in the middle of a flash block: 1000 +
  // 280 bytes make 1280, five blocks of 256. The final CS names that size in five hex digits
  // (00500) and the 16-bit sum over both parts in four.
  std::vector<uint8_t> all(ip);
  all.insert(all.end(), bc.begin(), bc.end());
  EXPECT_EQ(bench->module.FlashImage(256, all.size()), all);
  std::string cs =
      FormatText("CS%05x%04x", static_cast<int>(all.size()), ByteSum16(all.data(), all.size()));
  // The detection, the interpreter's start (with its own detection), the stored size.
  EXPECT_EQ(SentExceptBlocks(), (std::vector<std::string>{"GP01", "GP01", "GO", "GP02", "RE", cs}));
  EXPECT_EQ(bench->module.FlashBlockNumbers(256).front(), 0);
  EXPECT_TRUE(bench->ui.messages.empty());
}

TEST_F(Transfer, AStoredInterpreterOfTheSameSizeIsSkippedByWholeBlocks) {
  Open(WithId(0x0101, 1));
  std::vector<uint8_t> ip = Pattern(0x1000, 1);
  Interpreter(1, ip);
  ip.resize(ip.size() + 1024, 0xFF);
  // Only the first 4096 bytes are written; the 1024 bytes of FF lie behind the end given here.
  ASSERT_EQ(bench->link->WriteFlash(0x0101, ip, 0, 0x1000), 1);  // the module holds it
  // The preparation sent block writes of its own, which must not be counted as the transfer's.
  bench->module.ClearCommands();
  TransferResult r = Run(Program(Bytecode(1, 0x1000, 0)));
  EXPECT_EQ(r.outcome, TransferOutcome::Transferred);
  // The block number is the four hex digits after WF, so WF0020 is block 32.
  std::vector<int> blocks;
  for (const std::string& c : Sent())
    if (c.rfind("WF", 0) == 0) blocks.push_back(std::stoi(c.substr(2, 4), nullptr, 16));
  ASSERT_FALSE(blocks.empty());
  EXPECT_EQ(blocks.front(), 32);  // 4096 / 128: the checksum still covers both from 0
  EXPECT_EQ(SentExceptBlocks().front(), "GP01");
  EXPECT_EQ(SentExceptBlocks()[1], "GP02");  // the interpreter ran: no start command
}

TEST_F(Transfer, OnlyAnInterpreterTheModuleHoldsIsSkipped) {
  // 128-byte blocks; the module's own interpreter is 4096 bytes (32 blocks) when it holds one.
  struct Case {
    size_t ip_len;
    bool module_holds_it;
    int first_block;
  } cases[] = {
      {4096, false, 0}, {4095, false, 0}, {4097, false, 0}, {3968, false, 0}, {4224, false, 0},
      {4096, true, 32}, {4095, true, 0},  {4097, true, 0},  {4224, true, 0},
  };
  for (const Case& c : cases) {
    Open(WithId(0x0101, 1));
    std::vector<uint8_t> ip = Pattern(c.ip_len, 1);
    Interpreter(1, ip);
    if (c.module_holds_it) {
      // The same seed makes the stored interpreter begin with the same bytes as the file, as it
      // would if this file had been transferred before.
      std::vector<uint8_t> own = Pattern(4096 + 1024, 1);
      ASSERT_EQ(bench->link->WriteFlash(0x0101, own, 0, 4096), 1);
      bench->module.ClearCommands();
    }
    std::vector<uint8_t> bc = Bytecode(1, static_cast<uint32_t>(c.ip_len), 0);
    TransferResult r = Run(Program(bc));
    const std::string name = std::to_string(c.ip_len) + (c.module_holds_it ? " held" : "");
    EXPECT_EQ(r.outcome, TransferOutcome::Transferred) << name;
    EXPECT_TRUE(bench->ui.messages.empty()) << name;
    std::vector<int> blocks;
    for (const std::string& cmd : Sent())
      if (cmd.rfind("WF", 0) == 0) blocks.push_back(std::stoi(cmd.substr(2, 4), nullptr, 16));
    ASSERT_FALSE(blocks.empty()) << name;
    EXPECT_EQ(blocks.front(), c.first_block) << name;
    std::vector<uint8_t> all(ip);
    all.insert(all.end(), bc.begin(), bc.end());
    // The whole image is compared, skipped blocks included, so a wrong skip or a byte code put at
    // the wrong offset fails here even if the module confirmed its checksum.
    EXPECT_EQ(bench->module.FlashImage(128, all.size()), all) << name;
  }
}

// Each row breaks one rule and leaves the others intact, so the outcome and message can come only
// from that rule. A chip mismatch brings no message of its own: the caller learns it from the
// outcome and the chip and type in the result.
TEST_F(Transfer, ChecksAgainstTheUnitRefuseBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    int module_id;
    std::function<std::string(Transfer&)> setup;
    TransferOutcome outcome;
    int chip;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {"compiled for another model",
       0x0301,
       [](Transfer& t) {
         t.Interpreter(2, Pattern(1000, 1));
         return t.Program(Bytecode(2, 1000, 0));
       },
       TransferOutcome::ChipMismatch,
       2,
       {}},
      {"a chip byte above the models counts as unknown",
       0x0201,
       [](Transfer& t) { return t.Program(Bytecode(7, 1000, 0)); },
       TransferOutcome::ChipMismatch,
       0,
       {}},
      {"another interpreter length",
       0x0201,
       [](Transfer& t) {
         t.Interpreter(2, Pattern(1000, 1));
         return t.Program(Bytecode(2, 999, 0));
       },
       TransferOutcome::Stopped,
       2,
       {"IDS_177"}},
      {"no byte-code file",
       0x0201,
       [](Transfer& t) { return (t.dir / "none.bc").string(); },
       TransferOutcome::Stopped,
       0,
       {"IDS_171"}},
      {"a byte code shorter than its header",
       0x0201,
       [](Transfer& t) { return t.Program(std::vector<uint8_t>(79, 2)); },
       TransferOutcome::Stopped,
       0,
       {"IDS_1001"}},
      {"no interpreter image",
       0x0201,
       [](Transfer& t) { return t.Program(Bytecode(2, 10, 0)); },
       TransferOutcome::Stopped,
       2,
       {"IDS_66"}},
      {"a 32-bit image without whole blocks",
       0x0401,
       [](Transfer& t) {
         // Two blocks and the id make 1066 bytes, and one more breaks the whole-block rule. The
         // byte code's length of 1024 would match, so only the file's shape is at fault.
         std::vector<uint8_t> img = OrskaImage(0x10, 2);
         img.push_back(0);
         t.Interpreter(4, img);
         return t.Program(Bytecode(4, 1024, 0x10));
       },
       TransferOutcome::Stopped,
       4,
       {"IDS_1002"}},
      {"a 32-bit image of its id alone",
       0x0401,
       [](Transfer& t) {
         // The lengths agree here, 0 and 0, so a comparison alone would let it pass; an image
         // needs at least one block.
         t.Interpreter(4, OrskaImage(0x10, 0));
         return t.Program(Bytecode(4, 0, 0x10));
       },
       TransferOutcome::Stopped,
       4,
       {"IDS_1002"}},
      {"a 32-bit image of another interpreter id",
       0x0401,
       [](Transfer& t) {
         // The length matches and only the id differs, 0x10 against 0x11.
         t.Interpreter(4, OrskaImage(0x10, 2));
         return t.Program(Bytecode(4, 1024, 0x11));
       },
       TransferOutcome::Stopped,
       4,
       {"IDS_177"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is emptied for each row. Otherwise the image for chip 2 written by an earlier row
    // would still be there for the row that needs it missing.
    fs::remove_all(dir / "Interpreter");
    fs::create_directories(dir / "Interpreter");
    Open(WithId(c.module_id, 1));
    std::string path = c.setup(*this);
    bench->module.ClearCommands();
    TransferUnit unit = DetectTransferUnit(*bench->link);
    TransferResult r =
        TransferImage(*bench->link, unit, path, (dir / "Interpreter").string() + "/");
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.chip, c.chip);
    // The type is the id's high byte: 0x0301 gives 3.
    EXPECT_EQ(r.type, c.module_id >> 8);
    EXPECT_EQ(bench->ui.Keys(), c.keys);
    // Only the detection (and, on the 32-bit unit, its interpreter query) went out.
    EXPECT_EQ(Sent().front(), "GP01");
    EXPECT_EQ(BlocksSent(), 0u);
    // rfind with position 0 tests the start of the text only, and 0 would mean that the command
    // begins with CS.
    for (const std::string& cmd : Sent()) EXPECT_NE(cmd.rfind("CS", 0), 0u) << cmd;
  }
}

TEST_F(Transfer, AFailedFinalChecksumLeavesTheProgramNotTransferred) {
  Open(WithId(0x0201, 1));
  Interpreter(2, Pattern(1000, 1));
  // The blocks are written as usual and only the closing check fails. Written data alone does not
  // count: without the module's confirmation the result is Stopped.
  bench->module.AddFault({SerialFaultKind::ErrorTail, "CS", 1, 0, "??", {}, ""});
  TransferResult r = Run(Program(Bytecode(2, 1000, 0)));
  EXPECT_EQ(r.outcome, TransferOutcome::Stopped);
  EXPECT_EQ(bench->ui.Keys().size(), 1u);  // the link error
}

TEST_F(Transfer, NoUnitEndsBeforeAnyFile) {
  Open(WithId(0x0201));
  // The silence has no end (-1), so repeating the question does not help. The result of the
  // detection has to be checked before a transfer, as Run() does.
  bench->module.AddFault({SerialFaultKind::Silence, "", -1, 0, "", {}, ""});
  bench->link->options().time_scale = 0.01;
  EXPECT_FALSE(DetectTransferUnit(*bench->link).ok());
}

TEST_F(Transfer, ThirtyTwoBitUnitOverSerialThenTheSameProgramAgain) {
  Open(WithId(0x0401, 1));
  std::vector<uint8_t> img = OrskaImage(0x1234, 3);
  Interpreter(4, img);
  // The header counts 512 bytes for each 532-byte block of the interpreter file, so three blocks
  // are stated as 1536.
  std::vector<uint8_t> bc = Bytecode(4, 3 * 512, 0x1234, 700);
  std::string path = Program(bc);
  TransferResult r = Run(path);
  // An assertion, since the second run below makes sense only if the first one stored the program.
  ASSERT_EQ(r.outcome, TransferOutcome::Transferred);
  EXPECT_FALSE(r.already_there);
  EXPECT_EQ(bench->module.interpreter_id(), 0x1234);
  EXPECT_EQ(bench->module.program_checksum(), Crc16Xmodem(bc.data(), bc.size()));
  EXPECT_EQ(bench->module.FlashImage(532, 3 * 532),
            std::vector<uint8_t>(img.begin() + 2, img.end()));
  EXPECT_EQ(bench->module.FlashImage(512, bc.size()), bc);
  const std::vector<std::string> sent = SentExceptBlocks();
  EXPECT_EQ(sent.front(), "GP01");
  EXPECT_NE(std::find(sent.begin(), sent.end(), "GB"), sent.end());
  // The interpreter's CS holds its length in five digits, 1536 as 00600, and its id 1234. The byte
  // code's CS at the end holds only the CRC over its 780 bytes.
  EXPECT_NE(std::find(sent.begin(), sent.end(), "CS006001234"), sent.end());
  EXPECT_EQ(sent.back(), FormatText("CS%04x", Crc16Xmodem(bc.data(), bc.size())));
  EXPECT_TRUE(bench->ui.messages.empty());

  // The same interpreter and program: nothing is written, the note says so.
  bench->module.ClearCommands();
  r = Run(path);
  // An unchanged program still counts as Transferred, so callers may go on to start it;
  // `already_there` is what tells the two cases apart.
  EXPECT_EQ(r.outcome, TransferOutcome::Transferred);
  EXPECT_TRUE(r.already_there);
  EXPECT_EQ(BlocksSent(), 0u);
  EXPECT_EQ(bench->ui.Keys(), (std::vector<std::string>{"IDS_301"}));
}

TEST_F(Transfer, ThirtyTwoBitUnitOverEthernetReadsTheRecordAgainAfterTheInterpreter) {
  Open(WithId(0x0401, 1));
  bench->SelectEthernet();
  // The id 0x2222 differs from the one the simulator starts with, 0x4711, so the interpreter has
  // to be replaced before the byte code.
  std::vector<uint8_t> img = OrskaImage(0x2222, 2);
  Interpreter(4, img);
  std::vector<uint8_t> bc = Bytecode(4, 2 * 512, 0x2222, 300);
  TransferResult r = Run(Program(bc));
  // The switch to the bootloader and the wait for it go over UDP; after the new interpreter
  // started, the information record is read again and the byte code follows.
  EXPECT_EQ(r.outcome, TransferOutcome::Transferred);
  EXPECT_EQ(bench->module.interpreter_id(), 0x2222);
  EXPECT_EQ(bench->module.FlashImage(512, bc.size()), bc);
  const std::vector<std::string> sent = bench->module.Commands();
  // One INFO belongs to the detection and one to the renewed reading. GB must go out once only, so
  // the wait for the bootloader may not repeat the switch.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "INFO"), 2);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "GB"), 1);
  EXPECT_TRUE(bench->module.RawFrames().empty());
}

// The ids agree here, so the interpreter can stay and the byte code is what has to be written. The
// checksum and the flash contents show that it arrived complete.
TEST_F(Transfer, ThirtyTwoBitUnitOverEthernetWithItsInterpreterTakesTheByteCode) {
  ModuleConfig cfg = WithId(0x0401, 1);
  Open(cfg);
  std::vector<uint8_t> img = OrskaImage(0x4711, 2);  // the simulator's stored interpreter id
  Interpreter(4, img);
  std::vector<uint8_t> bc = Bytecode(4, 2 * 512, 0x4711, 300);
  bench->SelectEthernet();
  TransferResult r = Run(Program(bc));
  EXPECT_EQ(r.outcome, TransferOutcome::Transferred);
  EXPECT_EQ(bench->module.program_checksum(), Crc16Xmodem(bc.data(), bc.size()));
  EXPECT_EQ(bench->module.FlashImage(512, bc.size()), bc);
  // The transfer must not leave the socket open when it ends.
  EXPECT_FALSE(bench->socket.IsActive());
}

TEST(StartCheck, WhatStartingNeedsFirst) {
  // With the first flag false the others do not matter and the answer is Go. With it true, a true
  // second flag asks for a transfer; otherwise the third decides between Ask and Go.
  EXPECT_EQ(CheckTransferredStep(false, true, true), StartCheck::Go);
  EXPECT_EQ(CheckTransferredStep(true, true, true), StartCheck::Transfer);
  EXPECT_EQ(CheckTransferredStep(true, false, false), StartCheck::Go);
  EXPECT_EQ(CheckTransferredStep(true, false, true), StartCheck::Ask);
}

TEST(TransferFacts, ImageNamesAndLengths) {
  EXPECT_EQ(InterpreterFileName(3), "interp_virnanet.bin");
  // A number without a model gives an empty name and no error, so callers have to test for it.
  EXPECT_EQ(InterpreterFileName(5), "");
  // The id's 2 bytes are taken off, and each of the three 532-byte blocks counts as 512: 3 * 512 =
  // 1536.
  EXPECT_EQ(OrskaInterpreterLength(2 + 532 * 3), 1536);
  // The text has two places to fill, first the model the program was compiled for and then the one
  // connected.
  EXPECT_EQ(TransferText("IDS_176", Language::English),
            "Program is compiled for %s, but CPU is %s");
}

}  // namespace
