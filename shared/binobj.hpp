#pragma once
// binobj: a growable byte buffer. The compiler assembles every output in one (code, data
// area, symbol file, linked image); the environment holds the symbol file in one.
//
// The buffer exclusively owns its storage. Pointers from data() and end() are valid only
// until the next operation that may grow the buffer. Allocation trouble is never thrown:
// the operation reports false, appends nothing, and the fault log (when installed)
// receives one line at level 4.

#include <cstdint>
#include <string>

class binobj {
 public:
  // Fields are public: the writers and the link step read them directly.
  unsigned char* buf = nullptr;  // owned storage; null until the first growth
  int capacity = 0;              // bytes of storage held
  int len = 0;                   // bytes of content, at the start of the storage
  int granularity = 8192;        // growth step; 0 or below means "exactly what is needed"

  binobj() = default;
  ~binobj();
  binobj(const binobj&) = delete;
  binobj& operator=(const binobj&) = delete;
  binobj(binobj&& other) noexcept;
  binobj& operator=(binobj&& other) noexcept;

  // Frees any storage; size > 0 allocates exactly size bytes. Length 0, step := step.
  bool init(int size, int step);
  void set_granularity(int step) { granularity = step; }
  // Makes room for n more bytes behind the content (growth rule in the .cpp).
  bool reserve(int n);

  bool put8(unsigned b);
  bool put16(unsigned v);          // low byte first
  bool put32(std::uint32_t v);     // low byte first
  bool fill(unsigned b, int n);    // n copies of the byte b
  bool put_string(const char* s);  // with its terminating zero byte; null counts as ""
  bool put_bytes(const void* p, int n);
  // Inserts n bytes at offset pos. n <= 0, pos < 0 or pos >= length: nothing happens
  // (inserting at the end is not an append).
  bool insert(int pos, const void* p, int n);

  void clear() { len = 0; }
  // Drops everything from position n on (nothing when n is not inside the content).
  void cut_to(int n) {
    if (n >= 0 && n < len) len = n;
  }
  void release();
  // Writes the content to path (created or truncated). Returns the length written,
  // -1 when the file cannot be opened, -2 when fewer bytes than the length were written.
  int write_file(const std::string& path) const;

  int length() const { return len; }
  unsigned char* data() { return buf; }
  const unsigned char* data() const { return buf; }
  unsigned char* end() { return buf ? buf + len : nullptr; }
  const unsigned char* end() const { return buf ? buf + len : nullptr; }

  // Rounding of an allocation size n to a step g: n <= 0 gives 0 (nothing to allocate);
  // g <= 0 gives exactly n; n <= 1 gives g; otherwise the smallest multiple of g that
  // holds n. Computed in 64 bits so that the caller can check it against INT_MAX.
  static std::int64_t rounded_size(std::int64_t n, std::int64_t g);

  // Where allocation failures are reported (level 4). The compiler points this at its
  // log; by default nothing is reported.
  using fault_log_fn = void (*)(int level, const char* text);
  static void set_fault_log(fault_log_fn fn);

 private:
  bool append(const void* p, int n);
  bool grow_to(std::int64_t needed);
};
