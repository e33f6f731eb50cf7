/*
 * Turns a message key into printable text by scanning the entry table, choosing a language column
 * and decoding its escapes. The free functions work on one global object, which holds the active
 * language; while it is absent, lookups use a constant English default. Text passes from the table
 * through the decoder into a fresh string, and ids_text then copies that into its shared result.
 */
#include "catalogue.hpp"

#include <algorithm>
#include <cstring>
#include <new>

message_catalogue* tsilangForm = nullptr;

namespace {

// The one result string of ids_text. Its capacity is reserved once for the longest
// text, so assigning a later result never moves the storage.
std::string& ids_result() {
  static std::string result = [] {
    std::string s;
    std::size_t longest = 0;
    for (const auto& e : catalogue_entries())
      longest = std::max({longest, std::strlen(e.german), std::strlen(e.english)});
    s.reserve(longest + 1);
    return s;
  }();
  return result;
}

int octal_digit(char c) {
  return c >= '0' && c <= '7' ? c - '0' : -1;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Each round takes one character, and a backslash also looks at the one after it. A backslash that
// ends the input is kept as it is.
std::string decode_escapes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i++];
    if (c != '\\' || i >= s.size()) {
      out += c;
      continue;
    }
    char e = s[i];
    switch (e) {
      case 'n':
        out += '\n';
        ++i;
        continue;
      case 'r':
        out += '\r';
        ++i;
        continue;
      case 't':
        out += '\t';
        ++i;
        continue;
      case 'v':
        out += '\v';
        ++i;
        continue;
      case 'a':
        out += '\a';
        ++i;
        continue;
      case 'b':
        out += '\b';
        ++i;
        continue;
      case 'f':
        out += '\f';
        ++i;
        continue;
      case '\\':
      case '"':
      case '\'':
      case '?':
        out += e;
        ++i;
        continue;
      default: break;
    }
    // The value is cut to one byte: \101 gives 65, while \777 gives 511, stored as 255.
    if (octal_digit(e) >= 0) {
      int value = 0;
      for (int k = 0; k < 3 && i < s.size() && octal_digit(s[i]) >= 0; ++k)
        value = value * 8 + octal_digit(s[i++]);
      out += static_cast<char>(value & 0xFF);
      continue;
    }
    // Without a hexadecimal digit after it, \x counts as unknown and stays as written. At most two
    // digits are taken, so \x41B gives byte 65 and then a plain B.
    if (e == 'x' && i + 1 < s.size() && hex_digit(s[i + 1]) >= 0) {
      ++i;  // the x
      int value = 0;
      for (int k = 0; k < 2 && i < s.size() && hex_digit(s[i]) >= 0; ++k)
        value = value * 16 + hex_digit(s[i++]);
      out += static_cast<char>(value);
      continue;
    }
    // Unknown escape: the backslash stays with the character (added next round).
    out += '\\';
  }
  return out;
}

// Linear search; with duplicate keys the first entry wins.
const catalogue_entry* find_catalogue_entry(std::string_view key) {
  for (const auto& e : catalogue_entries())
    if (key == e.key) return &e;
  return nullptr;
}

message_catalogue::message_catalogue() = default;

// Since only these two values get in, text can treat anything but German as English.
void message_catalogue::set_language(int lang) {
  if (lang == LANG_GERMAN || lang == LANG_ENGLISH) active = lang;
}

std::string message_catalogue::text(std::string_view key) const {
  const catalogue_entry* e = find_catalogue_entry(key);
  if (!e) return {};
  const char* stored = active == LANG_GERMAN ? e->german : e->english;
  if (!stored || !*stored) stored = e->german;
  return decode_escapes(stored ? stored : "");
}

// Repeated calls return the existing object with its language unchanged.
message_catalogue* create_catalogue() {
  if (!tsilangForm) tsilangForm = new (std::nothrow) message_catalogue();
  return tsilangForm;
}

// Clearing the pointer makes a second call do nothing and lets create_catalogue build a new
// object.
void destroy_catalogue() {
  delete tsilangForm;
  tsilangForm = nullptr;
}

void set_language(int lang) {
  if (tsilangForm) tsilangForm->set_language(lang);
}

int active_language() {
  return tsilangForm ? tsilangForm->language() : LANG_ENGLISH;
}

const char* ids_text(const char* key) {
  std::string& result = ids_result();
  if (!key) {
    result.clear();
    return result.c_str();
  }
  // Without a catalogue object the lookup is made as in English.
  static const message_catalogue english_default;
  const message_catalogue& cat = tsilangForm ? *tsilangForm : english_default;
  // The lookup finishes before the shared string changes, so key may itself point into an earlier
  // result.
  std::string text = cat.text(key);
  result.assign(text);  // fits the reserved capacity: decoding only shortens
  return result.c_str();
}

void ids_text_copy(std::string& destination, const char* key) {
  destination = ids_text(key);
}
