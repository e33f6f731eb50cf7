// The debugger's target memory, read and written through a cache of one word per address.
#include <algorithm>

#include "byte_utils.hpp"
#include "link.hpp"

namespace tarn::link {

constexpr uint16_t kUnknown = 0xFFFF;

void Link::ClearMemoryCache() {
  std::fill(mem_cache_.begin(), mem_cache_.end(), kUnknown);
}

int Link::ReadMemory(uint32_t address, uint32_t count, uint8_t* out) {
  if (mem_busy_) return kMemBusy;
  if (uint64_t{address} + count > 0x10000) return kMemRange;
  mem_busy_ = true;
  for (uint32_t done = 0; done < count;) {
    uint32_t n = std::min<uint32_t>(32, count - done);
    if (!ReadMemoryChunk(address + done, n, out + done)) {
      mem_busy_ = false;
      return kMemFailed;
    }
    done += n;
  }
  mem_busy_ = false;
  return kMemOk;
}

bool Link::ReadMemoryChunk(uint32_t a, uint32_t n, uint8_t* out) {
  uint32_t first = a + n, last = a;
  for (uint32_t i = a; i < a + n; ++i) {
    if (mem_cache_[i] == kUnknown) {
      if (first == a + n) first = i;
      last = i;
    }
  }
  if (first != a + n) {
    const uint32_t k = last - first + 1;
    if (ExecCommand(FormatText("RR %04X %04X", first, k), 500) != lrOk) return false;
    // One number per byte, three characters apart; the reply must hold them all.
    std::vector<uint16_t> values(k);
    for (uint32_t i = 0; i < k; ++i) {
      size_t pos = static_cast<size_t>(i) * 3;
      if (pos + 2 > reply_.size()) return false;
      std::optional<uint32_t> v = ParseHexExact(std::string_view(reply_).substr(pos, 2));
      if (!v) return false;
      values[i] = static_cast<uint16_t>(*v);
    }
    std::copy(values.begin(), values.end(), mem_cache_.begin() + first);
  }
  for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(mem_cache_[a + i] & 0xFF);
  return true;
}

int Link::WriteMemory(uint32_t address, uint32_t count, const uint8_t* bytes) {
  if (mem_busy_ || uint64_t{address} + count > 0x10000) return 0;
  mem_busy_ = true;
  for (uint32_t done = 0; done < count;) {
    uint32_t n = std::min<uint32_t>(40, count - done);
    if (!WriteMemoryChunk(address + done, n, bytes + done)) {
      mem_busy_ = false;
      return 0;
    }
    done += n;
  }
  mem_busy_ = false;
  return 1;
}

bool Link::WriteMemoryChunk(uint32_t a, uint32_t n, const uint8_t* bytes) {
  bool same = true;
  for (uint32_t i = 0; i < n && same; ++i) same = mem_cache_[a + i] == bytes[i];
  if (same) return true;
  std::string text = FormatText("WR %04X %04X", a, n);
  for (uint32_t i = 0; i < n; ++i) text += FormatText(" %02X", bytes[i]);
  if (ExecCommand(text, 500) != lrOk) return false;
  for (uint32_t i = 0; i < n; ++i) mem_cache_[a + i] = bytes[i];
  return true;
}

}  // namespace tarn::link
