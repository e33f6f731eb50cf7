// Transfer speed: 64 KiB of interpreter and byte code to a type-2 unit over the simulator's
// pseudo-terminal paced at the line's rate, against the wire time (10 bit times for every byte
// the link sends and the module returns); and 64 KiB of byte code to the 32-bit unit over
// loopback UDP, reported only.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "program_transfer.hpp"
#include "real_link_bench.hpp"

using namespace tarn::link;
using namespace tarn::sim;
namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The factor 13 is odd, so every 256 consecutive bytes hold each value once; the sequence starts
// 7, 20, 33.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 13 + 7) & 0xFF);
  return v;
}

// The process id in the directory name keeps benches running at the same time apart, and the
// destructor removes the directory even when an assertion leaves the test early.
struct Files {
  Files() {
    dir = fs::temp_directory_path() / ("tarn-transfer-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "Interpreter");
  }
  ~Files() { fs::remove_all(dir); }
  fs::path dir;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void EightBitAt(int baud) {
  ModuleConfig cfg;
  cfg.hardware_id = 0x0201;
  // At any rate but 115200 the unit answers at that rate alone, so detection has to fall back to
  // it; the check on the link's rate below confirms that it did.
  if (baud != 115200) cfg.only_baud = baud;
  RealLinkBench b(cfg);
  ASSERT_TRUE(b.Ready());
  b.pty.SetPaced(true);
  b.OpenSerial();
  Files f;
  std::vector<uint8_t> ip = Pattern(32768);
  std::vector<uint8_t> bc = Pattern(32768);
  // The pattern would leave arbitrary values in the header, so the fields that matter are
  // overwritten. Byte 3 matches the number given to InterpreterFileName, and bytes 8 to 11 hold
  // the length with the lowest byte first: 0x00008000 is 32768, the size of the interpreter file.
  bc[3] = 2;
  bc[8] = 0x00;
  bc[9] = 0x80;  // interpreter length 32768
  bc[10] = bc[11] = 0;
  WriteFile(f.dir / "Interpreter" / InterpreterFileName(2), ip);
  WriteFile(f.dir / "p.bc", bc);
  TransferUnit unit = DetectTransferUnit(*b.link);
  ASSERT_TRUE(unit.ok());
  ASSERT_EQ(b.link->baud(), baud);
  // The counters are read after detection, so its queries stay out of the measurement.
  const uint64_t in0 = b.pty.bytes_in(), out0 = b.pty.bytes_out();
  const auto t0 = std::chrono::steady_clock::now();
  TransferResult r = TransferImage(*b.link, unit, (f.dir / "p.bc").string(),
                                   (f.dir / "Interpreter").string() + "/");
  const double elapsed = Seconds(t0);
  const uint64_t bytes = b.pty.bytes_in() - in0 + b.pty.bytes_out() - out0;
  // The 65536 bytes of the two files alone take 5.69 s at 115200 baud and 17.07 s at 38400;
  // protocol bytes and replies come on top.
  const double wire = static_cast<double>(bytes) * 10.0 / baud;
  std::printf(
      "64 KiB to a type-2 unit at %d baud: %.2f s, wire time %.2f s (%llu bytes), "
      "ratio %.2f\n",
      baud, elapsed, wire, static_cast<unsigned long long>(bytes), elapsed / wire);
  EXPECT_EQ(r.outcome, TransferOutcome::Transferred);
  // The limit scales with the bytes actually moved, so one factor serves both rates.
  EXPECT_LE(elapsed, 1.5 * wire);
}

}  // namespace

TEST(TransferBench, EightBitUnitAt115200) {
  EightBitAt(115200);
}

TEST(TransferBench, EightBitUnitAt38400) {
  EightBitAt(38400);
}

TEST(TransferBench, ThirtyTwoBitUnitOverLoopbackUdp) {
  ModuleConfig cfg;
  cfg.hardware_id = 0x0401;
  cfg.eth.hardware_id = 0x0401;
  cfg.mode = 1;
  RealLinkBench b(cfg);
  ASSERT_TRUE(b.Ready());
  b.SelectEthernet();
  Files f;
  std::vector<uint8_t> image = Pattern(2 + 532 * 4);
  image[0] = 0x11;
  image[1] = 0x47;  // the id the simulated unit holds: only the byte code goes
  std::vector<uint8_t> bc = Pattern(65536);
  bc[3] = 4;
  // Bytes 78 and 79 of the byte code repeat the first two bytes of the interpreter image.
  bc[78] = 0x11;
  bc[79] = 0x47;
  WriteFile(f.dir / "Interpreter" / InterpreterFileName(4), image);
  WriteFile(f.dir / "p.bc", bc);
  TransferUnit unit = DetectTransferUnit(*b.link);
  ASSERT_TRUE(unit.ok());
  const auto t0 = std::chrono::steady_clock::now();
  TransferResult r = TransferImage(*b.link, unit, (f.dir / "p.bc").string(),
                                   (f.dir / "Interpreter").string() + "/");
  std::printf("64 KiB of byte code to the 32-bit unit over loopback UDP: %.2f s\n", Seconds(t0));
  EXPECT_EQ(r.outcome, TransferOutcome::Transferred);
}
