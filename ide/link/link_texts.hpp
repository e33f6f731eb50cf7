// The link's own message texts by IDS key, in German and English.
#pragma once

#include <span>
#include <string>

namespace tarn::link {

enum class Language { German, English };

// One entry of a text table: the key, the German text and the English text ("" for the
// German one).
struct TextEntry {
  const char* key;
  const char* german;
  const char* english;
};

// The entry of a key in a table, none for an unknown key.
const TextEntry* FindText(std::span<const TextEntry> table, const std::string& key);
// The text of a key in a table in the given language, as LinkText does for the link's table.
std::string TableText(std::span<const TextEntry> table, const std::string& key, Language lang);

// Text of a key in the given language; the German text when the English one is empty;
// an empty text for an unknown key.
std::string LinkText(const std::string& key, Language lang);

// True when the table holds the key.
bool HasLinkText(const std::string& key);

// printf-style formatting into a std::string (no fixed buffer).
std::string FormatText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tarn::link
