/*
 * Converts between text and its decimal character codes, in both directions.
 */
#include "terminal_fields.hpp"

namespace tarn::link {

std::string CodesOf(std::u16string_view chars) {
  std::string out;
  for (char16_t c : chars) {
    out += std::to_string(static_cast<unsigned>(c));
    out += ' ';
  }
  return out;
}

std::u16string CharsOf(std::string_view codes) {
  std::u16string out;
  size_t i = 0;
  while (i < codes.size() && out.size() < kMaxCodeChars) {
    if (codes[i] < '0' || codes[i] > '9') {
      ++i;
      continue;
    }
    unsigned v = 0;
    // Masking at each digit keeps v below 65536, so the multiplication cannot overflow: 65601 ends
    // as 65, an "A".
    for (; i < codes.size() && codes[i] >= '0' && codes[i] <= '9'; ++i)
      v = (v * 10 + static_cast<unsigned>(codes[i] - '0')) & 0xFFFF;
    out += static_cast<char16_t>(v);
  }
  return out;
}

}  // namespace tarn::link
