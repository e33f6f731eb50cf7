// Module commands against the simulator in virtual time: parameters, versions, PIN, option
// block, interpreter and bootloader, reset, breakpoints and the run command.
#include <gtest/gtest.h>

#include <functional>

#include "sim_bench.hpp"

using namespace tarn::link;
using namespace tarn::sim;

namespace {

// The id goes into both the module's own settings and its Ethernet record, so serial and network
// detection see the same unit. Its high byte is the hardware type and its low byte the revision:
// 0x0201 is type 2, revision 01. Mode 0 starts the simulator in its bootloader, mode 1 in its
// interpreter.
ModuleConfig WithId(int id, int mode = 0, bool interpreter = true) {
  ModuleConfig c;
  c.hardware_id = id;
  c.eth.hardware_id = static_cast<uint16_t>(id);
  c.mode = mode;
  c.interpreter_present = interpreter;
  return c;
}

// Open() has to come first, since `bench` is null until then. A later Open() in the same test
// replaces the whole bench, so recorded commands, messages, faults and the link's state start
// afresh.
struct Commands : ::testing::Test {
  void Open(ModuleConfig cfg = {}) {
    bench = std::make_unique<SimBench>(cfg);
    bench->OpenSerial();
  }
  Link& link() { return *bench->link; }
  std::vector<std::string> Sent() { return bench->module.Commands(); }
  std::unique_ptr<SimBench> bench;
};

}  // namespace

TEST_F(Commands, GetParamReadsHexAndRefusesMalformedReplies) {
  Open();
  EXPECT_EQ(link().GetParam(5), 0x0100);
  EXPECT_EQ(Sent().back(), "GP05");
  // The four bad replies are an empty one, one with a letter outside hex, an error mark and no
  // answer. Each must end in -1 with exactly one message, which is why the messages are cleared
  // before each round.
  struct Case {
    SerialFault fault;
    std::string key;
  } cases[] = {
      {{SerialFaultKind::Payload, "GP", 1, 0, "", {}, "\r"}, "IDS_55"},
      {{SerialFaultKind::Payload, "GP", 1, 0, "", {}, "12G4\r"}, "IDS_55"},
      {{SerialFaultKind::ErrorTail, "GP", 1, 0, "?I", {}, ""}, "IDS_60"},
      {{SerialFaultKind::Silence, "GP", 1, 0, "", {}, ""}, "IDS_54"},
  };
  for (const Case& c : cases) {
    bench->ui.messages.clear();
    bench->module.AddFault(c.fault);
    EXPECT_EQ(link().GetParam(5), -1);
    EXPECT_EQ(bench->ui.Keys(), std::vector<std::string>{c.key});
  }
}

// Bootloader and interpreter answer the same GP00 with their own version. A module already in its
// interpreter is therefore restarted with RE, asked, started with GO and asked again, which leaves
// it in the interpreter as it was found.
TEST_F(Commands, VersionOfAnEightBitModuleRestartsItIntoItsInterpreter) {
  Open(WithId(0x0201, 1));
  VersionInfo info;
  ASSERT_EQ(link().GetVersionInfo(info), 0);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"GP01", "RE", "GP00", "GO", "GP01", "GP00"}));
  // The major number is padded to two characters, hence the leading blank.
  EXPECT_EQ(info.bootloader, " 1.02");
  EXPECT_EQ(info.interpreter, " 2.03");
  EXPECT_EQ(info.hardware, "Tarnis VIRNA");
  EXPECT_EQ(info.revision, "01");
  EXPECT_EQ(info.connection, "Serieller Port  (115kbd)");
  // The connection text is built in the language set at the time of the call, so the same port now
  // reads in English.
  link().SetLanguage(Language::English);
  link().ShowHardwareVersion();
  ASSERT_TRUE(bench->ui.version);
  EXPECT_EQ(bench->ui.version->connection, "Serial Port  (115kbd)");
}

// A missing interpreter is not an error of the call: it still returns 0, and only the version text
// shows the gap.
TEST_F(Commands, AMissingInterpreterIsShownAsDashes) {
  Open(WithId(0x0100, 0, false));
  VersionInfo info;
  ASSERT_EQ(link().GetVersionInfo(info), 0);
  EXPECT_EQ(info.interpreter, "---");
  EXPECT_EQ(info.hardware, "Tarnis KALDO");
}

// This type needs no RE. Once GO has started the interpreter, GP07 yields the bootloader's version
// and GP00 the interpreter's own. The connection reads "USB Port" although the bench opened a
// serial port, so that text depends on the unit type.
TEST_F(Commands, VersionOfTheThirtyTwoBitModuleReadsTheBootloaderAsParameterSeven) {
  Open(WithId(0x0402, 0));
  VersionInfo info;
  ASSERT_EQ(link().GetVersionInfo(info), 0);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"GP01", "GP01", "GO", "GP07", "GP00"}));
  EXPECT_EQ(info.connection, "USB Port");
  EXPECT_EQ(info.hardware, "Tarnis ORSKABit");
  EXPECT_EQ(info.revision, "02");
}

TEST_F(Commands, VersionOfAnEthernetUnitComesFromItsRecord) {
  Open(WithId(0x0401));
  bench->SelectEthernet();
  VersionInfo info;
  ASSERT_EQ(link().GetVersionInfo(info), 0);
  // The record the link already holds is enough, so the module receives no command at all.
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(info.connection, "Ethernet");
  EXPECT_EQ(info.bootloader, " 1.02");
}

// 1280 is 0x0500, the first id of type 5. A refused id gives -1, while a link without a unit gives
// 1, so callers can tell the two apart.
TEST_F(Commands, IdsFrom1280AreRefused) {
  Open(WithId(0x0500));
  VersionInfo info;
  EXPECT_EQ(link().GetVersionInfo(info), -1);
  link().ToggleCOM();
  EXPECT_EQ(link().GetVersionInfo(info), 1);  // no unit
}

TEST_F(Commands, PinEntryIsPaddedAndChecked) {
  Open();
  std::string pin;
  // The inputs are used up in turn: the empty one brings IDS_35, the seven characters bring
  // IDS_36, and "ab" is accepted and filled with $ to six characters.
  bench->ui.inputs = {std::string(""), std::string("1234567"), std::string("ab")};
  EXPECT_EQ(link().InputPin(pin, "IDS_41"), 1);
  EXPECT_EQ(pin, "ab$$$$");
  EXPECT_EQ(bench->ui.Keys(), (std::vector<std::string>{"IDS_35", "IDS_36"}));
  EXPECT_EQ(bench->ui.prompts[0], "Passwortschutz|Eingabe");
  // No entry at all, unlike an empty one, ends the question with 0 instead of asking again.
  bench->ui.inputs = {std::nullopt};
  EXPECT_EQ(link().InputPin(pin, "IDS_41"), 0);
}

// The module already runs its interpreter, so no GO comes before the login. The wrong PIN costs
// one LP command and one IDS_43, then the user is asked again within the same call.
TEST_F(Commands, PinLoginAsksAgainAfterAWrongPin) {
  Open(WithId(0x0201, 1));
  bench->module.SetPin("ab$$$$");
  bench->ui.inputs = {std::string("xy"), std::string("ab")};
  EXPECT_EQ(link().PinLogin(), 1);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"GP01", "LPxy$$$$", "LPab$$$$"}));
  EXPECT_EQ(bench->ui.Keys(), std::vector<std::string>{"IDS_43"});
}

// A unit started locked with a short PIN (the simulator's "--pin 1234") takes that PIN as the
// environment sends it, filled to six characters.
TEST_F(Commands, AShortPinGivenToTheUnitUnlocksIt) {
  Open(WithId(0x0201, 1));
  bench->module.SetPin("1234");
  EXPECT_EQ(bench->module.pin(), "1234$$");
  uint8_t buf[2];
  // The same read succeeds at the end of the test, so it is the login and not the address that
  // decides.
  EXPECT_EQ(link().ReadMemory(0x100, 2, buf), kMemFailed);
  bench->ui.inputs = {std::string("1234")};
  EXPECT_EQ(link().PinLogin(), 1);
  EXPECT_EQ(Sent().back(), "LP1234$$");
  EXPECT_EQ(link().ReadMemory(0x100, 2, buf), kMemOk);
}

// Login needs the interpreter. With none to start, the call ends with the same message
// StartInterpreter gives, and no PIN is asked for.
TEST_F(Commands, PinLoginStartsTheInterpreterFirstAndStopsWithoutOne) {
  Open(WithId(0x0201, 0, false));
  EXPECT_EQ(link().PinLogin(), 0);
  EXPECT_EQ(bench->ui.Keys(), std::vector<std::string>{"IDS_40"});
}

TEST_F(Commands, SetAndClearPin) {
  Open();
  // The literal is split because a hex escape takes in all hex digits that follow, so the "1"
  // would become part of it. The two UTF-8 bytes C3 A4 are one character and reach the module as
  // the single byte E4; with the "1" that makes two characters and four $ of filling.
  bench->ui.inputs = {
      std::string("\xC3\xA4"
                  "1")};
  EXPECT_TRUE(link().SetPin());
  EXPECT_EQ(bench->module.pin(),
            "\xE4"
            "1$$$$");
  EXPECT_TRUE(link().ClearPin());
  EXPECT_EQ(bench->module.pin(), "");
  EXPECT_EQ(bench->ui.Keys(), (std::vector<std::string>{"IDS_73", "IDS_75"}));
}

TEST_F(Commands, ALockedModuleRefusesAndSaysSo) {
  Open(WithId(0x0201, 1));
  bench->module.SetPin("zz$$$$");
  uint8_t buf[4];
  EXPECT_EQ(link().ReadMemory(0x100, 4, buf), kMemFailed);
  link().SendLine("DP");
  // The two refused calls leave a single message between them.
  EXPECT_EQ(bench->ui.Keys(), std::vector<std::string>{"IDS_58"});
}

TEST_F(Commands, OptionBlockTextsAndValues) {
  Open(WithId(0x0401, 1));
  std::array<uint8_t, 56> block{};
  // Each byte tells its own offset, so a shifted read shows at once: reading from 6, out[1] must
  // be block[7], which is A7.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(0xA0 + i);
  block[6] = 0;  // options not locked
  bench->module.SetOptionBlock(block);
  uint8_t out[56] = {};
  EXPECT_EQ(link().ReadOptions(6, 50, out), lrOk);
  // The offset is two hex digits filled with a zero, the length two places filled with a blank: 50
  // is 32, while 8 further down is sent as " 8".
  EXPECT_EQ(Sent().back(), "RO0632");
  EXPECT_EQ(out[0], 0x00);
  EXPECT_EQ(out[1], 0xA7);
  EXPECT_EQ(out[49], 0xA0 + 55);
  EXPECT_EQ(link().ReadOptions(0, 8, out), lrOk);
  EXPECT_EQ(Sent().back(), "RO00 8");
  const uint8_t mac[6] = {0x02, 0xAB, 0xCD, 0xEF, 0x01, 0x23};
  // -42 is no offset but selects the write of the MAC address. The command then carries "feef"
  // where offset and length would stand, and the six bytes land at the start of the block.
  EXPECT_EQ(link().WriteOptions(-42, 6, mac), lrOk);
  EXPECT_EQ(Sent().back(), "WOfeef02abcdef0123");
  EXPECT_EQ(bench->module.option_block()[1], 0xAB);
  const uint8_t two[2] = {1, 2};
  // Offset 18 is hex 12, the length is " 2", then the data follows as 0102.
  EXPECT_EQ(link().WriteOptions(18, 2, two), lrOk);
  EXPECT_EQ(Sent().back(), "WO12 20102");
  // 57 bytes are one more than the block holds. The call is refused before sending, so the last
  // command is still the previous one.
  std::vector<uint8_t> big(57, 0);
  EXPECT_EQ(link().WriteOptions(0, 57, big.data()), lrParameter);
  EXPECT_EQ(Sent().back(), "WO12 20102");
}

TEST_F(Commands, AShortOrMalformedOptionReplyIsAnError) {
  Open(WithId(0x0401, 1));
  // The nines show whether a bad reply touches the buffer. Four bytes need eight digits: "0102" is
  // too short, and "01x20304" has the right length but a wrong character. Even its valid first
  // byte must not be stored.
  uint8_t out[4] = {9, 9, 9, 9};
  bench->module.AddFault({SerialFaultKind::Payload, "RO", 1, 0, "", {}, "0102\r"});
  EXPECT_EQ(link().ReadOptions(0, 4, out), lrErrorReply);
  bench->module.AddFault({SerialFaultKind::Payload, "RO", 1, 0, "", {}, "01x20304\r"});
  EXPECT_EQ(link().ReadOptions(0, 4, out), lrErrorReply);
  EXPECT_EQ(out[0], 9);
}

TEST_F(Commands, OptionsOverEthernetAreBroadcast) {
  Open(WithId(0x0401, 1));
  bench->SelectEthernet();
  bench->socket.broadcast = link().options().broadcast_address;
  uint8_t out[8];
  EXPECT_EQ(link().ReadOptions(0, 8, out), lrOk);
  const auto& s = bench->socket.sent.back();
  EXPECT_EQ(s.to, (Ipv4{255, 255, 255, 255}));
  // The request has a fixed size: eight bytes are asked for, yet 265 go out. The information
  // request below has the same 11 bytes of frame around a body of 34.
  EXPECT_EQ(s.data.size(), 11u + 4u + 250u);
  EXPECT_EQ(out[0], bench->module_config().eth.mac[0]);
  uint8_t info[24];
  EXPECT_EQ(link().UdpGetInfo(info), lrOk);
  EXPECT_EQ(bench->socket.sent.back().data.size(), 11u + 34u);
  // The interpreter id is stored high byte first at offsets 22 and 23.
  EXPECT_EQ(info[22] << 8 | info[23], 0x4711);
}

// One start takes three commands: detection, GO, and a second detection that confirms what is
// running now. The type and the unit kind are known to the link afterwards.
TEST_F(Commands, StartInterpreterAndBootloader) {
  Open(WithId(0x0201, 0, false));
  EXPECT_EQ(link().StartInterpreter(true), 0);
  EXPECT_EQ(bench->ui.Keys(), std::vector<std::string>{"IDS_40"});
  Open(WithId(0x0201, 0));
  EXPECT_EQ(link().StartInterpreter(true), 1);
  EXPECT_EQ(link().hardware_type(), 2);
  EXPECT_FALSE(link().IsOrskaUnit());
  EXPECT_EQ(link().StartInterpreter(true), 1);  // already running: nothing more is sent
  EXPECT_EQ(Sent(), (std::vector<std::string>{"GP01", "GO", "GP01"}));
  Open(WithId(0x0401, 1));
  EXPECT_EQ(link().StartBootloader(), 1);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"GP01", "GB"}));
  EXPECT_EQ(bench->module.mode(), 0);
}

TEST_F(Commands, StartInterpreterOverEthernet) {
  Open(WithId(0x0401, 0));
  bench->SelectEthernet();
  bench->link->SetComm(bench->port.device);  // back to serial, to read the mode
  bench->SelectEthernet();
  EXPECT_EQ(link().StartInterpreter(true), 1);
  EXPECT_TRUE(link().IsOrskaUnit());
  EXPECT_EQ(Sent().back(), "GO");
}

TEST_F(Commands, ResetOfAnEightBitModule) {
  Open(WithId(0x0201, 1));
  bench->module.SetPin("ab$$$$");
  // Only the first question is answered with no, and that call must send nothing, not even a
  // detection. With no answers left the second question counts as confirmed, so IDS_78 appears
  // twice and IDS_84 only once.
  bench->ui.answers = {false};
  EXPECT_FALSE(link().ResetModule());
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(link().ResetModule());
  EXPECT_EQ(Sent(), (std::vector<std::string>{"GP01", "KP", "RE", "RL"}));
  EXPECT_EQ(bench->module.pin(), "");
  EXPECT_EQ(bench->ui.Keys(), (std::vector<std::string>{"IDS_78", "IDS_78", "IDS_84"}));
}

// Here the link first switches to the bootloader with GB and then sends RD; KP, RE and RL are not
// used. The port has to be open at the end so that work can go on.
TEST_F(Commands, ResetOfTheThirtyTwoBitModuleGoesThroughItsBootloader) {
  Open(WithId(0x0401, 1));
  EXPECT_TRUE(link().ResetModule());
  EXPECT_EQ(Sent(), (std::vector<std::string>{"GP01", "GP01", "GB", "RD"}));
  EXPECT_EQ(bench->ui.Keys(), (std::vector<std::string>{"IDS_78", "IDS_84"}));
  EXPECT_TRUE(bench->port.IsOpen());
}

TEST_F(Commands, ResetOverEthernetIsCommandSeven) {
  Open(WithId(0x0401, 0));
  bench->SelectEthernet();
  EXPECT_TRUE(link().ResetModule());
  // Byte 8 of the datagram holds the command number.
  EXPECT_EQ(bench->socket.sent.back().data[8], 7);
}

TEST_F(Commands, BreakpointTableText) {
  Open(WithId(0x0201, 1));
  // The flag goes both ways: the caller sets it when the table has changed, and a successful
  // transfer clears it.
  bool changed = true;
  int id = 0;
  EXPECT_EQ(link().SetBreakpoints({0x1234, 0x20}, changed, id), 1);
  EXPECT_EQ(Sent().back(), "SB 02 001234 000020");
  // Five characters for "SB 02" and seven for each address, a blank and six digits: 5 + 2 * 7 =
  // 19.
  EXPECT_EQ(Sent().back().size(), 19u);
  EXPECT_FALSE(changed);
  EXPECT_EQ(bench->module.breakpoints(), (std::vector<uint32_t>{0x1234, 0x20}));
  bench->module.ClearCommands();
  // The table does differ from the last one, but the flag alone decides. A caller that edits
  // breakpoints without setting it gets 1 and the module keeps the old table.
  EXPECT_EQ(link().SetBreakpoints({0x1}, changed, id), 1);  // unchanged: nothing is sent
  EXPECT_TRUE(Sent().empty());
}

// An answer from the bootloader does not count as success. The link detects the unit again, starts
// the interpreter and repeats the same table, and only then clears the flag.
TEST_F(Commands, BreakpointsAnsweredByTheBootloaderAreSentAgain) {
  Open(WithId(0x0201, 0));
  bool changed = true;
  int id = 0;
  EXPECT_EQ(link().SetBreakpoints({0x10}, changed, id), 1);
  EXPECT_EQ(Sent(),
            (std::vector<std::string>{"GP01", "SB 01 000010", "GP01", "GO", "SB 01 000010"}));
  EXPECT_FALSE(changed);
}

TEST_F(Commands, AFailedBreakpointTableIsReportedAndStaysToBeSent) {
  Open(WithId(0x0201, 1));
  bench->module.AddFault({SerialFaultKind::ErrorTail, "SB", 1, 0, "?I", {}, ""});
  bool changed = true;
  int id = 0;
  EXPECT_EQ(link().SetBreakpoints({0x10}, changed, id), 0);
  // The flag stays set after a failure, so the next call sends the table again.
  EXPECT_TRUE(changed);
  EXPECT_EQ(bench->ui.Keys(), std::vector<std::string>{"IDS_60"});
}

TEST_F(Commands, RunProgramAndItsStatusLine) {
  Open(WithId(0x0201, 1));
  bool changed = true;
  int id = 0;
  link().SetBreakpoints({0x1a2}, changed, id);
  bench->output.clear();
  EXPECT_TRUE(link().RunProgram(1, 0));
  EXPECT_EQ(Sent().back(), "GO 01 00");
  // The break line arrives a little after the command's reply, so virtual time must pass before
  // polling can find it.
  bench->clock.SleepMs(10);
  link().PollModuleOutput();
  EXPECT_EQ(bench->output, "#!BREAK 1a2:3f0\r");
  EXPECT_EQ(bench->module.run_state(), "halted");
}

TEST_F(Commands, ALateStartLineInsideTheNextReplyGoesToTheOutput) {
  // The interpreter's start line arrives inside the reply of the command right after "GO".
  struct Case {
    const char* name;
    std::string echo;  // of the command after "GO"
    std::function<bool(Link&)> run;
  } cases[] = {
      {"breakpoints", "SB 01 000010\r",
       [](Link& l) {
         bool changed = true;
         int id = 0;
         return l.SetBreakpoints({0x10}, changed, id) == 1 && !changed;
       }},
      {"run", "GO 00 00\r", [](Link& l) { return l.RunProgram(0, 0); }},
  };
  for (const Case& c : cases) {
    // The line is put before the echo, right after it, and four characters into what follows. For
    // the breakpoint command, whose echo has 13 characters, these are positions 0, 13 and 17.
    for (size_t at : {size_t{0}, c.echo.size(), c.echo.size() + 4}) {
      // Mode 0 makes the command start the interpreter first, which is what produces the start
      // line.
      ModuleConfig cfg = WithId(0x0201, 0);
      cfg.late_start_line_at = at;
      Open(cfg);
      EXPECT_TRUE(c.run(link())) << c.name << " " << at;
      // The line must be cut out of the reply without damage to either: the command succeeds with
      // no message, and the output gets the line once and whole.
      EXPECT_TRUE(bench->ui.messages.empty()) << c.name << " " << at;
      bench->clock.SleepMs(10);
      link().PollModuleOutput();
      EXPECT_EQ(bench->output, "#!START4\r") << c.name << " " << at;
    }
  }
}

TEST_F(Commands, AFailedRunCommandIsReported) {
  Open(WithId(0x0201, 1));
  // The blank after GO limits the fault to the run command; the bare GO that starts the
  // interpreter does not match.
  bench->module.AddFault({SerialFaultKind::ErrorTail, "GO ", 1, 0, "?B", {}, ""});
  EXPECT_FALSE(link().RunProgram(3, 1));
  EXPECT_EQ(Sent().back(), "GO 03 01");
  EXPECT_EQ(bench->ui.Keys(), std::vector<std::string>{"IDS_155"});
}

// Memory, breakpoint and run commands use capital hex digits, flash and option commands small
// ones. The values are chosen to contain letters, since digits alone would not show a change of
// case.
TEST_F(Commands, HexLettersKeepTheirCaseOnTheWire) {
  Open(WithId(0x0101, 1));
  uint8_t b[12];
  ASSERT_EQ(link().ReadMemory(0xABC0, 10, b), kMemOk);
  EXPECT_EQ(Sent().back(), "RR ABC0 000A");
  bool changed = true;
  int id = 0;
  ASSERT_EQ(link().SetBreakpoints({0xABCDEF}, changed, id), 1);
  EXPECT_EQ(Sent().back(), "SB 01 ABCDEF");
  std::vector<uint8_t> image(0x1B * 128 + 1024, 0x5A);
  // The range from 0x1A * 128 to 0x1B * 128 is exactly one block of 128 bytes, number 26, sent as
  // 001a.
  ASSERT_EQ(link().WriteFlash(0x0101, image, 0x1A * 128, 0x1B * 128), 1);
  EXPECT_EQ(Sent().back().substr(0, 6), "WF001a");
  const uint8_t opt[1] = {0xAB};
  EXPECT_EQ(link().WriteOptions(0x2A, 1, opt), lrOk);
  EXPECT_EQ(Sent().back(), "WO2a 1ab");
  EXPECT_EQ(link().ReadOptions(0x0A, 0x0C, b), lrOk);
  EXPECT_EQ(Sent().back(), "RO0a c");
  ASSERT_EQ(link().RunProgram(0x0B, 0x0C), true);
  EXPECT_EQ(Sent().back(), "GO 0B 0C");
}

TEST_F(Commands, EachCommandWaitsItsOwnTimeOut) {
  struct Case {
    const char* prefix;
    int timeout;
    std::function<bool(Link&)> run;
  } cases[] = {
      {"GP05", 500, [](Link& l) { return l.GetParam(5) >= 0; }},
      {"GO", 1000, [](Link& l) { return l.StartInterpreter(false) == 1; }},
      {"RR", 500,
       [](Link& l) {
         uint8_t b[2];
         // Without this the value could come from the cache and no command would go out to be
         // timed.
         l.ClearMemoryCache();
         return l.ReadMemory(0x10, 2, b) == kMemOk;
       }},
      {"WR", 500,
       [](Link& l) {
         uint8_t b[1] = {0x42};
         l.ClearMemoryCache();
         return l.WriteMemory(0x10, 1, b) == 1;
       }},
      {"RO", 500,
       [](Link& l) {
         uint8_t b[2];
         return l.ReadOptions(0, 2, b) == lrOk;
       }},
      {"WF", 5000,
       [](Link& l) {
         std::vector<uint8_t> img(256, 1);
         return l.WriteFlash(0x0201, img, 0, 256) == 1;
       }},
  };
  // A reply 1 ms before the limit must be accepted and one 1 ms after it refused, which pins the
  // limit from both sides. The late case delays each attempt (-1), so a repeated command cannot
  // succeed either, and it gets a new bench so that nothing of the first half remains.
  for (const Case& c : cases) {
    Open(WithId(0x0201, 0));
    bench->module.AddFault({SerialFaultKind::Delay, c.prefix, 1, c.timeout - 1, "", {}, ""});
    EXPECT_TRUE(c.run(link())) << c.prefix << " just in time";
    Open(WithId(0x0201, 0));
    bench->module.AddFault({SerialFaultKind::Delay, c.prefix, -1, c.timeout + 1, "", {}, ""});
    EXPECT_FALSE(c.run(link())) << c.prefix << " too late";
  }
}

// Code 0 is success and code 5 has no text, so neither may open an empty box. Code 4 then proves
// that messages do appear.
TEST_F(Commands, NoMessageForSuccessOrTheMissingCodeFive) {
  Open();
  link().ShowLinkError(0);
  link().ShowLinkError(5);
  EXPECT_TRUE(bench->ui.messages.empty());
  link().SetLanguage(Language::English);
  link().ShowLinkError(4);
  ASSERT_EQ(bench->ui.messages.size(), 1u);
  EXPECT_EQ(bench->ui.messages[0].text, "wrong interface");
  EXPECT_EQ(bench->ui.messages[0].kind, BoxKind::Error);
}
