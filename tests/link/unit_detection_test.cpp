// Port choice, unit detection with its baud-rate fallback, the search over all ports and the
// wait for a module that re-enumerates, against the simulator in virtual time.
#include <gtest/gtest.h>

#include "sim_bench.hpp"

using namespace tarn::link;
using namespace tarn::sim;

namespace {

// Drops the times and keeps the bytes of each Write call, so a test can compare the exact sequence
// of commands with their closing carriage returns.
std::vector<std::string> Writes(const SimSerialPort& p) {
  std::vector<std::string> w;
  for (const auto& x : p.writes) w.push_back(x.second);
  return w;
}

}  // namespace

TEST(PortChoice, FirstStartWithoutAStoredPortTriesToOpenAndFails) {
  SimBench b;
  b.link->InitLink();
  EXPECT_FALSE(b.link->com_port().has_value());
  // State 1 stands for a port that could not be opened; the tests below see 2 when it is open and
  // 0 when it is switched off.
  EXPECT_EQ(b.link->com_state(), 1);
  EXPECT_FALSE(b.port.IsOpen());
}

TEST(PortChoice, AStoredPortIsChosenAndOpenedAtStart) {
  SimBench b;
  // The setting has to be in place before InitLink, which picks the stored port and opens it.
  b.settings.values[kActComKey] = b.port.device;
  b.link->InitLink();
  EXPECT_EQ(b.link->com_state(), 2);
  EXPECT_TRUE(b.port.IsOpen());
  EXPECT_TRUE(b.link->IsSerialLinkOpen());
  ASSERT_EQ(b.link->eth_list().size(), 2u);  // "OFF" and the port
  EXPECT_EQ(b.link->eth_list()[0].text, "OFF");
  EXPECT_EQ(b.link->eth_list()[1].text, b.port.device);
}

TEST(PortChoice, OffClosesAndStoresNoPort) {
  SimBench b;
  b.OpenSerial();
  b.link->ChooseInterface(0);  // "OFF"
  EXPECT_EQ(b.link->com_state(), 0);
  EXPECT_FALSE(b.port.IsOpen());
  // The key stays with an empty value, so the next start finds no port to choose.
  EXPECT_EQ(b.settings.values[kActComKey], "");
}

TEST(PortChoice, ChoosingAPortWhileSwitchedOffKeepsItClosed) {
  SimBench b;
  b.OpenSerial();
  b.link->ToggleCOM();
  EXPECT_EQ(b.link->com_state(), 0);
  // Another port is chosen first, so that coming back to the original one is a real change and has
  // to be stored again. The port opens only at the next toggle.
  b.link->SetComm("/dev/ttyOTHER");
  b.link->SetComm(b.port.device);
  EXPECT_EQ(b.settings.values[kActComKey], b.port.device);
  EXPECT_FALSE(b.port.IsOpen());
  b.link->ToggleCOM();
  EXPECT_TRUE(b.port.IsOpen());
}

TEST(PortChoice, AVanishingPortTurnsRedAndComesBackOnTheNextCheck) {
  SimBench b;
  b.OpenSerial();
  // The flag is looked at only inside Open and leaves an open port as it is, so the check can
  // notice the loss only by opening the port again.
  b.port.open_fails = true;
  b.link->PortCheck();
  EXPECT_EQ(b.link->com_state(), 1);
  b.port.open_fails = false;
  b.link->PortCheck();
  EXPECT_EQ(b.link->com_state(), 2);
  EXPECT_TRUE(b.port.IsOpen());
}

TEST(PortChoice, AnEthernetUnitMakesTogglesAndChecksDoNothing) {
  SimBench b;
  b.OpenSerial();
  b.SelectEthernet();
  EXPECT_FALSE(b.port.IsOpen());
  EXPECT_EQ(b.link->com_state(), 2);
  EXPECT_FALSE(b.link->IsSerialLinkOpen());
  b.link->ToggleCOM();
  b.link->PortCheck();
  b.link->PortCheckTout();
  EXPECT_FALSE(b.port.IsOpen());
  int id = 0;
  EXPECT_TRUE(b.link->DetectUnit(500, true, id));
  // The default serial module identifies itself as 0x0201, so this id can only come from the
  // Ethernet side. The empty write list confirms that the serial line was not used.
  EXPECT_EQ(id, 0x0401);
  EXPECT_TRUE(b.port.writes.empty());
}

TEST(PortChoice, FoundEthernetUnitsJoinTheInterfaceList) {
  SimBench b;
  b.link->InitLink();
  TEthDevice a = b.module_config().eth, c = a;
  // The two units differ only in the last byte of the MAC, which is how the test later tells which
  // one was selected.
  c.mac[5] = 0x77;
  b.link->TakeEthDevices({a, c});
  const auto& list = b.link->eth_list();
  ASSERT_EQ(list.back().text, "ETH2");
  b.link->SelectComboInterface("COM9");  // not an Ethernet entry: nothing changes
  EXPECT_FALSE(b.link->eth_device());
  b.OpenSerial();
  b.link->SelectComboInterface("ETH2");
  ASSERT_TRUE(b.link->eth_device());
  EXPECT_EQ(b.link->eth_device()->mac[5], 0x77);
  // The serial port is closed: nothing meant for the Ethernet unit goes to a serial module.
  EXPECT_FALSE(b.port.IsOpen());
  EXPECT_EQ(b.link->com_state(), 2);
  // A new result replaces the earlier Ethernet entries instead of adding to them.
  b.link->TakeEthDevices({a});  // a new search starts again at ETH1
  EXPECT_EQ(b.link->eth_list().back().text, "ETH1");
}

TEST(Detection, AnswersAtTheFirstRate) {
  SimBench b;
  b.OpenSerial();
  int id = 0;
  EXPECT_TRUE(b.link->DetectUnit(500, true, id));
  EXPECT_EQ(id, 0x0201);
  // An answer at the first rate needs exactly one query, with no repeat and no change of rate.
  EXPECT_EQ(Writes(b.port), std::vector<std::string>{"GP01\r"});
  EXPECT_EQ(b.link->baud(), 115200);
}

TEST(Detection, AUnitAnsweringOnlyAt38400IsFoundAndTheRateKept) {
  ModuleConfig cfg;
  cfg.only_baud = 38400;
  SimBench b(cfg);
  b.OpenSerial();
  int id = 0;
  EXPECT_TRUE(b.link->DetectUnit(500, true, id));
  EXPECT_EQ(id, 0x0201);
  // The module ignores bytes sent at any rate but its own, so two queries stay unanswered before
  // the third, at 38400, gets the id.
  EXPECT_EQ(Writes(b.port), (std::vector<std::string>{"GP01\r", "GP01\r", "GP01\r"}));
  EXPECT_EQ(b.link->baud(), 38400);
  EXPECT_EQ(b.port.BaudRate(), 38400);
  VersionInfo info;
  EXPECT_EQ(b.link->GetVersionInfo(info), 0);
  EXPECT_EQ(info.connection, "Serieller Port  (38.4kbd)");
}

TEST(Detection, SilenceSendsSixQueriesAndShowsTheTimeOut) {
  ModuleConfig cfg;
  cfg.only_baud = 9600;
  SimBench b(cfg);
  b.OpenSerial();
  // The odd start value shows that a failed detection leaves the caller's id untouched.
  int id = -5;
  uint64_t t0 = b.clock.NowMs();
  EXPECT_FALSE(b.link->DetectUnit(500, true, id));
  EXPECT_EQ(id, -5);
  EXPECT_EQ(Writes(b.port).size(), 6u);
  // Six queries of 500 ms each make 3000 ms; nothing else may add to the wait.
  EXPECT_EQ(b.clock.NowMs() - t0, 3000u);
  EXPECT_EQ(b.ui.Keys(), std::vector<std::string>{"IDS_54"});
  // After a failure both the link and the port are back at the standard rate, not at the last one
  // tried.
  EXPECT_EQ(b.link->baud(), 115200);
  EXPECT_EQ(b.port.BaudRate(), 115200);
  // With the second argument false the failure is silent, so the message count stays at one.
  EXPECT_FALSE(b.link->DetectUnit(500, false, id));
  EXPECT_EQ(b.ui.messages.size(), 1u);
}

TEST(Detection, ResetPulseBeforeTheSecondAttempt) {
  ModuleConfig cfg;
  cfg.only_baud = 9600;
  SimBench b(cfg);
  b.link->options().reset_pulse_auto_connect = true;
  b.OpenSerial();
  // Line changes recorded while the port was being opened must not be counted as part of the
  // pulse.
  b.port.lines.clear();
  int id = 0;
  b.link->DetectUnit(500, false, id);
  ASSERT_EQ(b.port.lines.size(), 4u);
  auto at = [&](int i) {
    // An entry such as "RTS=0@1020" gives 1020, the virtual time after the @ sign.
    return std::stoull(b.port.lines[i].substr(b.port.lines[i].find('@') + 1));
  };
  EXPECT_EQ(b.port.lines[0].substr(0, 5), "RTS=1");
  EXPECT_EQ(b.port.lines[1].substr(0, 5), "DTR=1");
  EXPECT_EQ(b.port.lines[2].substr(0, 5), "RTS=0");
  EXPECT_EQ(b.port.lines[3].substr(0, 5), "DTR=0");
  // Both lines are on together for 20 ms; then RTS drops, and DTR stays on for another 250 ms.
  EXPECT_EQ(at(2) - at(1), 20u);
  EXPECT_EQ(at(3) - at(2), 250u);
}

TEST(Detection, AnErrorTailEndsTheDetectionAtOnce) {
  SimBench b;
  b.OpenSerial();
  // The fault strikes twice, once for each attempt. An error reply is an answer, so the query is
  // not repeated and two are sent instead of the six that silence takes.
  b.module.AddFault({SerialFaultKind::ErrorTail, "GP01", 2, 0, "?L", {}, ""});
  int id = 0;
  EXPECT_FALSE(b.link->DetectUnit(500, true, id));
  EXPECT_EQ(Writes(b.port).size(), 2u);  // one query per attempt
  EXPECT_EQ(b.ui.Keys(), std::vector<std::string>{"IDS_58"});
}

TEST(Detection, AMalformedIdIsAnErrorNotAnId) {
  SimBench b;
  b.OpenSerial();
  // "zz" is not a hexadecimal number. The id keeps its old value, and the message differs from
  // those for a time-out and for an error reply.
  b.module.AddFault({SerialFaultKind::Payload, "GP01", 2, 0, "", {}, "zz\r"});
  int id = 7;
  EXPECT_FALSE(b.link->DetectUnit(500, true, id));
  EXPECT_EQ(id, 7);
  EXPECT_EQ(b.ui.Keys(), std::vector<std::string>{"IDS_55"});
}

TEST(Detection, NothingIsSentWhileThePortIsNotOpen) {
  SimBench b;
  int id = 0;
  EXPECT_FALSE(b.link->DetectUnit(500, true, id));
  EXPECT_TRUE(b.port.writes.empty());
  // No message appears even though messages were asked for, because no exchange took place.
  EXPECT_TRUE(b.ui.messages.empty());
}

TEST(SearchUnit, TriesEveryPortInOrderWithProgress) {
  SimBench b;
  // The simulator's port list puts these before the module's own device, and its Open refuses any
  // name but that device's, so the module is found last.
  b.ports.extra_ports = {"/dev/ttyA", "/dev/ttyB"};  // listed, but nobody answers there
  b.link->InitLink();
  b.ui.progress.clear();
  EXPECT_TRUE(b.link->SearchUnit());
  std::vector<int> shown;
  // Hidden updates and those at position zero are left out. With three ports the steps are 100/3,
  // 200/3 and 300/3, cut to 33, 66 and 100.
  for (const auto& p : b.ui.progress)
    if (p.visible && p.position > 0) shown.push_back(p.position);
  EXPECT_EQ(shown, (std::vector<int>{33, 66, 100}));
  EXPECT_FALSE(b.ui.progress.back().visible);
  EXPECT_EQ(b.ui.Keys(), std::vector<std::string>{"IDS_8"});
  EXPECT_EQ(b.link->com_port(), b.port.device);
  // The port that answered is stored, so the next start opens it without a search.
  EXPECT_EQ(b.settings.values[kActComKey], b.port.device);
}

TEST(SearchUnit, NoAnswerRestoresTheChosenPort) {
  ModuleConfig cfg;
  // Detection does not reach a unit that listens only at 9600, so the module's own port stays
  // silent as well.
  cfg.only_baud = 9600;
  SimBench b(cfg);
  b.ports.extra_ports = {"/dev/ttyZ"};
  b.OpenSerial();
  EXPECT_FALSE(b.link->SearchUnit());
  EXPECT_EQ(b.ui.Keys(), std::vector<std::string>{"IDS_11"});
  EXPECT_EQ(b.link->com_state(), 2);
  // The search renamed the port object to each device it tried, so the chosen name has to be set
  // again before the port is reopened.
  EXPECT_EQ(b.port.PortName(), b.port.device);
  EXPECT_TRUE(b.port.IsOpen());
}

TEST(SearchUnit, AnEthernetUnitDoesNotAnswerForASerialPort) {
  ModuleConfig cfg;
  cfg.only_baud = 9600;  // the port opens, but nobody answers there
  SimBench b(cfg);
  b.OpenSerial();
  b.SelectEthernet();
  EXPECT_FALSE(b.link->SearchUnit());
  EXPECT_EQ(b.ui.Keys(), std::vector<std::string>{"IDS_11"});
  // Six queries are one complete detection, so the search really asked the serial module although
  // an Ethernet unit was selected.
  EXPECT_EQ(Writes(b.port).size(), 6u);  // the port was asked
  ASSERT_TRUE(b.link->eth_device());     // and the Ethernet unit stays the link's unit
  EXPECT_EQ(b.link->com_state(), 2);
  EXPECT_FALSE(b.port.IsOpen());
}

namespace {

// The simulator's port object with one more device listed before it: that device opens once,
// never answers, and cannot be opened again (it was unplugged while it was being asked).
class VanishingDeviceFirst : public SerialPort {
 public:
  static constexpr const char* kGone = "/dev/ttyA";
  VanishingDeviceFirst(SimSerialPort& sim, FakeClock& clock) : sim_(sim), clock_(clock) {}
  void SetPortName(const std::string& n) override {
    name_ = n;
    // The name is passed on for both devices, since the simulator's Open compares it with its own
    // device.
    sim_.SetPortName(n);
  }
  std::string PortName() const override { return name_; }
  void SetBaudRate(int b) override { sim_.SetBaudRate(b); }
  int BaudRate() const override { return sim_.BaudRate(); }
  bool Open() override {
    if (!Gone()) return sim_.Open();
    // The counter is read before it grows: the first call sees 0 and opens, every later one sees 1
    // or more and fails.
    if (gone_opens_++ > 0) return false;
    gone_open_ = true;
    return true;
  }
  void Close() override {
    gone_open_ = false;
    sim_.Close();
  }
  bool IsOpen() const override { return Gone() ? gone_open_ : sim_.IsOpen(); }
  void ClearInput() override {
    if (!Gone()) sim_.ClearInput();
  }
  // Writing to the lost device succeeds while it is open, so the link meets silence rather than a
  // write error.
  bool Write(const uint8_t* d, size_t n) override { return Gone() ? gone_open_ : sim_.Write(d, n); }
  size_t BytesAvailable() override { return Gone() ? 0 : sim_.BytesAvailable(); }
  size_t Read(uint8_t* d, size_t n) override { return Gone() ? 0 : sim_.Read(d, n); }
  bool WaitReadable(int ms) override {
    if (!Gone()) return sim_.WaitReadable(ms);
    // The full timeout must pass in virtual time, or a caller waiting for its deadline would get
    // no nearer to it.
    clock_.SleepMs(ms);
    return false;
  }
  void SetRts(bool on) override { sim_.SetRts(on); }
  void SetDtr(bool on) override { sim_.SetDtr(on); }

 private:
  bool Gone() const { return name_ == kGone; }
  SimSerialPort& sim_;
  FakeClock& clock_;
  std::string name_;
  int gone_opens_ = 0;
  bool gone_open_ = false;
};

}  // namespace

TEST(SearchUnit, APortLostWhileAskedDoesNotEndTheSearch) {
  SimBench b;
  b.ports.extra_ports = {VanishingDeviceFirst::kGone};
  VanishingDeviceFirst port(b.port, b.clock);
  // This link shares the bench's parts but talks through the wrapper; the bench's own link is not
  // used here.
  Link link(LinkDeps{port, b.socket, b.clock, b.ports, b.ui, b.settings});
  link.InitLink();
  EXPECT_TRUE(link.SearchUnit());
  EXPECT_EQ(b.ui.Keys(), std::vector<std::string>{"IDS_8"});
  EXPECT_EQ(link.com_port(), b.port.device);
  // The module saw a single query, so those meant for the lost device did not reach it.
  EXPECT_EQ(b.module.Commands(), std::vector<std::string>{"GP01"});
}

TEST(TransitOrska, WaitsForThePortToGoAndComeBack) {
  ModuleConfig cfg;
  cfg.hardware_id = 0x0401;
  SimBench b(cfg);
  b.OpenSerial();
  uint64_t t0 = b.clock.NowMs();
  EXPECT_EQ(b.link->StartInterpreter(true), 1);
  // The device is away for 300 ms by default, and the call may return no sooner than 200 ms beyond
  // that span.
  EXPECT_GE(b.clock.NowMs() - t0, 300u + 200u);
  EXPECT_EQ(b.link->com_state(), 2);
  EXPECT_TRUE(b.port.IsOpen());
  EXPECT_EQ(b.module.mode(), 1);
  EXPECT_TRUE(b.ui.messages.empty());
}

TEST(TransitOrska, APortThatStaysAwayEndsWithAWarning) {
  ModuleConfig cfg;
  cfg.hardware_id = 0x0401;
  SimBench b(cfg);
  b.OpenSerial();
  // Ten seconds are far longer than the link is willing to wait, so the device cannot return in
  // time.
  b.port.reenumerate_ms = 10000;
  uint64_t t0 = b.clock.NowMs();
  EXPECT_EQ(b.link->StartInterpreter(true), 0);
  EXPECT_EQ(b.ui.Keys(), std::vector<std::string>{"IDS_93"});
  // The upper limit of 5100 ms shows that the link gives up by itself instead of waiting out the
  // absence.
  EXPECT_LT(b.clock.NowMs() - t0, 4000u + 1000u + 100u);
  EXPECT_EQ(b.link->com_state(), 1);
}

TEST(TransitOrska, WithAnEthernetUnitThePortNeverOpens) {
  SimBench b;
  b.SelectEthernet();
  // Here the result is -1, not the 0 that StartInterpreter gave when the port stayed away, though
  // the warning is the same.
  EXPECT_EQ(b.link->TransitOrska(1000), -1);
  EXPECT_EQ(b.ui.Keys(), std::vector<std::string>{"IDS_93"});
}
