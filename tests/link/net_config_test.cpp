// The network configuration's rules without a window: option switches, the block the dialog
// writes and refuses, address parsing and the overtype editing of the IP and MAC fields.
#include <gtest/gtest.h>

#include "net_config.hpp"

using namespace tarn::link;

namespace {

// The block's layout: MAC at 0, switches at 6, IP at 18, netmask at 22, gateway at 26, port at 30
// with its high byte first (C4 3A is 50234), host name at 32, memory at 48. The EE bytes mark the
// parts the dialog does not show, so a test can see whether they are carried over.
OptionBlock SampleBlock() {
  OptionBlock b{};
  for (int i = 0; i < 6; ++i) b[i] = static_cast<uint8_t>(0x02 + i);
  b[6] = 0x01;  // Ethernet on, ping allowed (bit 1 clear), DHCP on (bit 4 clear)
  for (int i = 7; i < 18; ++i) b[i] = 0xEE;  // not shown: written back as zeros
  const uint8_t addr[] = {192, 168, 1, 10, 255, 255, 255, 0, 192, 168, 1, 1};
  std::copy(std::begin(addr), std::end(addr), b.begin() + 18);
  b[30] = 0xC4;
  b[31] = 0x3A;  // 50234
  const char name[] = "tarnis-module";
  // The closing zero is left out of the copy; the block starts as zeros, so the 13 characters are
  // followed by zeros up to byte 47.
  std::copy(name, name + sizeof name - 1, b.begin() + 32);
  b[48] = 0;
  for (int i = 49; i < 56; ++i) b[i] = 0xEE;
  return b;
}

}  // namespace

TEST(NetConfig, FieldsShowTheBlock) {
  NetFields f = FieldsOf(SampleBlock());
  EXPECT_EQ(f.ip, "192.168.001.010");
  EXPECT_EQ(f.netmask, "255.255.255.000");
  EXPECT_EQ(f.port, "50234");
  EXPECT_EQ(f.mac, "02:03:04:05:06:07");
  EXPECT_EQ(f.host, "tarnis-module");
  EXPECT_EQ(f.memory, "4");  // 0 shows as 4
  EXPECT_EQ(f.switches, (std::vector<bool>{true, true, true, true, false, false, false, false}));
}

TEST(NetConfig, SwitchesFollowTheirBitRule) {
  OptionBlock b{};
  // A negative number means the switch is on while that bit is clear, so -1 is bit 1 turned round.
  // Switching it off sets the bit and gives 02; bit 7 is then set and cleared without disturbing
  // it.
  EXPECT_TRUE(SwitchOn(b, -1));  // "Allow Ping" is on while bit 1 is clear
  SetSwitch(b, -1, false);
  EXPECT_EQ(b[6], 0x02);
  SetSwitch(b, 7, true);
  EXPECT_EQ(b[6], 0x82);
  SetSwitch(b, 7, false);
  EXPECT_EQ(b[6], 0x02);
}

// Only what the dialog shows survives: the unused bytes and the MAC come back as zeros. The 21
// characters of the host name are cut to 15, which leaves byte 47 as the closing zero, and 40 is
// the largest memory value accepted.
TEST(NetConfig, TheWrittenBlockRoundTripsWithZerosWhereNothingIsShown) {
  NetFields f = FieldsOf(SampleBlock());
  f.memory = "40";
  f.host = "a-very-long-host-name";
  NetWrite w = BlockOf(f);
  ASSERT_TRUE(w.ok());
  OptionBlock expect = SampleBlock();
  for (int i = 0; i < 6; ++i) expect[i] = 0;  // the MAC goes only through its own write
  for (int i = 7; i < 18; ++i) expect[i] = 0;
  for (int i = 49; i < 56; ++i) expect[i] = 0;
  expect[48] = 40;
  const char cut[] = "a-very-long-hos";
  std::copy(cut, cut + 15, expect.begin() + 32);
  expect[47] = 0;
  EXPECT_EQ(w.block, expect);
}

TEST(NetConfig, BadFieldsAreRefusedWithTheirMessages) {
  struct Case {
    const char* field;
    std::string value;
    std::vector<std::string> errors;
  };
  // An empty list means the value is accepted. The rows sit on the limits: port 0 and 65535 pass
  // and 70000 fails, memory 4 passes while 3 and 41 fail. Leading zeros are decimal, so 010 is
  // fine. Address errors name their field because the three share one message.
  const std::vector<Case> cases = {
      {"ip", "192.168.1.300", {"IP-Address|IDS_7"}},
      {"ip", "192.168.1", {"IP-Address|IDS_7"}},
      {"ip", "192.168.1.1.5", {"IP-Address|IDS_7"}},
      {"ip", "192.168.1.1x", {"IP-Address|IDS_7"}},
      {"ip", "-1.2.3.4", {"IP-Address|IDS_7"}},
      {"netmask", "255.255.255.", {"Netmask|IDS_7"}},
      {"gateway", " 1.2.3.4", {"Gateway|IDS_7"}},
      {"port", "70000", {"IDS_14"}},
      {"port", "0", {}},
      {"port", "", {"IDS_14"}},
      {"memory", "3", {"IDS_21"}},
      {"memory", "41", {"IDS_21"}},
      {"memory", "4", {}},
      {"port", "65535", {}},
      {"ip", "010.000.000.255", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.value);
    NetFields f = FieldsOf(SampleBlock());
    // A reference, so the assignment below changes `f` itself. The name is turned into a string
    // first, since comparing two char pointers would compare addresses and not text.
    std::string& field = std::string(c.field) == "ip"        ? f.ip
                         : std::string(c.field) == "netmask" ? f.netmask
                         : std::string(c.field) == "gateway" ? f.gateway
                         : std::string(c.field) == "port"    ? f.port
                                                             : f.memory;
    field = c.value;
    EXPECT_EQ(BlockOf(f).errors, c.errors);
  }
}

TEST(NetConfig, MacAddressesNeedSixGroupsAndAUnicastValue) {
  EXPECT_EQ(ParseMac("02:54:41:52:4E:01"), (MacAddress{0x02, 0x54, 0x41, 0x52, 0x4E, 0x01}));
  EXPECT_EQ(ParseMac("2:a:b:c:d:e"), (MacAddress{2, 10, 11, 12, 13, 14}));
  // In order: all zeros, broadcast, a multicast address (lowest bit of the first byte set), five
  // groups, seven groups, a letter outside hex, three digits in a group, and an empty group.
  for (const char* bad :
       {"00:00:00:00:00:00", "FF:FF:FF:FF:FF:FF", "01:00:5E:00:00:01", "02:54:41:52:4E",
        "02:54:41:52:4E:01:02", "02:54:41:52:4E:1G", "02:54:41:52:4E:123", "02:54::52:4E:01"})
    EXPECT_FALSE(ParseMac(bad).has_value()) << bad;
}

TEST(NetConfig, IpFieldIsEditedByOvertyping) {
  FieldState s{"192.168.001.010", 0};
  for (char c : std::string("10")) s = TypeInto(GroupField::Ip, s, c);
  EXPECT_EQ(s.text, "102.168.001.010");
  EXPECT_EQ(s.caret, 2);
  s = TypeInto(GroupField::Ip, s, '5');  // the last digit of a group: the caret passes the dot
  EXPECT_EQ(s.text, "105.168.001.010");
  EXPECT_EQ(s.caret, 4);
  s = TypeInto(GroupField::Ip, s, 'x');  // dropped
  EXPECT_EQ(s.text, "105.168.001.010");
  s = Backspace(s);  // onto the dot: typing there first steps past it
  EXPECT_EQ(s.caret, 3);
  s = TypeInto(GroupField::Ip, s, '2');
  // 268 is no valid group, but typing checks only the character. The range is checked when BlockOf
  // reads the field.
  EXPECT_EQ(s.text, "105.268.001.010");
  EXPECT_EQ(s.caret, 5);
  s.caret = 15;
  s = TypeInto(GroupField::Ip, s, '9');  // at the end: nothing to overtype
  EXPECT_EQ(s.text, "105.268.001.010");
}

TEST(NetConfig, MacFieldTakesHexDigitsInCapitals) {
  FieldState s{"02:54:41:52:4E:00", 0};
  // "a" and "b" fill the first group as capitals and the caret passes the colon to 3. "z" is
  // dropped without moving it, and "9" replaces the 5 there.
  for (char c : std::string("abz9")) s = TypeInto(GroupField::Mac, s, c);
  EXPECT_EQ(s.text, "AB:94:41:52:4E:00");
  EXPECT_EQ(s.caret, 4);
  EXPECT_FALSE(AcceptsNumberKey('x'));
  EXPECT_TRUE(AcceptsNumberKey('7'));
}
