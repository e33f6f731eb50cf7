/*
 * Packs and unpacks the fixed-size search datagrams byte by byte, 16-bit numbers high byte first,
 * so the host's byte order does not matter. The parser and the reply builder share their offsets
 * and must be changed together; the link mode in byte 9 is written but not parsed.
 */
#include "eth_device.hpp"

#include <algorithm>

namespace tarn::link {

std::vector<uint8_t> BuildSearchRequest() {
  std::vector<uint8_t> d(kSearchDatagramSize, 0);
  d[0] = kUdpMagicHi;
  d[1] = kUdpMagicLo;
  d[8] = 1;
  return d;
}

std::optional<TEthDevice> ParseSearchReply(const uint8_t* data, size_t len) {
  // The length is tested first, so a short datagram is refused before its magic is read; bytes
  // beyond the 37th are ignored.
  if (len < kSearchDatagramSize || data[0] != kUdpMagicHi || data[1] != kUdpMagicLo)
    return std::nullopt;
  TEthDevice dev;
  std::copy(data + 2, data + 8, dev.mac.begin());
  std::copy(data + 11, data + 15, dev.ip.begin());
  // High byte first: 0x05 followed by 0x02 gives 0x0502.
  dev.hardware_id = static_cast<uint16_t>((data[15] << 8) | data[16]);
  dev.bootloader_version = static_cast<uint16_t>((data[17] << 8) | data[18]);
  dev.interpreter_version = static_cast<uint16_t>((data[19] << 8) | data[20]);
  std::copy(data + 21, data + 36, dev.name.begin());
  // Bytes 21 to 35 fill name[0] to name[14]; this ends even a name that uses all 15.
  dev.name[15] = 0;
  return dev;
}

std::vector<uint8_t> BuildSearchReply(const TEthDevice& dev, uint8_t link_mode) {
  std::vector<uint8_t> d(kSearchDatagramSize, 0);
  d[0] = kUdpMagicHi;
  d[1] = kUdpMagicLo;
  std::copy(dev.mac.begin(), dev.mac.end(), d.begin() + 2);
  d[8] = 1;
  d[9] = link_mode;
  std::copy(dev.ip.begin(), dev.ip.end(), d.begin() + 11);
  d[15] = static_cast<uint8_t>(dev.hardware_id >> 8);
  d[16] = static_cast<uint8_t>(dev.hardware_id);
  d[17] = static_cast<uint8_t>(dev.bootloader_version >> 8);
  d[18] = static_cast<uint8_t>(dev.bootloader_version);
  d[19] = static_cast<uint8_t>(dev.interpreter_version >> 8);
  d[20] = static_cast<uint8_t>(dev.interpreter_version);
  std::copy(dev.name.begin(), dev.name.begin() + 15, d.begin() + 21);
  return d;
}

}  // namespace tarn::link
