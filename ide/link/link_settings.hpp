// Settings of the link: the stored port choice, and the network and timing options.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "eth_device.hpp"

namespace tarn::link {

constexpr const char* kActComKey = "\\MainForm.rsMainPropSaver\\Act_Com";
constexpr const char* kTermComKey = "\\MainForm.rsMainPropSaver\\Term_Com";

// The key store behind the stored ports ("Act_Com", "Term_Com"); a port is stored by name.
class LinkSettingsStore {
 public:
  virtual ~LinkSettingsStore() = default;
  virtual std::optional<std::string> ReadString(const std::string& key) = 0;
  virtual void WriteString(const std::string& key, const std::string& value) = 0;
};

struct LinkOptions {
  std::array<uint8_t, 4> broadcast_address{255, 255, 255, 255};
  uint16_t module_port = kDefaultModulePort;
  // "Trekbot USB Interface AutoConnect": pulse the reset lines before a second detection.
  bool reset_pulse_auto_connect = false;
  // Every time-out and pause of the link is multiplied by this (tests shorten them).
  double time_scale = 1.0;
};

}  // namespace tarn::link
