// The link's own message texts by IDS key, in German and English.
#pragma once

#include <string>

namespace tarn::link {

enum class Language { German, English };

// Text of a key in the given language; the German text when the English one is empty;
// an empty text for an unknown key.
std::string LinkText(const std::string& key, Language lang);

// True when the table holds the key.
bool HasLinkText(const std::string& key);

// printf-style formatting into a std::string (no fixed buffer).
std::string FormatText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tarn::link
