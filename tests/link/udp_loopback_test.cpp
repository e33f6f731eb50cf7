// The UDP link through Qt Network on loopback (broadcast 127.255.255.255, unicast 127.0.0.N,
// a free port), against the module simulator: one unit, and two units sharing one port.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "real_link_bench.hpp"

using namespace tarn::link;
using namespace tarn::sim;

namespace {

ModuleConfig Orska() {
  ModuleConfig c;
  c.hardware_id = 0x0401;
  c.mode = 1;
  return c;
}

}  // namespace

TEST(UdpLoopback, SearchFindsTheModuleByBroadcast) {
  RealLinkBench b(Orska());
  ASSERT_TRUE(b.Ready());
  std::vector<TEthDevice> found;
  b.link->SetSearchReplyHandler([&](const Datagram& d) {
    if (auto dev = ParseSearchReply(d.data.data(), d.data.size())) found.push_back(*dev);
  });
  ASSERT_TRUE(b.link->BroadcastSearch());
  for (int tick = 0; tick < 40 && found.empty(); ++tick) {
    b.clock.SleepMs(50);
    b.link->UdpTimerTick();
  }
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].mac, b.cfg_copy.eth.mac);
  EXPECT_EQ(found[0].hardware_id, 0x0401);
  EXPECT_EQ(b.module.Commands(), std::vector<std::string>{"SEARCH"});
}

TEST(UdpLoopback, BroadcastAndUnicastCommands) {
  RealLinkBench b(Orska());
  ASSERT_TRUE(b.Ready());
  b.SelectEthernet();
  uint8_t options[8];
  EXPECT_EQ(b.link->ReadOptions(0, 8, options), lrOk);  // broadcast
  EXPECT_EQ(options[0], b.cfg_copy.eth.mac[0]);
  uint8_t info[24];
  EXPECT_EQ(b.link->UdpGetInfo(info), lrOk);  // unicast
  EXPECT_EQ(info[22] << 8 | info[23], 0x4711);
  EXPECT_FALSE(b.socket.IsActive());
  EXPECT_EQ(b.link->StartInterpreter(true), 1);
}

TEST(UdpLoopback, FlashUploadOverUdp) {
  RealLinkBench b(Orska());
  ASSERT_TRUE(b.Ready());
  b.SelectEthernet();
  std::vector<uint8_t> image(1500 + 1024, 0xFF);
  for (size_t i = 0; i < 1500; ++i) image[i] = static_cast<uint8_t>(i * 13);
  ASSERT_TRUE(b.socket.Activate());
  EXPECT_EQ(b.link->WriteFlash(0x0401, image, 0, 1500), 1);
  b.socket.Deactivate();
  EXPECT_EQ(b.module.FlashImage(512, 1536),
            std::vector<uint8_t>(image.begin(), image.begin() + 1536));
}

TEST(UdpLoopback, DroppedDatagramsAreSentAgain) {
  // The link's own wait for each try: a shorter one lets a loaded machine's late reply miss it
  // and then answer the next request.
  RealLinkBench b(Orska());
  ASSERT_TRUE(b.Ready());
  b.SelectEthernet();
  b.module.AddUdpFault({UdpFaultKind::Drop, 8, 2, 0, 0});
  uint8_t info[24];
  EXPECT_EQ(b.link->UdpGetInfo(info), lrOk);
  b.module.AddUdpFault({UdpFaultKind::Drop, 8, 3, 0, 0});
  EXPECT_EQ(b.link->UdpGetInfo(info), lrTimeout);
}

TEST(UdpLoopback, DecoysDoNotEndTheWait) {
  RealLinkBench b(Orska());
  ASSERT_TRUE(b.Ready());
  b.SelectEthernet();
  std::vector<UdpFaultKind> kinds{UdpFaultKind::WrongMac, UdpFaultKind::WrongCommand};
  if (b.udp.other_address_ok()) kinds.push_back(UdpFaultKind::FromOtherAddress);
  for (UdpFaultKind k : kinds) {
    b.module.AddUdpFault({k, 8, 1, 30, 6});
    b.module.AddUdpFault({UdpFaultKind::Result, 8, 1, 0, 0});
    uint8_t info[24];
    EXPECT_EQ(b.link->UdpGetInfo(info), lrOk) << static_cast<int>(k);
  }
}

TEST(UdpLoopback, ADuplicateIsNotTheNextReply) {
  RealLinkBench b(Orska(), 0.25);
  ASSERT_TRUE(b.Ready());
  b.SelectEthernet();
  ASSERT_TRUE(b.socket.Activate());
  b.module.AddUdpFault({UdpFaultKind::Duplicate, 6, 1, 0, 0});
  const uint64_t sent = b.udp.datagrams_out();
  EXPECT_EQ(b.link->ExecUdpCommand(6, nullptr, true, false, 800, 0), lrOk);
  // The duplicate has arrived: the unit sent it after the reply.
  ASSERT_TRUE(WaitUntil([&] { return b.udp.datagrams_out() >= sent + 2; }));
  b.module.AddUdpFault({UdpFaultKind::Drop, 6, 3, 0, 0});
  EXPECT_EQ(b.link->ExecUdpCommand(6, nullptr, true, false, 800, 0), lrTimeout);
  EXPECT_TRUE(b.socket.IsActive());
}

// Two units on one port: the search finds both, a unicast reaches only the unit it names, and
// a broadcast naming one unit's MAC reaches both but only that one answers.
TEST(UdpLoopbackTwoUnits, SearchFindsBothUnits) {
  NetworkLinkBench b;
  ASSERT_TRUE(b.net.ok());
  std::vector<TEthDevice> found = b.Search();
  ASSERT_EQ(found.size(), 2u);
  std::sort(found.begin(), found.end(),
            [](const TEthDevice& x, const TEthDevice& y) { return x.ip < y.ip; });
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(found[i], b.net.config(i).eth) << i;
    EXPECT_EQ(b.net.module(i).Commands(), std::vector<std::string>{"SEARCH"}) << i;
  }
  EXPECT_NE(found[0].mac, found[1].mac);
  // The link lists them as ETH1 and ETH2.
  b.link->TakeEthDevices(found);
  std::vector<std::string> texts;
  for (const InterfaceEntry& e : b.link->eth_list())
    if (e.kind == InterfaceEntry::Kind::Ethernet) texts.push_back(e.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"ETH1", "ETH2"}));
}

TEST(UdpLoopbackTwoUnits, EachCommandReachesTheSelectedUnitOnly) {
  NetworkLinkBench b;
  ASSERT_TRUE(b.net.ok());
  struct Case {
    const char* what;
    std::function<int(Link&)> exchange;
    std::string command;  // what the selected unit carries out
    bool broadcast;       // the other unit takes the datagram in too (and ignores it)
  };
  const Case cases[] = {
      {"unicast information record",
       [](Link& l) {
         uint8_t info[24];
         return static_cast<int>(l.UdpGetInfo(info));
       },
       "INFO", false},
      {"broadcast option read",
       [](Link& l) {
         uint8_t options[6];
         int r = l.ReadOptions(0, 6, options);
         // The options come from the named unit: its own MAC is their first bytes.
         return r == lrOk && options[5] == l.eth_device()->mac[5] ? 0 : 99;
       },
       "RO00 6",  // offset and count as "%02x%2x"
       true},
  };
  for (const Case& c : cases) {
    for (size_t chosen = 0; chosen < 2; ++chosen) {
      const size_t other = 1 - chosen;
      for (size_t i = 0; i < 2; ++i) b.net.module(i).ClearCommands();
      const uint64_t other_before = b.net.udp(other).datagrams_in();
      b.link->SelectEthDevice(b.net.config(chosen).eth);
      EXPECT_EQ(c.exchange(*b.link), 0) << c.what << ", unit " << chosen + 1;
      EXPECT_EQ(b.net.module(chosen).Commands(), std::vector<std::string>{c.command})
          << c.what << ", unit " << chosen + 1;
      EXPECT_TRUE(b.net.module(other).Commands().empty()) << c.what << " answered by the other";
      b.clock.SleepMs(20);  // a stray datagram would have arrived by now
      EXPECT_EQ(b.net.udp(other).datagrams_in() - other_before, c.broadcast ? 1u : 0u)
          << c.what << ", unit " << chosen + 1;
    }
  }
}

TEST(UdpLoopbackTwoUnits, AUnicastToAnAddressNoUnitOwnsGetsNoAnswer) {
  NetworkLinkBench b;
  ASSERT_TRUE(b.net.ok());
  TEthDevice stranger = b.net.config(0).eth;
  stranger.ip = {127, 0, 0, 7};
  b.link->SelectEthDevice(stranger);
  b.link->options().time_scale = 0.1;
  uint8_t info[24];
  EXPECT_EQ(b.link->UdpGetInfo(info), lrTimeout);
  EXPECT_TRUE(b.net.module(0).Commands().empty());
  EXPECT_TRUE(b.net.module(1).Commands().empty());
}
