// The link over a real pseudo-terminal through Qt SerialPort, against the module simulator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "byte_utils.hpp"
#include "real_link_bench.hpp"

using namespace tarn::link;
using namespace tarn::sim;

namespace {

// Exchanges commands in real time, so the time-outs and delays here are true waiting. The tests on
// the bench check Ready before they touch the port, call OpenSerial, and then compare what the
// link reports with what the simulator itself holds. A fault is queued on the module before the
// command it is meant to hit. The last two tests do without a Link and drive a QtSerialPort
// directly, because they are about the life of the port. WithId sets the id and the starting mode
// and keeps the other defaults.
ModuleConfig WithId(int id, int mode = 0) {
  ModuleConfig c;
  c.hardware_id = id;
  c.mode = mode;
  return c;
}

}  // namespace

TEST(PtyLink, ExchangeAndDetectionOverARealPty) {
  RealLinkBench b;
  ASSERT_TRUE(b.Ready());
  b.OpenSerial();
  ASSERT_EQ(b.link->com_state(), 2);
  EXPECT_EQ(b.link->ExecCommand("GP01", 500), lrOk);
  EXPECT_EQ(b.link->reply(), "0201\r");
  int id = 0;
  EXPECT_TRUE(b.link->DetectUnit(500, true, id));
  // The digits the reply carried as text come back as a number: "0201" is 0x0201.
  EXPECT_EQ(id, 0x0201);
  EXPECT_TRUE(b.ui.messages.empty());
}

TEST(PtyLink, BaudFallbackOverARealPty) {
  ModuleConfig cfg;
  cfg.only_baud = 38400;
  // Full time-outs: the first query must be read by the module before the rate changes, also
  // on a loaded machine (only that query waits its time-out).
  RealLinkBench b(cfg);
  ASSERT_TRUE(b.Ready());
  b.OpenSerial();
  int id = 0;
  EXPECT_TRUE(b.link->DetectUnit(500, true, id));
  EXPECT_EQ(id, 0x0201);
  EXPECT_EQ(b.link->baud(), 38400);
  // The link's own record and the rate set on the port are checked apart, since one could change
  // without the other.
  EXPECT_EQ(b.port.BaudRate(), 38400);
  EXPECT_EQ(b.module.Commands(), (std::vector<std::string>{"GP01", "GP01"}));  // those at 38400
  EXPECT_EQ(b.link->ExecCommand("GP00", 500), lrOk);
}

TEST(PtyLink, SilenceTimesOutAndTheLinkStaysUsable) {
  RealLinkBench b(WithId(0x0201), 0.1);
  ASSERT_TRUE(b.Ready());
  b.OpenSerial();
  b.module.AddFault({SerialFaultKind::Silence, "GP01", 1, 0, "", {}, ""});
  EXPECT_EQ(b.link->SendCommand("GP01", 500), lrTimeout);
  // The link's time-outs are scaled by 0.1 but the fault's delay is not: 500 becomes 50 ms, so an
  // answer held back for 150 ms comes too late.
  b.module.AddFault({SerialFaultKind::Delay, "GP01", 1, 150, "", {}, ""});
  EXPECT_EQ(b.link->SendCommand("GP01", 500), lrTimeout);
  // Scaled, this is 500 ms, which outlasts the 150 ms delay left over from the exchange before.
  EXPECT_EQ(b.link->SendCommand("GP01", 5000), lrOk);
  EXPECT_EQ(b.link->reply(), "0201\r");
}

TEST(PtyLink, FaultsOnTheWire) {
  RealLinkBench b;
  ASSERT_TRUE(b.Ready());
  b.OpenSerial();
  // The 14 bytes of echo, payload and tail arrive as "GP0", "1\r0201", "\rOK" and "0\r", so the
  // echo and the tail are both cut in the middle.
  b.module.AddFault({SerialFaultKind::Split, "GP01", 1, 20, "", {3, 9, 12}, ""});
  EXPECT_EQ(b.link->SendCommand("GP01", 1000), lrOk);
  EXPECT_EQ(b.link->reply(), "0201\r");
  b.module.AddFault({SerialFaultKind::BadEcho, "GP01", 1, 0, "", {}, ""});
  EXPECT_EQ(b.link->SendCommand("GP01", 1000), lrEchoMismatch);
  b.module.AddFault({SerialFaultKind::ErrorTail, "GP01", 1, 0, "?B", {}, ""});
  EXPECT_EQ(b.link->SendCommand("GP01", 1000), lrRunning);
  b.module.AddFault({SerialFaultKind::Flood, "GP01", 1, 0, "", {}, ""});
  // The size limit has to end this exchange, hence the long time-out: the bytes need real time to
  // cross the terminal.
  EXPECT_EQ(b.link->SendCommand("GP01", 5000), lrErrorReply);
  EXPECT_EQ(b.link->reply_len(), Link::kReplyLimit);
}

TEST(PtyLink, ModuleOutputAroundExchanges) {
  RealLinkBench b(WithId(0x0201));
  ASSERT_TRUE(b.Ready());
  b.OpenSerial();
  EXPECT_EQ(b.link->ExecCommand("GO", 1000), lrOk);  // the start line follows the reply
  // The wait searches everything collected so far, so the line counts whether it came in with the
  // exchange or later.
  EXPECT_TRUE(b.WaitForOutput("#!START4\r"));
  // The explicit length keeps the NUL and the y; a plain literal would end at the NUL.
  b.pty.Inject(std::string("x\0y", 3));
  ASSERT_TRUE(b.WaitForOutput(std::string("x\0y", 3)));
  bool changed = true;
  int id = 0;
  ASSERT_EQ(b.link->SetBreakpoints({0x1a2}, changed, id), 1);
  EXPECT_TRUE(b.link->RunProgram(1, 0));
  EXPECT_TRUE(b.WaitForOutput("#!BREAK 1a2:3f0\r"));
}

TEST(PtyLink, StopRequestWhileRunning) {
  RealLinkBench b(WithId(0x0201, 1));
  ASSERT_TRUE(b.Ready());
  b.OpenSerial();
  ASSERT_TRUE(b.link->RunProgram(0, 0));
  EXPECT_EQ(b.module.run_state(), "running");
  // A raw line expects no reply, so its effect can only be seen in the module output.
  EXPECT_EQ(b.link->SendRawLine("#!WAIT"), lrOk);
  EXPECT_TRUE(b.WaitForOutput("#!BREAK 1a2:3f0\r"));
}

TEST(PtyLink, MemoryThroughTheCache) {
  RealLinkBench b(WithId(0x0201, 1));
  ASSERT_TRUE(b.Ready());
  b.OpenSerial();
  std::vector<uint8_t> out(40);
  ASSERT_EQ(b.link->ReadMemory(0x1000, 40, out.data()), kMemOk);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(out[i], b.module.ram(static_cast<uint16_t>(0x1000 + i)));
  // 0x10 opens an escape pair on the wire and 0x0D ends a line; both must reach RAM as plain data.
  const uint8_t bytes[2] = {0x10, 0x0D};
  EXPECT_EQ(b.link->WriteMemory(0x1000, 2, bytes), 1);
  // Asks the simulator instead of reading back through the link, so a value held on the link's
  // side cannot satisfy the check.
  EXPECT_EQ(b.module.ram(0x1001), 0x0D);
}

TEST(PtyLink, FlashUploadWithBinaryData) {
  RealLinkBench b(WithId(0x0100));
  ASSERT_TRUE(b.Ready());
  b.OpenSerial();
  std::vector<uint8_t> image(300 + 1024, 0xFF);
  // The data starts 10 0D 02 03, and index 258 gives 02 because only the low byte is kept.
  for (size_t i = 0; i < 300; ++i)
    image[i] = static_cast<uint8_t>(i % 4 == 0 ? 0x10 : i % 4 == 1 ? 0x0D : i);
  ASSERT_EQ(b.link->WriteFlash(0x0100, image, 0, 300), 1);
  // Compares 84 bytes more than were written; these must be 0xFF, as in the image.
  EXPECT_EQ(b.module.FlashImage(128, 384),
            std::vector<uint8_t>(image.begin(), image.begin() + 384));
  EXPECT_TRUE(b.ui.messages.empty());
}

TEST(PtyLink, ThirtyTwoBitModuleSwitchesAndComesBack) {
  RealLinkBench b(WithId(0x0401, 0));  // full time-outs: nothing waits one out when all goes well
  ASSERT_TRUE(b.Ready());
  b.OpenSerial();
  EXPECT_EQ(b.link->StartInterpreter(true), 1);
  // No second OpenSerial is made: after the switch the link and the port must both be open by
  // themselves.
  EXPECT_EQ(b.link->com_state(), 2);
  EXPECT_TRUE(b.port.IsOpen());
  EXPECT_EQ(b.link->StartBootloader(), 1);
  EXPECT_EQ(b.module.mode(), 0);
  EXPECT_TRUE(b.ui.messages.empty());
}

TEST(PtyLink, AVanishedFarEndClosesThePortAndIsReportedOnce) {
  ModuleSim module;
  // Held by pointer so that the test can destroy the far end while the port is still open.
  auto pty = std::make_unique<PtyModule>(module);
  ASSERT_TRUE(pty->ok());
  QtSerialPort port;
  int reports = 0;
  port.SetErrorHandler([&](const std::string&) { ++reports; });
  port.SetPortName(pty->path());
  ASSERT_TRUE(port.Open());
  pty.reset();  // the module's side goes away
  EXPECT_TRUE(WaitUntil([&] {
    // Nothing else works the port in this test, so the loss has to come to light in this loop.
    port.WaitReadable(20);
    return !port.IsOpen();
  }));
  EXPECT_EQ(reports, 1);
  // A write on the closed port fails by its return value alone; the count below must stay at one.
  EXPECT_FALSE(port.Write(reinterpret_cast<const uint8_t*>("GP01\r"), 5));
  EXPECT_EQ(reports, 1);
}

// A unit that re-enumerates stays until the link has taken its answer: a link that reads it
// late (a loaded machine) still gets it, and the unit leaves once the link lets go of the port.
TEST(PtyLink, AReEnumeratingUnitLeavesOnlyOnceItsAnswerIsTaken) {
  ModuleSim module(WithId(0x0401, 1));
  // The process id keeps test programs that run side by side from sharing the path.
  const std::string usb =
      (std::filesystem::temp_directory_path() / ("tarn-late-reader-" + std::to_string(::getpid())))
          .string();
  PtyModule pty(module, usb);
  ASSERT_TRUE(pty.ok());
  // The path is a symbolic link, so a new target is the sign that the unit has left and come back.
  const std::filesystem::path first = std::filesystem::read_symlink(usb);
  QtSerialPort port;
  port.SetPortName(usb);
  ASSERT_TRUE(port.Open());
  std::string frame;
  // Without a Link the test has to encode the frame itself.
  ASSERT_TRUE(EncodeFrame(reinterpret_cast<const uint8_t*>("GB"), 2, frame));
  ASSERT_TRUE(port.Write(reinterpret_cast<const uint8_t*>(frame.data()), frame.size()));
  ASSERT_TRUE(WaitUntil([&] { return module.reenumerations() == 1; }));
  // The reader comes late on purpose: this is the fault, not a wait for something.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string reply;
  EXPECT_TRUE(WaitUntil([&] {
    uint8_t buf[64];
    if (port.WaitReadable(20))
      reply.append(reinterpret_cast<char*>(buf), port.Read(buf, sizeof buf));
    // The search comes first, so back() is not reached on an empty string.
    return reply.find("GB") != std::string::npos && reply.back() == '\r';
  })) << reply;
  EXPECT_TRUE(port.IsOpen());
  port.Close();
  EXPECT_TRUE(WaitUntil([&] {
    std::error_code e;
    // The error_code form does not throw when the link is missing; it returns an empty path, which
    // also differs from the first target.
    return std::filesystem::read_symlink(usb, e) != first;
  }));
  std::filesystem::remove(usb);
}
