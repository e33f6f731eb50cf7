// The serial exchange against the module simulator in virtual time.
#include <gtest/gtest.h>

#include "sim_bench.hpp"

using namespace tarn::link;
using namespace tarn::sim;

namespace {

// Opens the simulated serial port before each test and then sends commands while the module
// misbehaves as told. A reply on the wire is echo, payload and tail, such as "GP01\r0201\rOK0\r";
// the link keeps the payload as its reply and hands bytes that belong to no reply to bench.output.
// Faults are queued on the module, name the command they hit and are used up by it. The clock is
// virtual, so elapsed times are compared exactly.
struct SerialExchange : ::testing::Test {
  SerialExchange() { bench.OpenSerial(); }
  Link& link() { return *bench.link; }
  SimBench bench;
};

}  // namespace

TEST_F(SerialExchange, OkReplyLeavesThePayloadAndTheMode) {
  // Only the payload is replaced; the simulator still sends the echo and the tail, which the link
  // strips.
  bench.module.AddFault({SerialFaultKind::Payload, "GP01", 1, 0, "", {}, "ABC\r"});
  EXPECT_EQ(link().SendCommand("GP01", 500), lrOk);
  EXPECT_EQ(link().reply(), "ABC\r");
  EXPECT_EQ(link().reply_len(), 4u);
  EXPECT_EQ(link().link_mode(), 0);
  EXPECT_TRUE(link().link_idle());
  ASSERT_EQ(bench.port.writes.size(), 1u);
  EXPECT_EQ(bench.port.writes[0].second, "GP01\r");
}

TEST_F(SerialExchange, AFrameOfSixtyFourBytesGoesOutInTwoPiecesOneMillisecondApart) {
  std::string cmd(63, 'A');  // 63 bytes and CR
  // The result does not matter here, only how the 64 bytes are written: 62, then 2.
  link().SendCommand(cmd, 500);
  ASSERT_EQ(bench.port.writes.size(), 2u);
  EXPECT_EQ(bench.port.writes[0].second.size(), 62u);
  EXPECT_EQ(bench.port.writes[1].second.size(), 2u);
  EXPECT_EQ(bench.port.writes[1].first - bench.port.writes[0].first, 1u);
  bench.port.writes.clear();
  // With its CR this frame has 65 bytes and goes out in one piece, so length alone does not cause
  // the division.
  link().SendCommand(std::string(64, 'A'), 500);
  EXPECT_EQ(bench.port.writes.size(), 1u);
}

TEST_F(SerialExchange, EveryResultCode) {
  struct Case {
    SerialFaultKind kind;
    std::string tail;
    TLinkResult result;
  } cases[] = {
      {SerialFaultKind::ErrorTail, "??", lrErrorReply},
      {SerialFaultKind::ErrorTail, "?L", lrLocked},
      {SerialFaultKind::ErrorTail, "?P", lrProtection},
      {SerialFaultKind::ErrorTail, "?I", lrParameter},
      {SerialFaultKind::ErrorTail, "?B", lrRunning},
      {SerialFaultKind::ErrorTail, "XY", lrTimeout},
      {SerialFaultKind::BadEcho, "", lrEchoMismatch},
      {SerialFaultKind::Silence, "", lrTimeout},
      {SerialFaultKind::Flood, "", lrErrorReply},
  };
  // The tail "XY" matches no known ending, so that exchange runs into its time-out instead of
  // ending with an error.
  for (const Case& c : cases) {
    bench.module.AddFault({c.kind, "GP01", 1, 0, c.tail, {}, ""});
    EXPECT_EQ(link().SendCommand("GP01", 500), c.result) << c.tail;
    EXPECT_TRUE(link().link_idle());
  }
  // Each fault above was meant for one exchange, so the next command must succeed with nothing
  // left over from the failures.
  EXPECT_EQ(link().SendCommand("GP01", 500), lrOk);
  link().ToggleCOM();  // closed
  EXPECT_EQ(link().SendCommand("GP01", 500), lrPortClosed);
}

TEST_F(SerialExchange, ErrorTailKeepsTheWholeReplyAndSetsTheMode) {
  bench.module.AddFault({SerialFaultKind::ErrorTail, "GP01", 1, 0, "?L", {}, ""});
  EXPECT_EQ(link().SendCommand("GP01", 500), lrLocked);
  // Unlike after an OK tail, the echo and the tail stay in the reply.
  EXPECT_EQ(link().reply(), "GP01\r?L0\r");
  EXPECT_EQ(link().link_mode(), 0);
}

TEST_F(SerialExchange, EchoMismatchEmptiesTheReplyAndOnlyExecCommandShowsIt) {
  // The count of 2 covers both exchanges below, the silent SendCommand and the ExecCommand that
  // shows a message.
  bench.module.AddFault({SerialFaultKind::BadEcho, "GP01", 2, 0, "", {}, ""});
  EXPECT_EQ(link().SendCommand("GP01", 500), lrEchoMismatch);
  EXPECT_EQ(link().reply_len(), 0u);
  EXPECT_TRUE(bench.ui.messages.empty());
  EXPECT_EQ(link().ExecCommand("GP01", 500), lrEchoMismatch);
  EXPECT_EQ(bench.ui.Keys(), std::vector<std::string>{"IDS_56"});
}

TEST_F(SerialExchange, TimeOutCountsFromTheEndOfTheFrameAndIsNotExtendedByData) {
  bench.module.AddFault({SerialFaultKind::Silence, "GP01", 1, 0, "", {}, ""});
  uint64_t t0 = bench.clock.NowMs();
  EXPECT_EQ(link().SendCommand("GP01", 500), lrTimeout);
  EXPECT_EQ(bench.clock.NowMs() - t0, 500u);
  // The reply trickles in, 200 ms a piece: the time-out still ends it after 500 ms.
  bench.module.AddFault({SerialFaultKind::Split, "GP01", 1, 200, "", {2, 4, 6, 8}, ""});
  t0 = bench.clock.NowMs();
  // Four cuts make five pieces, and four gaps of 200 ms take at least 800 ms, so the tail cannot
  // arrive in time.
  EXPECT_EQ(link().SendCommand("GP01", 500), lrTimeout);
  EXPECT_EQ(bench.clock.NowMs() - t0, 500u);
}

TEST_F(SerialExchange, DelayedRepliesWithinAndBeyondTheTimeOut) {
  // One millisecond inside the limit; the next fault lies well beyond it.
  bench.module.AddFault({SerialFaultKind::Delay, "GP01", 1, 499, "", {}, ""});
  EXPECT_EQ(link().SendCommand("GP01", 500), lrOk);
  bench.module.AddFault({SerialFaultKind::Delay, "GP01", 1, 700, "", {}, ""});
  EXPECT_EQ(link().SendCommand("GP01", 500), lrTimeout);
  // The late reply of the last exchange is the module's output now, not the next reply.
  bench.clock.SleepMs(300);
  // The clock now stands 800 ms after the delayed command, past its 700 ms, so the whole late
  // reply is waiting before this exchange begins.
  EXPECT_EQ(link().SendCommand("GP01", 500), lrOk);
  EXPECT_EQ(link().reply(), "0201\r");
  // The late reply is passed on raw, with its echo and tail, because no exchange claimed it.
  EXPECT_EQ(bench.output, "GP01\r0201\rOK0\r");
}

TEST_F(SerialExchange, RepliesSplitAtAnyOffsetAreJoined) {
  const std::string full = "GP01\r0201\rOK0\r";
  // Cuts run from 1 to 13; 0 and 14 would leave the reply whole.
  for (size_t cut = 1; cut < full.size(); ++cut) {
    bench.module.AddFault({SerialFaultKind::Split, "GP01", 1, 10, "", {cut}, ""});
    EXPECT_EQ(link().SendCommand("GP01", 500), lrOk) << cut;
    EXPECT_EQ(link().reply(), "0201\r") << cut;
  }
  // Twelve cuts give twelve single bytes and a last piece "0\r", spread over a few milliseconds.
  bench.module.AddFault(
      {SerialFaultKind::Split, "GP01", 1, 1, "", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, ""});
  EXPECT_EQ(link().SendCommand("GP01", 500), lrOk);
}

TEST_F(SerialExchange, AReplyOfEightKilobytesWithoutTailEndsAtOnce) {
  bench.module.AddFault({SerialFaultKind::Flood, "GP01", 1, 0, "", {}, ""});
  uint64_t t0 = bench.clock.NowMs();
  EXPECT_EQ(link().SendCommand("GP01", 500), lrErrorReply);
  // Less than the time-out has passed, so the size limit ended the reading and not the clock.
  EXPECT_LT(bench.clock.NowMs() - t0, 500u);
  EXPECT_EQ(link().reply_len(), Link::kReplyLimit);
}

TEST_F(SerialExchange, BytesAfterTheTailGoToTheModuleOutput) {
  // "GO" starts the interpreter, which writes its start line right behind the reply.
  EXPECT_EQ(link().SendCommand("GO", 1000), lrOk);
  EXPECT_EQ(link().reply(), "GO=0000\r");
  EXPECT_EQ(link().link_mode(), 1);
  EXPECT_EQ(bench.output, "#!START4\r");
}

TEST_F(SerialExchange, StatusLinesBetweenTheLinesOfAReplyGoToTheModuleOutput) {
  // The status line sits between the payload line and the tail, so it has to be lifted out of the
  // middle of the reply.
  bench.module.AddFault({SerialFaultKind::Payload, "GP01", 1, 0, "", {}, "0201\r#!START4\r"});
  EXPECT_EQ(link().SendCommand("GP01", 500), lrOk);
  EXPECT_EQ(link().reply(), "0201\r");
  EXPECT_EQ(bench.output, "#!START4\r");
  // A status line is no tail, even one that ends like one.
  bench.output.clear();
  bench.module.AddFault({SerialFaultKind::Payload, "GP01", 1, 0, "", {}, "#!OK0\r"});
  EXPECT_EQ(link().SendCommand("GP01", 500), lrOk);
  // The only payload line was a status line; with it removed the reply is empty, yet the real tail
  // behind it still gives lrOk.
  EXPECT_EQ(link().reply(), "");
  EXPECT_EQ(bench.output, "#!OK0\r");
  // A command that begins like a status line keeps its echo.
  bench.output.clear();
  EXPECT_EQ(link().SendCommand("#!X", 500), lrErrorReply);
  // Had the echo been taken for a status line, "#!X\r" would show up here.
  EXPECT_EQ(bench.output, "");
}

TEST_F(SerialExchange, InputWaitingBeforeAnExchangeGoesToTheModuleOutputFirst) {
  // The length 12 counts five letters, the NUL, five letters and the CR.
  bench.port.Inject(std::string("hello\0world\r", 12));
  EXPECT_EQ(link().SendCommand("GP01", 500), lrOk);
  EXPECT_EQ(bench.output, std::string("hello\0world\r", 12));
}

TEST_F(SerialExchange, TheDecoderStartsCleanAfterAFlush) {
  // The first exchange ends inside an escape pair; the second one's echo must not be glued to it.
  bench.module.AddFault({SerialFaultKind::Silence, "GP01", 1, 0, "", {}, ""});
  // The silent module sends nothing, so these bytes are all the exchange sees: an echo, then 0x10,
  // whose second byte never comes.
  bench.port.Inject("GP01\r\x10", 1);
  EXPECT_EQ(link().SendCommand("GP01", 500), lrTimeout);
  EXPECT_EQ(link().decoder_state(), 1);
  // A decoder still in state 1 would take the G of this echo as the second half of the pair, and
  // the echo would no longer match.
  EXPECT_EQ(link().SendCommand("GP01", 500), lrOk);
}

TEST_F(SerialExchange, LongCommandsAreRefusedWithoutSending) {
  // With its CR this frame would be 2048 bytes; it is turned down before the first write.
  EXPECT_EQ(link().SendCommand(std::string(2047, 'A'), 500), lrErrorReply);
  EXPECT_TRUE(bench.port.writes.empty());
  EXPECT_TRUE(link().link_idle());
}

TEST_F(SerialExchange, ModuleOutputPollHandsOnEverythingIncludingNul) {
  bench.port.Inject(std::string("a\0b#!BREAK 1a2:3f0\r", 19));
  link().PollModuleOutput();
  // No exchange is under way, so nothing is sorted out: the status line and the bytes before it
  // arrive together.
  EXPECT_EQ(bench.output, std::string("a\0b#!BREAK 1a2:3f0\r", 19));
}

TEST_F(SerialExchange, ModuleOutputPollStaysOutWhileTheLinkIsClosedOrEthernet) {
  bench.port.Inject("x");
  link().ToggleCOM();
  link().PollModuleOutput();
  EXPECT_EQ(bench.output, "");
  bench.OpenSerial();
  // The port was opened again first, so this time it is the choice of Ethernet, not a closed port,
  // that keeps the poll out.
  bench.SelectEthernet();
  link().PollModuleOutput();
  EXPECT_EQ(bench.output, "");
}

TEST_F(SerialExchange, RawLineIsWrittenWithoutWaiting) {
  // The first GO starts the interpreter, and the second, with arguments, starts the program.
  ASSERT_EQ(link().SendCommand("GO", 1000), lrOk);
  ASSERT_EQ(link().SendCommand("GO 00 00", 500), lrOk);  // runs
  // Drops the start line and anything else written so far, so the comparison below can be exact.
  bench.output.clear();
  bench.port.writes.clear();
  uint64_t t0 = bench.clock.NowMs();
  EXPECT_EQ(link().SendRawLine("#!WAIT"), lrOk);
  // The virtual clock has not moved, which proves that no reply was waited for.
  EXPECT_EQ(bench.clock.NowMs(), t0);
  ASSERT_EQ(bench.port.writes.size(), 1u);
  EXPECT_EQ(bench.port.writes[0].second, "#!WAIT\r");
  link().PollModuleOutput();
  EXPECT_EQ(bench.output, "#!BREAK 1a2:3f0\r");
  link().ToggleCOM();
  EXPECT_EQ(link().SendRawLine("#!WAIT"), lrPortClosed);
}
