// The UDP link against the module simulator in virtual time.
#include <gtest/gtest.h>

#include "sim_bench.hpp"

using namespace tarn::link;
using namespace tarn::sim;

namespace {

ModuleConfig Orska() {
  ModuleConfig c;
  c.hardware_id = 0x0401;
  return c;
}

// Each test gets a fresh bench with its own clock, socket and module, and the Ethernet unit is
// already selected when the test body starts.
struct UdpLink : ::testing::Test {
  UdpLink() : bench(Orska()) { bench.SelectEthernet(); }
  Link& link() { return *bench.link; }
  SimBench bench;
};

}  // namespace

TEST_F(UdpLink, StartInterpreterRequestIsElevenBytesToTheModulesAddress) {
  EXPECT_EQ(link().ExecUdpCommand(6, nullptr, false, false, 800, 0), lrOk);
  ASSERT_EQ(bench.socket.sent.size(), 1u);
  const auto& s = bench.socket.sent[0];
  // Byte 8 is the command number passed to ExecUdpCommand. Without a payload the request ends
  // after its eleven bytes.
  const std::vector<uint8_t> expected{0x13, 0x59, 0x02, 0x54, 0x41, 0x52, 0x4E, 0x01, 6, 0, 0};
  EXPECT_EQ(s.data, expected);
  EXPECT_EQ(s.to, (Ipv4{127, 0, 0, 1}));
  EXPECT_EQ(s.port, 50234);
  EXPECT_EQ(link().link_mode(), 1);
  // The third argument was false, so the link closes the socket once the exchange is over.
  EXPECT_FALSE(bench.socket.IsActive());
}

TEST_F(UdpLink, AReplyOfElevenBytesEndsTheWaitWithItsResult) {
  EXPECT_EQ(link().ExecUdpCommand(7, nullptr, false, false, 800, 0), lrOk);  // reset: no payload
  EXPECT_EQ(link().udp_reply_len(), 11u);
  EXPECT_EQ(link().reply(), "");
  EXPECT_EQ(link().link_mode(), 0);
}

TEST_F(UdpLink, TheDestinationIsTakenFromTheFourAddressBytes) {
  // Only the address differs from the simulated unit's own record. The result of the command is
  // ignored because the test is about where the datagram went.
  TEthDevice dev = bench.module_config().eth;
  dev.ip = {10, 8, 0, 9};  // "010.008.000.009" as text would be read as octal by some parsers
  link().SelectEthDevice(dev);
  link().ExecUdpCommand(6, nullptr, false, false, 800, 0);
  EXPECT_EQ(bench.socket.sent.back().to, (Ipv4{10, 8, 0, 9}));
}

TEST_F(UdpLink, ChecksumTextTravelsWithoutItsFirstTwoLetters) {
  const std::string text = "CS1a2b";
  EXPECT_EQ(link().ExecUdpCommand(5, &text, false, false, 800, 0), lrOk);
  const auto& d = bench.socket.sent.back().data;
  // The payload starts right after the eleven header bytes: "CS1a2b" travels as "1a2b", which the
  // module reads as the hexadecimal value 0x1a2b.
  EXPECT_EQ(std::string(d.begin() + 11, d.end()), "1a2b");
  EXPECT_EQ(bench.module.program_checksum(), 0x1a2b);
}

TEST_F(UdpLink, ThreeUnansweredSendsTimeOutAfterThreeWaits) {
  // The fault names the command and how often it strikes. Three drops use up all the sends, so the
  // wait is 3 x 800 = 2400 ms.
  bench.module.AddUdpFault({UdpFaultKind::Drop, 6, 3, 0, 0});
  uint64_t t0 = bench.clock.NowMs();
  EXPECT_EQ(link().ExecUdpCommand(6, nullptr, false, false, 800, 0), lrTimeout);
  EXPECT_EQ(bench.clock.NowMs() - t0, 2400u);
  ASSERT_EQ(bench.socket.sent_at.size(), 3u);
  EXPECT_EQ(bench.socket.sent_at[1] - bench.socket.sent_at[0], 800u);
  EXPECT_FALSE(bench.socket.IsActive());
}

TEST_F(UdpLink, AKeptSocketStaysActiveAfterATimeOut) {
  bench.module.AddUdpFault({UdpFaultKind::Drop, 6, 3, 0, 0});
  bench.socket.Activate();
  // With the third argument true the socket belongs to the caller, and even a failed command must
  // leave it open.
  EXPECT_EQ(link().ExecUdpCommand(6, nullptr, true, false, 800, 0), lrTimeout);
  EXPECT_TRUE(bench.socket.IsActive());
  EXPECT_EQ(link().ExecUdpCommand(6, nullptr, true, false, 800, 0),
            lrOk);  // the retry still receives
}

TEST_F(UdpLink, DroppedAndLateRepliesAreAnsweredByTheRetry) {
  // Two drops leave the third and last send to be answered, which is why three datagrams are
  // counted.
  bench.module.AddUdpFault({UdpFaultKind::Drop, 6, 2, 0, 0});
  EXPECT_EQ(link().ExecUdpCommand(6, nullptr, false, false, 800, 0), lrOk);
  EXPECT_EQ(bench.socket.sent.size(), 3u);
  bench.module.AddUdpFault({UdpFaultKind::Delay, 8, 1, 900, 0});
  uint8_t info[24];
  EXPECT_EQ(link().UdpGetInfo(info), lrOk);
}

TEST_F(UdpLink, OnlyTheSelectedModulesReplyToThisCommandEndsTheWait) {
  for (UdpFaultKind k :
       {UdpFaultKind::WrongMac, UdpFaultKind::WrongCommand, UdpFaultKind::FromOtherAddress}) {
    bench.module.AddUdpFault({k, 8, 1, 50, 0});
    uint64_t t0 = bench.clock.NowMs();
    uint8_t info[24];
    EXPECT_EQ(link().UdpGetInfo(info), lrOk);
    // An end at 0 ms would mean that the decoy was accepted, and a much later one that the link
    // had to send again.
    EXPECT_EQ(bench.clock.NowMs() - t0, 50u) << static_cast<int>(k);  // the decoy did not end it
  }
}

// The module answers a MAC write under its new address: that reply ends the write's wait, but
// only the write's; a later command still waits for the selected module's own MAC.
TEST_F(UdpLink, AMacWriteIsAnsweredUnderTheNewMac) {
  const uint8_t mac[6] = {0x02, 0xAB, 0xCD, 0xEF, 0x01, 0x23};
  EXPECT_EQ(link().WriteOptions(-42, 6, mac), lrOk);
  // A single datagram shows that the reply was accepted at the first try, although it carries a
  // MAC other than the selected one.
  EXPECT_EQ(bench.socket.sent.size(), 1u);
  EXPECT_EQ(bench.module.option_block()[1], 0xAB);
  uint8_t info[24];
  EXPECT_EQ(link().UdpGetInfo(info), lrTimeout);  // the unit is known by its old MAC still
}

TEST_F(UdpLink, ADuplicateReplyIsNotTakenForTheNextOne) {
  bench.module.AddUdpFault({UdpFaultKind::Duplicate, 6, 1, 0, 0});
  // The socket stays open between the two commands, so the duplicate can still reach it.
  EXPECT_EQ(link().ExecUdpCommand(6, nullptr, true, false, 800, 0), lrOk);
  // With all three replies of the second command dropped, only the leftover duplicate could end
  // its wait. The time-out proves that it was not accepted.
  bench.module.AddUdpFault({UdpFaultKind::Drop, 6, 3, 0, 0});
  EXPECT_EQ(link().ExecUdpCommand(6, nullptr, true, false, 800, 0), lrTimeout);
}

TEST_F(UdpLink, AResultByteBecomesTheResultAndThePayloadIsKept) {
  // The last field is the result byte the module puts in its reply. Here 6 comes back as lrLocked,
  // and the 24 bytes of payload remain readable despite the error.
  bench.module.AddUdpFault({UdpFaultKind::Result, 8, 1, 0, 6});
  uint8_t info[24];
  EXPECT_EQ(link().UdpGetInfo(info), lrLocked);
  EXPECT_EQ(link().udp_result(), 6);
  EXPECT_EQ(link().reply().size(), 24u);
}

TEST_F(UdpLink, ASearchReplyDuringAWaitGoesToTheSearchAndSetsTheMode) {
  std::vector<Datagram> found;
  link().SetSearchReplyHandler([&](const Datagram& d) { found.push_back(d); });
  TEthDevice other{{9, 9, 9, 9, 9, 9}, {127, 0, 0, 1}, 0x0400, 1, 2, {'x'}};
  bench.socket.Activate();
  // The search reply arrives at 10 ms and the answer to the command at 100 ms. The wait must run
  // through the first and end at the second.
  bench.socket.Inject(Datagram{BuildSearchReply(other, 1), {127, 0, 0, 1}, 50234}, 10);
  bench.module.AddUdpFault({UdpFaultKind::Delay, 8, 1, 100, 0});
  uint64_t t0 = bench.clock.NowMs();
  EXPECT_EQ(link().ExecUdpCommand(8, nullptr, true, false, 800, 34), lrOk);
  EXPECT_EQ(bench.clock.NowMs() - t0, 100u);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].data[8], 1);
}

TEST_F(UdpLink, SearchBroadcastAndHoldTime) {
  link().options().broadcast_address = {127, 255, 255, 255};
  // The address is set on both sides: the link sends to it, and the simulated socket has to know
  // it as the broadcast address.
  bench.socket.broadcast = {127, 255, 255, 255};
  std::vector<TEthDevice> found;
  link().SetSearchReplyHandler([&](const Datagram& d) {
    // Datagrams that do not parse as a search reply are skipped rather than counted.
    if (auto dev = ParseSearchReply(d.data.data(), d.data.size())) found.push_back(*dev);
  });
  link().ReleaseUdpServer(1);
  EXPECT_TRUE(link().BroadcastSearch());
  EXPECT_EQ(bench.socket.sent.back().to, (Ipv4{127, 255, 255, 255}));
  EXPECT_EQ(bench.socket.sent.back().data, BuildSearchRequest());
  EXPECT_EQ(link().udp_hold(), 1);
  // The hold lasts through tick 20 and is over at tick 21, so a change to the limit by one in
  // either direction fails here.
  for (int tick = 1; tick <= 20; ++tick) {
    link().UdpTimerTick();
    EXPECT_TRUE(bench.socket.IsActive()) << tick;
  }
  link().UdpTimerTick();  // the 21st tick ends the hold
  EXPECT_FALSE(bench.socket.IsActive());
  EXPECT_FALSE(link().udp_timer_running());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].hardware_id, 0x0401);
}

TEST_F(UdpLink, ReleasingAHoldStopsTheTimerAndLeavesTheSocket) {
  link().BroadcastSearch();
  // The number names the holder. A release by anyone else must not end a search that is still
  // running.
  link().ReleaseUdpServer(2);  // not the owner: nothing
  EXPECT_EQ(link().udp_hold(), 1);
  link().ReleaseUdpServer(1);
  EXPECT_EQ(link().udp_hold(), 0);
  EXPECT_FALSE(link().udp_timer_running());
  // Unlike a hold that runs out, an early release leaves the socket open, so closing it is up to
  // the caller.
  EXPECT_TRUE(bench.socket.IsActive());
}
