#include "module_output.hpp"

#include <QString>
#include <cctype>

#include "link_texts.hpp"

namespace tarn::debug {

using link::FormatText;

namespace {

// Reads a hexadecimal number as scanf's %x does (leading blanks, an optional 0x), at most
// `width` digits when width is not 0; the value keeps its low 32 bits.
bool ReadHex(std::string_view s, size_t& pos, uint32_t& value, size_t width = 0) {
  while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
  size_t start = pos;
  size_t limit = width ? std::min(s.size(), pos + width) : s.size();
  if (pos + 1 < limit && s[pos] == '0' && (s[pos + 1] == 'x' || s[pos + 1] == 'X') &&
      pos + 2 < limit && std::isxdigit(static_cast<unsigned char>(s[pos + 2])))
    pos += 2;
  uint32_t v = 0;
  size_t digits = 0;
  while (pos < limit && std::isxdigit(static_cast<unsigned char>(s[pos]))) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[pos])));
    v = v << 4 | static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    ++pos;
    ++digits;
  }
  if (digits == 0) {
    pos = start;
    return false;
  }
  value = v;
  return true;
}

bool Literal(std::string_view s, size_t& pos, char c) {
  if (pos < s.size() && s[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

void ModuleOutputScanner::ParseModuleMessage(std::string_view line, ScanResult& result) const {
  // The texts join the module's 8-bit output stream: Latin-1 like the bytes around them.
  auto text = [&](const char* key) {
    return QString::fromStdString(DebugText(key, lang_)).toLatin1().toStdString();
  };
  size_t pos = 0;
  if (StartsWith(line, "#!START")) {
    pos = 7;
    uint32_t kb = 0;
    if (!ReadHex(line, pos, kb)) return;
    result.output += FormatText(text("IDS_151").c_str(), static_cast<int>(kb));
    result.events.push_back({StatusEvent::Kind::Start, 0, 0, 0, 0, kb, true});
  } else if (StartsWith(line, "#!STOP")) {
    StatusEvent e{StatusEvent::Kind::Stop};
    uint32_t high = 0, low = 0;
    pos = 6;
    if (ReadHex(line, pos, high, 8) && ReadHex(line, pos, low, 8)) {
      e.value = static_cast<int64_t>(static_cast<uint64_t>(high) << 32 | low);
    } else if (pos = 7, StartsWith(line, "#!STOPM") && ReadHex(line, pos, low, 8)) {
      e.value = static_cast<int64_t>(low) * 10;
    } else {
      e.parsed = false;
    }
    if (e.parsed)
      result.output += FormatText(text("IDS_153").c_str(), static_cast<long long>(e.value));
    result.events.push_back(e);
  } else if (StartsWith(line, "#!BREAK")) {
    pos = 7;
    uint32_t address = 0, frame = 0;
    if (!ReadHex(line, pos, address) || !Literal(line, pos, ':') || !ReadHex(line, pos, frame))
      return;
    StatusEvent e{StatusEvent::Kind::Break};
    e.address = address;
    e.frame = frame;
    result.events.push_back(e);
  } else if (StartsWith(line, "#!ERR")) {
    pos = 5;
    uint32_t kind = 0, thread = 0, address = 0;
    // The kind counts as 0 when it does not read; the location is known only when the
    // address reads too.
    bool located = ReadHex(line, pos, kind) && Literal(line, pos, ',') &&
                   ReadHex(line, pos, thread) && Literal(line, pos, ',') &&
                   ReadHex(line, pos, address);
    StatusEvent e{StatusEvent::Kind::Error};
    e.parsed = located;
    e.error_kind = static_cast<int>(kind);
    e.thread = static_cast<int>(thread);
    e.address = address;
    int a = static_cast<int>(address), t = static_cast<int>(thread);
    switch (kind) {
      case 1: result.output += FormatText(text("IDS_158").c_str(), a); break;
      case 2: result.output += FormatText(text("IDS_159").c_str(), a, t); break;
      case 3: result.output += FormatText(text("IDS_160").c_str(), a); break;
      case 4: result.output += text("IDS_161"); break;
      case 5: result.output += FormatText(text("IDS_270").c_str(), a, t); break;
      default: break;
    }
    result.events.push_back(e);
  } else if (line == kResetBanner) {
    result.output += text("IDS_163");
    result.events.push_back({StatusEvent::Kind::Reset});
  } else if (line == "#!OK0\r") {
    result.output += "Bootloader ready\r\n";
    result.events.push_back({StatusEvent::Kind::Bootloader});
  }
}

ScanResult ModuleOutputScanner::Scan(std::string_view block) {
  pending_.append(block.data(), block.size());
  const std::string& p = pending_;
  ScanResult result;
  size_t i = 0;
  size_t n = p.size();
  while (i < n) {
    char c = p[i];
    // The LF of a CR LF pair: the CR already gave the line break.
    const bool lf_after_cr = after_cr_ && c == '\n';
    after_cr_ = false;
    if (lf_after_cr) {
      ++i;
      continue;
    }
    if (c == '\r') {
      result.output += "\r\n";
      after_cr_ = true;
      ++i;
      continue;
    }
    if (c != '#') {
      result.output += c;
      ++i;
      continue;
    }
    if (i + 1 == n) break;  // a '#' at the end may start a status line
    if (p[i + 1] != '!') {
      result.output += c;
      ++i;
      continue;
    }
    // "#!": a status line when a CR follows within the window.
    size_t cr = std::string::npos;
    size_t end = std::min(n, i + 2 + kStatusWindow);
    for (size_t k = i + 2; k < end; ++k) {
      if (p[k] == '\r') {
        cr = k;
        break;
      }
    }
    if (cr != std::string::npos) {
      ParseModuleMessage(std::string_view(p).substr(i, cr - i + 1), result);
      after_cr_ = true;  // a status line ends with its CR too
      i = cr + 1;
    } else if (end == n && n - (i + 2) < kStatusWindow) {
      break;  // the rest has not come yet
    } else {
      result.output += c;  // no CR in time: ordinary output, go on with the '!'
      ++i;
    }
  }
  pending_.erase(0, i);
  return result;
}

}  // namespace tarn::debug
