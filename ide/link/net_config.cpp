#include "net_config.hpp"

#include <cctype>

namespace tarn::link {
namespace {

const TextEntry kTexts[] = {
    {"IDS_7", " ist ung\u00fcltig", "is not valid"},
    {"IDS_8",
     "Konnte Optionen nicht auf die Unit schreiben. M\u00f6glicherweise sind die Optionen "
     "gesperrt. In dem Fall Modul zur\u00fccksetzen.",
     "Could not write Options to Unit. Probably Options are locked. To unlock reset module!"},
    {"IDS_14", "Der Bootloader Port ist ung\u00fcltig", "Bootloader Port is not valid"},
    {"IDS_15", "Die MAC Adresse wirklich \u00e4ndern? Das Ger\u00e4t muss neu gesucht werden!",
     "Do you really want to change the MAC address? You need to re-search the device!"},
    {"IDS_19", "Es ist noch die Halvern Default MAC Adresse eingetragen. Bitte \u00e4ndern!",
     "The Halvern default MAC address is still entered here. Please change!"},
    {"IDS_21", "Speicher zul\u00e4ssig im Bereich (4-40kb)", "Choose a Memory range from (4-40kb)"},
    {"IDS_427", "Konfiguration bei dieser Unit nicht m\u00f6glich",
     "Configuration not possible with this Unit"},
};

// A run of decimal digits as a number, none when empty, too long or above `max`.
std::optional<unsigned> Decimal(std::string_view t, unsigned max) {
  if (t.empty() || t.size() > 5) return std::nullopt;
  unsigned v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > max) return std::nullopt;
  return v;
}

std::vector<std::string_view> Split(std::string_view t, char sep) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  for (;;) {
    size_t at = t.find(sep, from);
    parts.push_back(t.substr(from, at == std::string_view::npos ? at : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

std::string Ip(const OptionBlock& b, int at) {
  return FormatText("%03d.%03d.%03d.%03d", b[at], b[at + 1], b[at + 2], b[at + 3]);
}

bool IsHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

const std::vector<OptionSwitch>& OptionSwitches() {
  static const std::vector<OptionSwitch> kSwitches = {
      {"Ethernet Unterst\u00fctzung", "Ethernet Support", 0},
      {"Ping erlauben", "Allow Ping", -1},
      {"DHCP aktivieren", "Enable DHCP", -4},
      {"speichere DHCP Werte", "save DHCP settings", -5},
      {"kein Optionen Zugriff", "Lock Options access", 2},
      {"Autostart verhindern", "Disable Autostart", 3},
      {"2 Sek. Autostart Verz\u00f6gerung", "2 sec. Autostart Delay", 7},
      {"externes Stop verhindern", "Prohibit external  Program Stop", 6},
  };
  return kSwitches;
}

bool SwitchOn(const OptionBlock& block, int number) {
  const int n = number < 0 ? -number : number;
  const bool set = (block[6 + n / 8] >> (n % 8)) & 1;
  return number < 0 ? !set : set;
}

void SetSwitch(OptionBlock& block, int number, bool on) {
  const int n = number < 0 ? -number : number;
  if (number < 0) on = !on;
  const uint8_t bit = static_cast<uint8_t>(1u << (n % 8));
  if (on)
    block[6 + n / 8] |= bit;
  else
    block[6 + n / 8] &= static_cast<uint8_t>(~bit);
}

NetFields FieldsOf(const OptionBlock& b) {
  NetFields f;
  f.ip = Ip(b, 18);
  f.netmask = Ip(b, 22);
  f.gateway = Ip(b, 26);
  f.port = FormatText("%d", (b[30] << 8) | b[31]);
  size_t len = 0;
  while (len < 15 && b[32 + len] != 0) ++len;
  f.host.assign(reinterpret_cast<const char*>(&b[32]), len);
  f.memory = FormatText("%d", b[48] == 0 ? 4 : b[48]);
  f.mac = FormatMac({b[0], b[1], b[2], b[3], b[4], b[5]});
  for (const OptionSwitch& s : OptionSwitches()) f.switches.push_back(SwitchOn(b, s.number));
  return f;
}

NetWrite BlockOf(const NetFields& f) {
  NetWrite w;
  const auto& switches = OptionSwitches();
  for (size_t i = 0; i < switches.size() && i < f.switches.size(); ++i)
    SetSwitch(w.block, switches[i].number, f.switches[i]);
  const struct {
    const std::string& text;
    int at;
    const char* name;
  } addresses[] = {
      {f.ip, 18, "IP-Address"}, {f.netmask, 22, "Netmask"}, {f.gateway, 26, "Gateway"}};
  for (const auto& a : addresses) {
    if (auto ip = ParseIpv4(a.text))
      std::copy(ip->begin(), ip->end(), w.block.begin() + a.at);
    else
      w.errors.push_back(std::string(a.name) + "|IDS_7");
  }
  if (auto port = ParsePort(f.port)) {
    w.block[30] = static_cast<uint8_t>(*port >> 8);
    w.block[31] = static_cast<uint8_t>(*port);
  } else {
    w.errors.push_back("IDS_14");
  }
  for (size_t i = 0; i < 15 && i < f.host.size(); ++i)
    w.block[32 + i] = static_cast<uint8_t>(f.host[i]);
  w.block[47] = 0;
  if (auto mem = ParseMemory(f.memory))
    w.block[48] = static_cast<uint8_t>(*mem);
  else
    w.errors.push_back("IDS_21");
  return w;
}

std::optional<std::array<uint8_t, 4>> ParseIpv4(std::string_view text) {
  std::vector<std::string_view> parts = Split(text, '.');
  if (parts.size() != 4) return std::nullopt;
  std::array<uint8_t, 4> ip{};
  for (int i = 0; i < 4; ++i) {
    auto v = Decimal(parts[i], 255);
    if (!v || parts[i].size() > 3) return std::nullopt;
    ip[i] = static_cast<uint8_t>(*v);
  }
  return ip;
}

std::optional<uint16_t> ParsePort(std::string_view text) {
  // 0 is what a fresh unit holds: it is written back as read.
  auto v = Decimal(text, 65535);
  if (!v) return std::nullopt;
  return static_cast<uint16_t>(*v);
}

std::optional<int> ParseMemory(std::string_view text) {
  auto v = Decimal(text, 40);
  if (!v || *v < 4) return std::nullopt;
  return static_cast<int>(*v);
}

std::optional<MacAddress> ParseMac(std::string_view text) {
  std::vector<std::string_view> parts = Split(text, ':');
  if (parts.size() != 6) return std::nullopt;
  MacAddress mac{};
  for (int i = 0; i < 6; ++i) {
    std::string_view p = parts[i];
    if (p.empty() || p.size() > 2 || !IsHex(p[0]) || (p.size() == 2 && !IsHex(p[1])))
      return std::nullopt;
    mac[i] = static_cast<uint8_t>(std::stoul(std::string(p), nullptr, 16));
  }
  bool zero = true;
  for (uint8_t b : mac) zero = zero && b == 0;
  if (zero || (mac[0] & 0x01) != 0) return std::nullopt;  // broadcast is multicast too
  return mac;
}

std::string FormatMac(const MacAddress& m) {
  return FormatText("%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
}

FieldState TypeInto(GroupField kind, FieldState s, char typed) {
  const int period = kind == GroupField::Ip ? 4 : 3;
  const bool accepted = kind == GroupField::Ip ? (typed >= '0' && typed <= '9') : IsHex(typed);
  if (!accepted) return s;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(typed)));
  const int len = static_cast<int>(s.text.size());
  if (s.caret < 0) s.caret = 0;
  if (s.caret % period == period - 1) ++s.caret;
  if (s.caret >= len) {
    s.caret = len;
    return s;
  }
  s.text[static_cast<size_t>(s.caret)] = c;
  ++s.caret;
  if (s.caret < len && s.caret % period == period - 1) ++s.caret;
  return s;
}

FieldState Backspace(FieldState s) {
  if (s.caret > 0) --s.caret;
  return s;
}

bool AcceptsNumberKey(char typed) {
  return typed >= '0' && typed <= '9';
}

std::string NetConfigText(const std::string& key, Language lang) {
  return TableText(kTexts, key, lang);
}

}  // namespace tarn::link
