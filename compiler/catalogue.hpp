#pragma once
// The message catalogue: every text the compiler prints, by key ("IDS_15"), in German
// (language 1) and English (language 2).
//
// Texts are stored with C escape sequences, which the lookup decodes. A lookup of a key in
// the active language falls back to the German text when the active one is empty, and
// gives "" for a key that is not in the catalogue; it never fails.

#include <span>
#include <string>
#include <string_view>

constexpr int LANG_GERMAN = 1;
constexpr int LANG_ENGLISH = 2;

struct catalogue_entry {
  const char* key;
  const char* german;  // stored form, escapes not yet decoded
  const char* english;
};

// The compiled-in table (catalogue_table.cpp).
std::span<const catalogue_entry> catalogue_entries();
const catalogue_entry* find_catalogue_entry(std::string_view key);

// The carrier of the catalogue and its active language. Program main creates the one
// instance (`tsilangForm`) at start and destroys it at the end.
class message_catalogue {
 public:
  message_catalogue();
  void set_language(int lang);  // 1 German or 2 English; other values are ignored
  int language() const { return active; }
  // The decoded text of key in the active language (German fallback), "" when unknown.
  std::string text(std::string_view key) const;

 private:
  int active = LANG_ENGLISH;
};

// Creates / destroys the global catalogue; create returns null when it cannot be set up.
message_catalogue* create_catalogue();
void destroy_catalogue();
extern message_catalogue* tsilangForm;

// The active language (English when no catalogue exists); setting it without a
// catalogue does nothing.
void set_language(int lang);
int active_language();

// The text of key in the active language. The result lives in one static string
// (`ids_result`): the next call overwrites it, so use one result before the next lookup.
// The static string never reallocates, so an earlier result pointer stays readable.
const char* ids_text(const char* key);
// The same text into a string the caller owns.
void ids_text_copy(std::string& destination, const char* key);

// C escape decoding of the catalogue: \n \r \t \v \a \b \f \\ \" \' \?, up to three octal
// digits, \x with up to two hexadecimal digits; a backslash before anything else stays.
std::string decode_escapes(std::string_view stored);
