// A LinkSettingsStore held in memory (tests, and a link without a settings file).
#pragma once

#include <map>

#include "link_settings.hpp"

namespace tarn::link {

class MemorySettingsStore : public LinkSettingsStore {
 public:
  std::optional<std::string> ReadString(const std::string& key) override {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  void WriteString(const std::string& key, const std::string& value) override {
    values[key] = value;
  }

  std::map<std::string, std::string> values;
};

}  // namespace tarn::link
