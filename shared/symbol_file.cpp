/*
 * Parses nested, length-prefixed records by giving each level a bounded reader of its own. The top
 * loop cuts a record off the file, and the scope list and each scope cut theirs off that payload
 * in turn, so an inner length cannot reach past its parent. The first fault ends the parse with
 * false, and its text travels up unchanged. Whatever was parsed before the fault stays in the
 * output, so callers must check the return value before using it.
 */
#include "symbol_file.hpp"

#include <fstream>
#include <iterator>

namespace {

// A bounds-checked view of a byte range; every read fails cleanly at the end.
class byte_reader {
 public:
  byte_reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  // pos_ never passes n_, so the subtraction cannot wrap; the length checks below depend on that.
  size_t left() const { return n_ - pos_; }
  size_t pos() const { return pos_; }
  bool u8(uint8_t& v) {
    if (left() < 1) return false;
    v = p_[pos_++];
    return true;
  }
  bool u16(uint16_t& v) {
    if (left() < 2) return false;
    // Low byte first: the bytes 0x36 0x01 give 0x0136, which is 310.
    v = static_cast<uint16_t>(p_[pos_] | (p_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  bool u32(uint32_t& v) {
    if (left() < 4) return false;
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    v = static_cast<uint32_t>(p_[pos_]) | static_cast<uint32_t>(p_[pos_ + 1]) << 8 |
        static_cast<uint32_t>(p_[pos_ + 2]) << 16 | static_cast<uint32_t>(p_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  // A zero-terminated string; fails when no terminator lies inside the range.
  bool cstr(std::string& s) {
    // Without a terminator neither s nor the position changes. A terminator at the current
    // position gives an empty string.
    for (size_t i = pos_; i < n_; ++i) {
      if (p_[i] == 0) {
        s.assign(reinterpret_cast<const char*>(p_ + pos_), i - pos_);
        pos_ = i + 1;
        return true;
      }
    }
    return false;
  }
  // The next record: its tag and a reader over its payload (after the tag).
  bool chunk(uint16_t& tag, byte_reader& payload) {
    uint32_t len = 0;
    size_t start = pos_;
    // The length includes the tag, so 2 is the smallest valid value, and 5 means a tag and 3
    // payload bytes.
    if (!u32(len) || len < 2 || len > left()) {
      pos_ = start;
      return false;
    }
    u16(tag);
    payload = byte_reader(p_ + pos_, len - 2);
    // Steps over the whole payload whether or not the caller reads it, which is what lets unknown
    // tags be skipped.
    pos_ += len - 2;
    return true;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
};

bool fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

bool read_var(byte_reader& r, TSymVar& v, std::string* error) {
  if (!r.u16(v.type) || !r.u32(v.flags) || !r.u32(v.address))
    return fail(error, "variable record too short");
  // The dimensions lie between address and name only when this flag is set; read without it, the
  // first character of the name would be taken for the count.
  if (v.flags & 0x08) {  // MOD_ARRAY: dimension count and sizes
    uint8_t n = 0;
    if (!r.u8(n)) return fail(error, "variable record too short");
    // The count is a single byte, so a damaged file can ask for no more than 255 entries.
    v.dims.resize(n);
    for (auto& d : v.dims)
      if (!r.u16(d)) return fail(error, "variable record too short");
  }
  if (!r.cstr(v.name)) return fail(error, "variable name not terminated");
  return true;
}

bool read_scope(byte_reader& r, TSymScope& s, std::string* error) {
  if (!r.u16(s.first_line) || !r.u16(s.last_line) || !r.u8(s.file_index))
    return fail(error, "scope record too short");
  if (!r.cstr(s.name)) return fail(error, "scope name not terminated");
  // The variables follow up to the end of the scope record or the first record of another kind.
  while (r.left() > 0) {
    uint16_t tag = 0;
    byte_reader payload(nullptr, 0);
    if (!r.chunk(tag, payload)) return fail(error, "variable record length out of range");
    if (tag != SYM_VAR) break;
    TSymVar v;
    if (!read_var(payload, v, error)) return false;
    s.vars.push_back(std::move(v));
  }
  return true;
}

}  // namespace

bool read_symbol_file(const uint8_t* data, size_t len, symbol_file& out, std::string* error) {
  out = symbol_file{};
  byte_reader file(data, len);
  // Empty input is valid: the loop does not run, and both has_ flags stay false.
  while (file.left() > 0) {
    uint16_t tag = 0;
    byte_reader payload(nullptr, 0);
    if (!file.chunk(tag, payload)) return fail(error, "record length out of range");
    switch (tag) {
      case SYM_FILES: {
        out.has_files = true;
        out.files.clear();  // a later record replaces an earlier one
        std::string name;
        while (payload.left() > 0) {
          if (!payload.cstr(name)) return fail(error, "file name not terminated");
          out.files.push_back(name);
        }
        break;
      }
      case SYM_LINES: {
        out.has_lines = true;
        out.lines.clear();
        // An entry takes 1 + 2 + 2 + 1 = 6 bytes, so after this check the four reads below cannot
        // fail and their results are ignored.
        if (payload.left() % SYM_LINE_ENTRY_SIZE != 0)
          return fail(error, "line table length not a multiple of 6");
        while (payload.left() > 0) {
          TLineEntry e;
          uint16_t low = 0;
          uint8_t high = 0;
          payload.u8(e.file_index);
          payload.u16(e.line);
          payload.u16(low);
          payload.u8(high);
          // A low part of 0x2345 and a high byte of 0x01 give the address 0x012345.
          e.address = low | static_cast<uint32_t>(high) << 16;
          out.lines.push_back(e);
        }
        break;
      }
      case SYM_SCOPES: {
        out.scopes.clear();
        while (payload.left() > 0) {
          uint16_t inner = 0;
          byte_reader scope(nullptr, 0);
          if (!payload.chunk(inner, scope)) return fail(error, "scope record length out of range");
          if (inner != SYM_SCOPE) continue;  // unknown records inside the scope list are skipped
          TSymScope s;
          if (!read_scope(scope, s, error)) return false;
          out.scopes.push_back(std::move(s));
        }
        break;
      }
      default: break;  // unknown top-level records are skipped
    }
  }
  return true;
}

bool load_symbol_file(const std::string& path, symbol_file& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(error, "cannot open " + path);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) return fail(error, "cannot read " + path);
  return read_symbol_file(bytes.data(), bytes.size(), out, error);
}
