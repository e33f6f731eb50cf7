// One Ethernet module as the UDP search finds it, and the datagram layout of the UDP link.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarn::link {

constexpr uint8_t kUdpMagicHi = 0x13;
constexpr uint8_t kUdpMagicLo = 0x59;
constexpr size_t kUdpHeaderSize = 11;
constexpr uint16_t kDefaultModulePort = 50234;
constexpr size_t kSearchDatagramSize = 37;
// The UDP command that switches a unit whose interpreter runs to its bootloader (the serial
// link's "GB"): the switch of a unit reached over Ethernet goes over Ethernet.
constexpr int kUdpStartBootloader = 9;

// 32 bytes as the search builds it; numbers in host order.
struct TEthDevice {
  std::array<uint8_t, 6> mac{};
  std::array<uint8_t, 4> ip{};  // a.b.c.d
  uint16_t hardware_id = 0;
  uint16_t bootloader_version = 0;
  uint16_t interpreter_version = 0;
  std::array<char, 16> name{};  // NUL-terminated, byte 15 always 0

  bool operator==(const TEthDevice&) const = default;
};

// The 37-byte search request: magic, zero MAC, command 1, the rest zero.
std::vector<uint8_t> BuildSearchRequest();

// A device from a search reply; none unless it holds at least 37 bytes and the magic.
std::optional<TEthDevice> ParseSearchReply(const uint8_t* data, size_t len);

// The search reply a module sends for a device (the inverse of ParseSearchReply).
std::vector<uint8_t> BuildSearchReply(const TEthDevice& dev, uint8_t link_mode);

}  // namespace tarn::link
