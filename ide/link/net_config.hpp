// The Ethernet module's option block as the network configuration edits it: option switches,
// address fields and their checks, and the overtype editing of the IP and MAC fields.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link_texts.hpp"

namespace tarn::link {

constexpr int kOptionBlockSize = 56;
using OptionBlock = std::array<uint8_t, kOptionBlockSize>;
using MacAddress = std::array<uint8_t, 6>;

// The module's factory MAC address: a module that still carries it is warned about.
constexpr MacAddress kFactoryMac{0x02, 0x54, 0x41, 0x52, 0x4E, 0x00};

// One option switch: bit |number| of the option bits (from byte 6); a negative number is on
// while its bit is clear.
struct OptionSwitch {
  const char* german;
  const char* english;
  int number;
};
const std::vector<OptionSwitch>& OptionSwitches();
bool SwitchOn(const OptionBlock& block, int number);
void SetSwitch(OptionBlock& block, int number, bool on);

// The dialog's texts of a block.
struct NetFields {
  std::string ip, netmask, gateway, port, mac, host, memory;
  std::vector<bool> switches;  // in the order of OptionSwitches()
};
NetFields FieldsOf(const OptionBlock& block);

// What the dialog writes: the 56-byte block, or the errors that keep it from being written
// (message keys, IDS_7 preceded by the field's name).
struct NetWrite {
  OptionBlock block{};
  std::vector<std::string> errors;  // "IP-Address" + IDS_7 ..., IDS_14, IDS_21
  bool ok() const { return errors.empty(); }
};
NetWrite BlockOf(const NetFields& fields);

// Four decimal numbers 0 to 255 separated by '.', nothing else.
std::optional<std::array<uint8_t, 4>> ParseIpv4(std::string_view text);
// A decimal port 0 to 65535 (0 as a fresh unit holds it).
std::optional<uint16_t> ParsePort(std::string_view text);
// TCP/IP memory in kilobytes, 4 to 40.
std::optional<int> ParseMemory(std::string_view text);
// Six hexadecimal groups of one or two digits separated by ':'; not all zero, not the
// broadcast address, not a multicast address.
std::optional<MacAddress> ParseMac(std::string_view text);
std::string FormatMac(const MacAddress& mac);

// Overtype editing of a fixed pattern of digit groups: the IP fields (groups of 3 decimal
// digits, '.') and the MAC field (groups of 2 hexadecimal digits, ':').
enum class GroupField { Ip, Mac };
struct FieldState {
  std::string text;
  int caret = 0;
};
// A typed character: a digit (a hexadecimal one in the MAC field, capitalised) overwrites the
// character at the caret, after stepping over a separator; every other character is dropped.
FieldState TypeInto(GroupField kind, FieldState state, char typed);
// Backspace moves the caret one place left; nothing is deleted.
FieldState Backspace(FieldState state);
// The port and memory fields take digits only.
bool AcceptsNumberKey(char typed);

// The configuration dialog's own texts (IDS_7 ... IDS_21) and the main window's IDS_427.
std::string NetConfigText(const std::string& key, Language lang);

}  // namespace tarn::link
