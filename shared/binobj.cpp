/*
 * Grows one owned byte block, adds to its end or middle and writes it to a file. append is the
 * common path of the put methods: it asks reserve for room, and reserve leaves growth to grow_to.
 * len moves only once the bytes are in place, so a failed append, fill or insert leaves the
 * content as it was. Growth is computed in 64 bits and refused above INT_MAX. Allocation failures
 * go to fault_log, which the whole process shares.
 */
#include "binobj.hpp"

#include "heap.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

binobj::fault_log_fn fault_log = nullptr;

void report_fault(const std::string& text) {
  if (fault_log) fault_log(4, text.c_str());
}

void report_alloc_failure(std::int64_t bytes) {
  report_fault("Error BinObj - Cannot allocate " + std::to_string(bytes) + " bytes!");
}

// True when p points into [begin, begin + n).
bool points_into(const void* p, const unsigned char* begin, int n) {
  if (!p || !begin || n <= 0) return false;
  auto* q = static_cast<const unsigned char*>(p);
  return q >= begin && q < begin + n;
}

}  // namespace

void binobj::set_fault_log(fault_log_fn fn) {
  fault_log = fn;
}

std::int64_t binobj::rounded_size(std::int64_t n, std::int64_t g) {
  if (n <= 0) return 0;
  if (g <= 0) return n;
  if (n <= 1) return g;
  // With g = 8192, n = 8192 gives 8192 * (8191 / 8192 + 1) = 8192, while n = 8193 gives 16384.
  return g * ((n - 1) / g + 1);
}

binobj::~binobj() {
  tarn::heap_free(buf);
}

binobj::binobj(binobj&& other) noexcept
    : buf(other.buf), capacity(other.capacity), len(other.len), granularity(other.granularity) {
  // The source becomes an empty buffer that keeps its granularity and can be used again; with buf
  // left set, both destructors would free the same block.
  other.buf = nullptr;
  other.capacity = 0;
  other.len = 0;
}

binobj& binobj::operator=(binobj&& other) noexcept {
  if (this != &other) {
    tarn::heap_free(buf);
    buf = other.buf;
    capacity = other.capacity;
    len = other.len;
    granularity = other.granularity;
    other.buf = nullptr;
    other.capacity = 0;
    other.len = 0;
  }
  return *this;
}

bool binobj::init(int size, int step) {
  // The old content goes first, so a failed allocation leaves an empty buffer with the new step.
  release();
  granularity = step;
  if (size <= 0) return true;
  auto* p = static_cast<unsigned char*>(tarn::heap_alloc(static_cast<std::size_t>(size)));
  if (!p) {
    report_alloc_failure(size);
    return false;
  }
  buf = p;
  capacity = size;
  return true;
}

void binobj::release() {
  tarn::heap_free(buf);
  buf = nullptr;
  capacity = 0;
  len = 0;
}

// Makes the capacity at least `needed` bytes (needed > capacity).
bool binobj::grow_to(std::int64_t needed) {
  if (needed > INT_MAX) {
    // The content would no longer be countable in an int.
    report_alloc_failure(needed);
    return false;
  }
  if (!buf) {
    std::int64_t size = rounded_size(needed, granularity);
    // Rounding can pass INT_MAX although needed does not: 2147483647 with a step of 8192 gives
    // 2147483648, so the exact size is taken.
    if (size > INT_MAX) size = needed;
    auto* p = static_cast<unsigned char*>(tarn::heap_alloc(static_cast<std::size_t>(size)));
    if (!p) {
      report_alloc_failure(size);
      return false;
    }
    buf = p;
    capacity = static_cast<int>(size);
    return true;
  }
  std::int64_t size =
      granularity > 0 ? std::int64_t(granularity) * ((needed - 1) / granularity + 1) : needed;
  if (size > INT_MAX) size = needed;
  // The result goes to p first; storing a null in buf would lose the block that still holds the
  // content.
  auto* p = static_cast<unsigned char*>(tarn::heap_realloc(buf, static_cast<std::size_t>(size)));
  if (!p) {
    // The old storage stays valid and keeps the content.
    report_fault("fatal BinObj realloc() error!\n");
    return false;
  }
  buf = p;
  capacity = static_cast<int>(size);
  return true;
}

bool binobj::reserve(int n) {
  if (n <= 0) return true;
  // Added in 64 bits, since len + n may exceed an int.
  std::int64_t needed = std::int64_t(len) + n;
  if (buf && needed <= capacity) return true;
  return grow_to(needed);
}

bool binobj::append(const void* p, int n) {
  if (n <= 0) return true;
  // A source inside our own storage would move with a reallocation: copy it first.
  if (points_into(p, buf, capacity)) {
    std::vector<unsigned char> copy(static_cast<const unsigned char*>(p),
                                    static_cast<const unsigned char*>(p) + n);
    // The copy lies outside buf, so this second call cannot come back here.
    return append(copy.data(), n);
  }
  if (!reserve(n)) return false;
  std::memcpy(buf + len, p, static_cast<std::size_t>(n));
  len += n;
  return true;
}

bool binobj::put8(unsigned b) {
  unsigned char v = static_cast<unsigned char>(b);
  return append(&v, 1);
}

bool binobj::put16(unsigned v) {
  // 0x1234 is stored as 34 12 whatever the host's byte order; bits above the low 16 are dropped.
  unsigned char bytes[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  return append(bytes, 2);
}

bool binobj::put32(std::uint32_t v) {
  unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                            static_cast<unsigned char>(v >> 16),
                            static_cast<unsigned char>(v >> 24)};
  return append(bytes, 4);
}

bool binobj::fill(unsigned b, int n) {
  if (n <= 0) return true;
  if (!reserve(n)) return false;
  std::memset(buf + len, static_cast<unsigned char>(b), static_cast<std::size_t>(n));
  len += n;
  return true;
}

bool binobj::put_string(const char* s) {
  if (!s) s = "";
  std::size_t n = std::strlen(s) + 1;
  if (n > static_cast<std::size_t>(INT_MAX)) {
    report_alloc_failure(static_cast<std::int64_t>(n));
    return false;
  }
  return append(s, static_cast<int>(n));
}

bool binobj::put_bytes(const void* p, int n) {
  if (n <= 0 || !p) return true;
  return append(p, n);
}

bool binobj::insert(int pos, const void* p, int n) {
  if (n <= 0 || !p || pos < 0 || pos >= len) return true;
  // Needed even without growth: the shift below would move the source bytes before they are
  // copied.
  if (points_into(p, buf, capacity)) {
    std::vector<unsigned char> copy(static_cast<const unsigned char*>(p),
                                    static_cast<const unsigned char*>(p) + n);
    return insert(pos, copy.data(), n);
  }
  if (!reserve(n)) return false;
  // memmove, since the ranges may overlap: inserting 1 byte at 2 into 5 moves bytes 2 to 4 to
  // places 3 to 5, then fills place 2, and len becomes 6.
  std::memmove(buf + pos + n, buf + pos, static_cast<std::size_t>(len - pos));
  std::memcpy(buf + pos, p, static_cast<std::size_t>(n));
  len += n;
  return true;
}

int binobj::write_file(const std::string& path) const {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  std::size_t done = 0;
  const std::size_t total = static_cast<std::size_t>(len);
  while (done < total) {
    ssize_t w = ::write(fd, buf + done, total - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (w == 0) break;
    done += static_cast<std::size_t>(w);
  }
  // close can report a late write error, so -2 covers that too, even with the full length written.
  // What was written stays on disk.
  bool closed = ::close(fd) == 0;
  if (done < total || !closed) return -2;
  return len;
}
