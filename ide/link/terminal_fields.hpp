// The terminal window's two linked send fields: the text as characters and as decimal codes.
#pragma once

#include <string>
#include <string_view>

namespace tarn::link {

// At most this many characters come from the codes field.
constexpr size_t kMaxCodeChars = 126;

// "65 66 " for "AB": each 16-bit character's code and one blank.
std::string CodesOf(std::u16string_view chars);
// The characters of a codes text: each run of decimal digits is one character (its value
// modulo 65536, however long the run); everything else between runs is skipped.
std::u16string CharsOf(std::string_view codes);

}  // namespace tarn::link
