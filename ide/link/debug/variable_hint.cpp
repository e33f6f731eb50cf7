/*
 * Builds the hint text for a variable through one or two asynchronous memory reads. A plain value
 * takes one read and FormatValue; an array takes one read of its first elements; a pointer takes a
 * read of the pointer and then one of its target. The callbacks hold copies of all they need
 * except the port, which has to outlive the pending reads.
 */
#include "variable_hint.hpp"

#include <memory>

#include "byte_utils.hpp"
#include "link_texts.hpp"
#include "value_format.hpp"

namespace tarn::debug {

namespace {

using link::FormatText;

// Expects at least `count` elements in `bytes` for a non-character type, which the caller checks
// before calling. Three ints come out as "a = {1, 2, 3}", characters as plain text without quotes.
std::string ElementsText(const std::string& name, const TSymVar& v,
                         const std::vector<uint8_t>& bytes, int count, bool more, bool orska) {
  const bool is_char = v.type == kTypeChar || v.type == kTypeChar0;
  std::string text;
  if (is_char) {
    text = FormatText("%s = ", name.c_str());
    // The characters up to the first 0 byte, never beyond the elements read.
    for (int i = 0; i < count && i < static_cast<int>(bytes.size()) && bytes[i] != 0; ++i)
      text += static_cast<char>(bytes[i]);
    if (more) text += " ...";
    return text;
  }
  const int size = TypeSize(v.type);
  text = FormatText("%s = {", name.c_str());
  for (int i = 0; i < count; ++i) {
    if (i) text += ", ";
    text += FormatValue(v.type, bytes.data() + i * size, static_cast<size_t>(size), false, orska);
  }
  if (more) text += " ...";
  return text + "}";
}

}  // namespace

bool RequestVariableHint(DebugState& state, DebugPort& port, const std::string& name,
                         const std::string& path, int line,
                         std::function<void(const std::string&)> done) {
  if (!state.debug_mode || !state.halted) return false;
  const TSymVar* found = state.symbols().FindVariableAt(name, path, line, state.break_scope);
  // Refused before any read is started, so `done` is not called after a false return.
  if (!found || (found->flags & kVarFlash)) return false;
  const TSymVar v = *found;  // the reads may complete after a new symbol load
  const bool orska = port.IsOrskaUnit();
  const int size = TypeSize(v.type);
  if (!(v.flags & (kVarArray | kVarPointer))) {
    uint16_t address = state.VariableAddress(v, size, orska, true);
    port.ReadMemory(
        address, static_cast<uint32_t>(size),
        [name, v, size, orska, done](int r, const std::vector<uint8_t>& bytes) {
          if (r != 0 || bytes.size() < static_cast<size_t>(size)) return;
          done(FormatText("%s = %s", name.c_str(),
                          FormatValue(v.type, bytes.data(), bytes.size(), true, orska).c_str()));
        });
    return true;
  }
  const bool pointer = (v.flags & kVarPointer) != 0;
  // A pointer does not tell how many elements follow its target, so a fixed number is read and the
  // text ends in " ...".
  int count = kHintPointerElements;
  bool more = true;
  if (!pointer) {
    if (v.dims.size() != 1) return false;
    // An int array of 250 elements gives count 100, `more` true and a read of 200 bytes.
    count = std::min<int>(v.dims[0], kHintArrayElements);
    more = v.dims[0] > kHintArrayElements;
  }
  // For a pointer this is where the pointer itself is stored, not what it points to.
  const uint16_t address = state.VariableAddress(v, size, orska, false);
  const uint32_t bytes_wanted = static_cast<uint32_t>(count * size);
  // Shared by both paths; the pointer path copies it into its callback, as it runs after this
  // function has returned.
  auto read_elements = [&port, name, v, count, more, orska, bytes_wanted, done](uint16_t at) {
    port.ReadMemory(at, bytes_wanted,
                    [name, v, count, more, orska, bytes_wanted, done](
                        int r, const std::vector<uint8_t>& bytes) {
                      if (r != 0 || bytes.size() < bytes_wanted) return;
                      done(ElementsText(name, v, bytes, count, more, orska));
                    });
  };
  if (!pointer) {
    read_elements(address);
    return true;
  }
  const uint32_t width = orska ? 4 : 2;
  port.ReadMemory(
      address, width, [orska, width, read_elements](int r, const std::vector<uint8_t>& bytes) {
        if (r != 0 || bytes.size() < width) return;
        uint32_t target = bytes[0] | bytes[1] << 8;
        if (orska) {
          uint32_t raw = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                         static_cast<uint32_t>(bytes[2]) << 16 |
                         static_cast<uint32_t>(bytes[3]) << 24;
          target = link::SwapBytes32(raw);
          // Reads take a 16-bit address: 0x00012000 would be cut to 0x2000 and show unrelated
          // memory, so no hint is given.
          if (target > 0xFFFF) return;
        }
        read_elements(static_cast<uint16_t>(target));
      });
  return true;
}

}  // namespace tarn::debug
