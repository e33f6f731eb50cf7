// Flash writing in blocks with retries and progress, against the simulator in virtual time.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "byte_utils.hpp"
#include "hardware_type.hpp"
#include "sim_bench.hpp"

using namespace tarn::link;
using namespace tarn::sim;

namespace {

// Sends images and files through Link to a simulated module and checks what arrives, what is
// repeated and what the user is told. A test opens a bench for one hardware id, adds any simulated
// faults before the transfer, and then compares three records: the commands the module received,
// its flash contents, and the messages and progress of the recording UI. The hardware id decides
// the block size and the length limit, and it is set for the serial and the Ethernet side alike.
// Time is virtual, so timeouts cost no real waiting.
ModuleConfig WithId(int id) {
  ModuleConfig c;
  c.hardware_id = id;
  c.eth.hardware_id = static_cast<uint16_t>(id);
  return c;
}

// Without the i >> 8 part the bytes would repeat after 256, and a block stored in the wrong place
// could go unnoticed. With it, byte 0 is 7 but byte 256 is 6.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 31 + 7) ^ (i >> 8));
  return v;
}

// The block numbers of the "WF" commands the module received, in order.
std::vector<int> BlockSequence(const ModuleSim& m) {
  // A block sent again appears again, so the list also shows retries. The four characters after
  // "WF" are hexadecimal: "WF0013" gives 19.
  std::vector<int> n;
  for (const std::string& c : m.Commands())
    if (c.rfind("WF", 0) == 0) n.push_back(std::stoi(c.substr(2, 4), nullptr, 16));
  return n;
}

// A file in the test's temporary folder, removed at the end.
struct TempFile {
  explicit TempFile(const std::vector<uint8_t>& bytes) {
    char tmpl[] = "/tmp/tarn_link_upload_XXXXXX";
    int fd = mkstemp(tmpl);
    // mkstemp has replaced the X's in tmpl by now, so the path is copied after the call and not
    // before.
    path = tmpl;
    if (fd >= 0) {
      // An empty vector still leaves a file of length 0, which the tests for empty and oversized
      // files rely on.
      if (!bytes.empty()) {
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      }
      close(fd);
    }
  }
  ~TempFile() { std::remove(path.c_str()); }
  std::string path;
};

// Open must come first in a test, since link() dereferences the bench. Calling it again replaces
// the bench, which gives a new module with empty records.
struct Flash : ::testing::Test {
  void Open(int id) {
    bench = std::make_unique<SimBench>(WithId(id));
    bench->OpenSerial();
  }
  Link& link() { return *bench->link; }
  std::unique_ptr<SimBench> bench;
};

}  // namespace

// 300 bytes in blocks of 128 make three blocks, or 384 bytes. Bytes 300 to 383 come from the 0xFF
// filler that follows the data in the image.
TEST_F(Flash, BlockArithmeticRoundsUpAndFillsTheLastBlock) {
  Open(0x0100);
  std::vector<uint8_t> image = Pattern(300);
  image.resize(300 + 1024, 0xFF);
  ASSERT_EQ(link().WriteFlash(0x0100, image, 0, 300), 1);
  EXPECT_EQ(BlockSequence(bench->module), (std::vector<int>{0, 1, 2}));
  std::vector<uint8_t> stored = bench->module.FlashImage(128, 384);
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + 384, stored.begin()));
  EXPECT_EQ(stored[300], 0xFF);
  EXPECT_EQ(bench->module.Commands()[0].substr(0, 6), "WF0000");
}

TEST_F(Flash, AStartOffsetSkipsTheBlocksBeforeIt) {
  Open(0x0200);
  std::vector<uint8_t> image = Pattern(5000 + 1024);
  // The last argument is the end of the data, not a count from the offset. With blocks of 256,
  // offset 4096 is block 16 and end 5000 falls in block 19, which is 0013 in hexadecimal.
  ASSERT_EQ(link().WriteFlash(0x0200, image, 4096, 5000), 1);
  EXPECT_EQ(BlockSequence(bench->module), (std::vector<int>{16, 17, 18, 19}));
  EXPECT_EQ(bench->module.Commands()[3].substr(0, 6), "WF0013");
}

// Block 1 covers bytes 128 to 255, but the image ends after 130. The rest has to be filled with
// 0xFF instead of being read from behind the buffer.
TEST_F(Flash, ABlockPastTheCallersBufferIsFilledNotReadBeyond) {
  Open(0x0100);
  std::vector<uint8_t> image = Pattern(130);  // no spare filler at all
  ASSERT_EQ(link().WriteFlash(0x0100, image, 0, 130), 1);
  std::vector<uint8_t> stored = bench->module.FlashImage(128, 256);
  EXPECT_EQ(stored[129], image[129]);
  EXPECT_EQ(stored[130], 0xFF);
}

// Lengths and hardware ids are checked before anything is sent, hence the empty command list at
// the end. 0x7001 is the 28673 named in the message, and 510721 is one byte more than 960 blocks
// of 532.
TEST_F(Flash, LimitsAndUnknownCpu) {
  Open(0x0100);
  std::vector<uint8_t> image(0x7001 + 1024, 0);
  EXPECT_EQ(link().WriteFlash(0x0100, image, 0, 0x7001), 0);
  ASSERT_EQ(bench->ui.messages.size(), 1u);
  EXPECT_EQ(bench->ui.messages[0].key, "IDS_66");
  EXPECT_NE(bench->ui.messages[0].text.find("(28673 bytes)"), std::string::npos);
  EXPECT_EQ(link().WriteFlash(0x0500, image, 0, 10), 0);
  EXPECT_EQ(bench->ui.messages.back().key, "IDS_65");
  EXPECT_EQ(link().WriteInterpreter(image, 510721), 0);
  EXPECT_NE(bench->ui.messages.back().text.find("510721"), std::string::npos);
  EXPECT_TRUE(bench->module.Commands().empty());
}

TEST_F(Flash, TheInterpreterGoesInBlocksOf532) {
  Open(0x0401);
  std::vector<uint8_t> image = Pattern(510720);
  ASSERT_EQ(link().WriteInterpreter(image, 510720), 1);
  std::vector<int> blocks = BlockSequence(bench->module);
  ASSERT_EQ(blocks.size(), 960u);
  EXPECT_EQ(blocks.back(), 959);
  EXPECT_EQ(bench->module.FlashImage(532, 510720), image);
}

TEST_F(Flash, BinaryBlocksAreStuffedAndArriveIntact) {
  Open(0x0100);
  std::vector<uint8_t> image(128);
  for (size_t i = 0; i < image.size(); ++i)
    image[i] = (i % 3 == 0) ? 0x00 : (i % 3 == 1) ? 0x0D : 0x10;
  ASSERT_EQ(link().WriteFlash(0x0100, image, 0, 128), 1);
  EXPECT_EQ(bench->module.FlashImage(128, 128), image);
  // All three byte values used here are sent as two bytes, so the frame has 6 characters of
  // "WF0000", 256 bytes of data and one closing byte: 263.
  EXPECT_EQ(bench->module.RawFrames()[0].size(), 6u + 2u * 128u + 1u);
}

// The module stays silent for two sends and answers the third. With an empty command before each
// repeat that makes five commands: block, empty, block, empty, block.
TEST_F(Flash, ABlockThatFailsTwiceIsRetriedWithRepeatTexts) {
  Open(0x0100);
  bench->module.AddFault({SerialFaultKind::Silence, "WF", 2, 0, "", {}, ""});
  std::vector<uint8_t> image = Pattern(128 + 1024);
  uint64_t t0 = bench->clock.NowMs();
  ASSERT_EQ(link().WriteFlash(0x0100, image, 0, 128), 1);
  EXPECT_GE(bench->clock.NowMs() - t0, 2u * 5000u);  // each failed block waits its 5 s
  std::vector<std::string> cmds = bench->module.Commands();
  ASSERT_EQ(cmds.size(), 5u);
  EXPECT_EQ(cmds[1], "");  // the empty command that resynchronises
  std::vector<std::string> texts;
  for (const auto& p : bench->ui.progress)
    if (!p.text.empty()) texts.push_back(p.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Wiederhole #0 bei 0%", "Wiederhole #1 bei 0%"}));
  EXPECT_EQ(bench->ui.progress.back().colour, ProgressColour::Green);
  EXPECT_FALSE(bench->ui.progress.back().visible);
  EXPECT_TRUE(bench->ui.messages.empty());
}

// The complete list of progress calls is compared, so an extra update before the repeated send,
// which would wipe the repeat text, fails the test.
TEST_F(Flash, TheRepeatTextStaysWhileTheBlockIsSentAgain) {
  Open(0x0100);
  bench->module.AddFault({SerialFaultKind::Silence, "WF0000", 1, 0, "", {}, ""});
  std::vector<uint8_t> image = Pattern(256 + 1024);
  ASSERT_EQ(link().WriteFlash(0x0100, image, 0, 256), 1);
  struct Shown {
    bool visible;
    int position;
    std::string text;
    ProgressColour colour;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> shown;
  for (const auto& p : bench->ui.progress)
    shown.push_back({p.visible, p.position, p.text, p.colour});
  const std::vector<Shown> expected{
      {true, 0, "", ProgressColour::Green},                       // the bar appears
      {true, 0, "", ProgressColour::Green},                       // block 0
      {true, 0, "Wiederhole #0 bei 0%", ProgressColour::Yellow},  // stays while block 0 goes again
      {true, 50, "", ProgressColour::Green},                      // block 1
      {false, 100, "", ProgressColour::Green},
  };
  EXPECT_TRUE(shown == expected);
}

// The count -1 keeps the fault active for all sends. Block 0 goes out once and is repeated ten
// times, then the write gives up without trying block 1.
TEST_F(Flash, SerialRetriesEndAfterElevenSends) {
  Open(0x0100);
  bench->module.AddFault({SerialFaultKind::ErrorTail, "WF", -1, 0, "??", {}, ""});
  std::vector<uint8_t> image = Pattern(256 + 1024);
  EXPECT_EQ(link().WriteFlash(0x0100, image, 0, 256), 0);
  // The parentheses matter: (11, 0) makes eleven zeros, while braces would make the two elements
  // 11 and 0.
  EXPECT_EQ(BlockSequence(bench->module), std::vector<int>(11, 0));
  EXPECT_EQ(bench->ui.Keys(), std::vector<std::string>{"IDS_69"});
  bool red = false;
  for (const auto& p : bench->ui.progress) red = red || p.colour == ProgressColour::Red;
  EXPECT_TRUE(red);
  EXPECT_FALSE(bench->ui.progress.back().visible);
}

// The answer "?P" is handled apart from other errors: "RL" goes out first, then the empty command,
// then the same block again.
TEST_F(Flash, ProtectionErrorSendsReleaseAndRetries) {
  Open(0x0100);
  bench->module.AddFault({SerialFaultKind::ErrorTail, "WF", 1, 0, "?P", {}, ""});
  std::vector<uint8_t> image = Pattern(128 + 1024);
  ASSERT_EQ(link().WriteFlash(0x0100, image, 0, 128), 1);
  std::vector<std::string> cmds = bench->module.Commands();
  ASSERT_EQ(cmds.size(), 4u);
  EXPECT_EQ(cmds[0].substr(0, 6), "WF0000");
  EXPECT_EQ(cmds[1], "RL");
  EXPECT_EQ(cmds[2], "");
  EXPECT_EQ(cmds[3].substr(0, 6), "WF0000");
}

// A locked module is not worth retrying: block 0 is sent once, and the message is IDS_58 instead
// of the IDS_69 that follows used-up retries.
TEST_F(Flash, ALockedModuleStopsTheWriteAtOnce) {
  Open(0x0100);
  bench->module.SetPin("ab$$$$");
  std::vector<uint8_t> image = Pattern(512 + 1024);
  EXPECT_EQ(link().WriteFlash(0x0100, image, 0, 512), 0);
  EXPECT_EQ(BlockSequence(bench->module), std::vector<int>{0});
  EXPECT_EQ(bench->ui.Keys(), std::vector<std::string>{"IDS_58"});
  EXPECT_FALSE(bench->ui.progress.back().visible);
}

// 12800 bytes are exactly 100 blocks of 128, so the number of a block equals its percentage. The
// first entry is the bar appearing, which is why the comparison starts at index 1.
TEST_F(Flash, ProgressBeforeEachOfAHundredBlocks) {
  Open(0x0100);
  std::vector<uint8_t> image = Pattern(12800 + 1024);
  ASSERT_EQ(link().WriteFlash(0x0100, image, 0, 12800), 1);
  std::vector<int> positions;
  for (const auto& p : bench->ui.progress)
    if (p.visible) positions.push_back(p.position);
  ASSERT_EQ(positions.size(), 101u);  // shown, then once per block
  for (int i = 0; i < 100; ++i) EXPECT_EQ(positions[static_cast<size_t>(i) + 1], i);
}

// The repeat count starts at #9 here and not at #0 as on the serial line, so the second failure,
// #10, already ends the write.
TEST_F(Flash, OverEthernetABlockThatFailsTwiceAborts) {
  Open(0x0401);
  bench->SelectEthernet();
  bench->socket.Activate();
  bench->module.AddUdpFault({UdpFaultKind::Drop, 4, -1, 0, 0});
  std::vector<uint8_t> image = Pattern(512 + 1024);
  EXPECT_EQ(link().WriteFlash(0x0401, image, 0, 512), 0);
  EXPECT_EQ(bench->socket.sent.size(), 6u);  // two tries of three sends
  EXPECT_TRUE(bench->socket.IsActive());     // a kept socket stays for the retry
  EXPECT_EQ(bench->ui.Keys(), std::vector<std::string>{"IDS_69"});
  std::vector<std::string> texts;
  for (const auto& p : bench->ui.progress)
    if (!p.text.empty()) texts.push_back(p.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Wiederhole #9 bei 0%", "Wiederhole #10 bei 0%"}));
}

TEST_F(Flash, UploadOnEachModuleType) {
  for (int id : {0x0100, 0x0201, 0x0301, 0x0401}) {
    Open(id);
    int size = 0, limit = 0;
    GetFlashLayout(id, size, limit);
    // Three full blocks and 17 bytes need a fourth block on any block size above 16. For blocks of
    // 128 that is 401 bytes.
    std::vector<uint8_t> file = Pattern(static_cast<size_t>(size) * 3 + 17);
    TempFile f(file);
    link().UploadFile(f.path);
    EXPECT_TRUE(bench->ui.messages.empty()) << id;
    std::vector<std::string> cmds = bench->module.Commands();
    ASSERT_GE(cmds.size(), 2u);
    EXPECT_EQ(cmds.front(), "GP01");
    // The closing command carries the length as five hex digits and the 16-bit byte sum as four. A
    // file of 401 bytes gives "CS00191" followed by its sum.
    char cs[32];
    std::snprintf(cs, sizeof cs, "CS%05x%04x", static_cast<unsigned>(file.size()),
                  ByteSum16(file.data(), file.size()));
    EXPECT_EQ(cmds.back(), cs) << id;
    EXPECT_EQ(BlockSequence(bench->module), (std::vector<int>{0, 1, 2, 3})) << id;
    std::vector<uint8_t> stored = bench->module.FlashImage(size, file.size());
    EXPECT_EQ(stored, file) << id;
  }
}

// The socket is not activated beforehand, and it must be inactive again after the upload, unlike
// one that was already active before a write.
TEST_F(Flash, UploadOverEthernet) {
  Open(0x0401);
  bench->SelectEthernet();
  std::vector<uint8_t> file = Pattern(1000);
  TempFile f(file);
  link().UploadFile(f.path);
  EXPECT_TRUE(bench->ui.messages.empty());
  EXPECT_EQ(bench->module.FlashImage(512, 1000), file);
  EXPECT_EQ(bench->module.Commands().back().substr(0, 2), "CS");
  EXPECT_FALSE(bench->socket.IsActive());
}

// Both files are refused before the module gets a command. The recorder keeps messages across the
// two calls, so the missing file's key comes first and the empty file's second.
TEST_F(Flash, UploadFileErrors) {
  Open(0x0100);
  link().UploadFile("/nonexistent/tarn_link_upload.bin");
  TempFile empty({});
  link().UploadFile(empty.path);
  EXPECT_EQ(bench->ui.Keys(), (std::vector<std::string>{"IDS_61", "IDS_62"}));
  EXPECT_NE(bench->ui.messages[0].text.find("/nonexistent/tarn_link_upload.bin"),
            std::string::npos);
  EXPECT_TRUE(bench->module.Commands().empty());
}

TEST_F(Flash, AFolderIsNoFileToUpload) {
  Open(0x0100);
  char tmpl[] = "/tmp/tarn_link_upload_dir_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  link().UploadFile(dir);  // a folder opens for reading here and reports an enormous length
  rmdir(dir.c_str());
  EXPECT_EQ(bench->ui.Keys(), std::vector<std::string>{"IDS_61"});
  EXPECT_NE(bench->ui.messages[0].text.find(dir), std::string::npos);
  EXPECT_TRUE(bench->module.Commands().empty());
}

// Cut to 32 bits, this length would be 300 and would pass as a small file. It has to stay in a
// wider type until the limit has been checked.
TEST_F(Flash, AFileBeyondTwoGigabytesIsNotTakenForASmallOne) {
  Open(0x0100);
  TempFile f({});
  ASSERT_EQ(truncate(f.path.c_str(), (off_t{1} << 32) + 300), 0);  // sparse: no disk space used
  link().UploadFile(f.path);
  EXPECT_EQ(bench->ui.Keys(), std::vector<std::string>{"IDS_63"});  // no buffer is made for it
  EXPECT_TRUE(bench->module.Commands().empty());
}

// The 100 bytes are written normally and the error answer comes for the "CS" command alone, so
// IDS_55 is the single message.
TEST_F(Flash, AWrongChecksumIsReported) {
  Open(0x0100);
  bench->module.AddFault({SerialFaultKind::ErrorTail, "CS", 1, 0, "??", {}, ""});
  TempFile f(Pattern(100));
  link().UploadFile(f.path);
  EXPECT_EQ(bench->ui.Keys(), std::vector<std::string>{"IDS_55"});
}
