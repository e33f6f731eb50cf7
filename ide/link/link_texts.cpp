/*
 * Looks message texts up by key in a constant table and formats text printf-style. LinkText goes
 * through TableText, which finds the entry with FindText and then chooses the language; a text
 * with placeholders still has to go through FormatText. Such texts are run-time formats, so both
 * languages of an entry must take the same arguments in the same order: IDS_117 needs two ints and
 * gives "Repeat #2 at 40%" for 2 and 40. The table never changes, so lookups need no lock.
 */
#include "link_texts.hpp"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace tarn::link {
namespace {

using Entry = TextEntry;

// Texts are UTF-8 here; the window layer shows them as they are.
const Entry kTexts[] = {
    {"IDS_8", "Tarnis Hardware gefunden", "Tarnis Hardware found"},
    {"IDS_11", "Tarnis Hardware nicht gefunden", "Tarnis Hardware not found"},
    {"IDS_32", "USB Port", ""},
    {"IDS_33", "Serieller Port", "Serial Port"},
    {"IDS_34", "Eingabe", "Entry"},
    {"IDS_35", "Eingabe war Leerstring", "Input String was empty"},
    {"IDS_36", "Passwort maximal 6 Zeichen", "Password maximal 6 chars"},
    {"IDS_40", "Kein Interpreter geladen", "No Interpreter loaded"},
    {"IDS_41", "Passwortschutz", "Password Protection"},
    {"IDS_43", "Passwort war falsch", "Password was wrong"},
    {"IDS_54", "Tarnis Hardware antwortet nicht", "Tarnis Hardware does not answer"},
    {"IDS_55", "Tarnis Hardware gibt Fehlermeldung", "Tarnis Hardware Error"},
    {"IDS_56", "Tarnis Hardware \u00dcbertragungsfehler", "Tarnis Hardware Data Transfer Error"},
    {"IDS_57", "Falsche Schnittstelle", "wrong interface"},
    {"IDS_58", "Tarnis ist Passwortgesch\u00fctzt. Operation nicht erlaubt.",
     "Tarnis is password secured. Operation not allowed."},
    {"IDS_59", "Tarnis Hardware gibt Protection Fehlermeldung",
     "Tarnis Hardware sends Protection Error"},
    {"IDS_60", "Tarnis Hardware gibt Parameter Fehlermeldung",
     "Tarnis Hardware sends Parameter Error"},
    {"IDS_61", "Kann Datei %s nicht \u00f6ffnen", "cannot open File %s"},
    {"IDS_62", "Datei %s zu klein", "File %s is too small"},
    {"IDS_63", "Kann Speicher nicht anfordern", "cannot allocate memory"},
    {"IDS_64", "Kann Datei %s nicht lesen", "cannot read file %s"},
    {"IDS_65", "CPU Unbekannt", "Unkown CPU"},
    {"IDS_66", "Dateil\u00e4nge zu gro\u00df f\u00fcr \u00dcbertragung (%d bytes)",
     "File too large for transfer (%d bytes)"},
    {"IDS_69", "Konnte Daten nicht auf Tarnis Hardware \u00fcbertragen - breche ab",
     "Could not transfer data to Tarnis hardware - aborting"},
    {"IDS_71", "Neues Passwort eingeben", "Enter new password"},
    {"IDS_73", "PIN wurde gesetzt", "Pin has been set"},
    {"IDS_75", "PIN wurde gel\u00f6scht", "PIN has been cleared"},
    {"IDS_78", "Modul wirklich zur\u00fccksetzen? Programm und PIN werden gel\u00f6scht!",
     "Module really reset? Program and PIN will be cleared."},
    {"IDS_84", "Modul wurde zur\u00fcckgesetzt", "Module has been reset"},
    {"IDS_93", "ORSKA - keine Kommunikation", "ORSKA - no Communication"},
    {"IDS_117", "Wiederhole #%d bei %d%%", "Repeat #%d at %d%%"},
    {"IDS_155", "Tarnis Unit ist gestartet", "Tarnis Unit is running"},
    // The terminal's port went away (its device was unplugged).
    {"IDS_1003", "Die Verbindung zur Schnittstelle %s ist unterbrochen",
     "The connection to port %s was lost"},
    // Why the link's port is not open (beside the red lamp).
    {"IDS_1004", "Schnittstelle %s ist belegt", "port %s is in use"},
    {"IDS_1005", "Schnittstelle %s ist nicht vorhanden", "port %s is not present"},
    {"IDS_1006", "Schnittstelle %s kann nicht ge\u00f6ffnet werden: %s",
     "port %s cannot be opened: %s"},
    // Send in the terminal while its port is closed (its device went away and is not back).
    {"IDS_1008", "Die Schnittstelle %s des Terminals ist geschlossen: nichts wurde gesendet",
     "The terminal's port %s is closed: nothing was sent"},
    // The serial test window (or another action) while the link has lent its port to the
    // terminal window.
    {"IDS_1009",
     "Die Schnittstelle %s ist an das Terminal abgegeben: Terminal schlie\u00dfen, um sie hier zu "
     "verwenden",
     "Port %s is lent to the terminal: close the terminal window to use it here"},
    // Closing the environment while a job on the module runs.
    {"IDS_1007",
     "Ein Auftrag an das Modul l\u00e4uft noch (z. B. eine \u00dcbertragung). Abbrechen und "
     "beenden?",
     "A job on the module is still running (a transfer, for example). Stop it and exit?"},
};

}  // namespace

// Scans from the front and compares contents, so the first of two equal keys wins. The result
// points into the given table and is valid only as long as that table's entries are.
const TextEntry* FindText(std::span<const TextEntry> table, const std::string& key) {
  for (const TextEntry& e : table)
    if (key == e.key) return &e;
  return nullptr;
}

// An unknown key gives an empty text rather than an error, so a mistyped key shows up only as
// missing words.
std::string TableText(std::span<const TextEntry> table, const std::string& key, Language lang) {
  const TextEntry* e = FindText(table, key);
  if (!e) return {};
  // An entry without English needs "" and not a null pointer, since its first character is read.
  // IDS_32 is such an entry and gives "USB Port" in both languages.
  if (lang == Language::English && e->english[0] != '\0') return e->english;
  return e->german;
}

std::string LinkText(const std::string& key, Language lang) {
  return TableText(kTexts, key, lang);
}

// Tells an unknown key from an entry whose text is empty, which LinkText returns alike.
bool HasLinkText(const std::string& key) {
  return FindText(kTexts, key) != nullptr;
}

// Runs the format twice, first to measure and then to write. For " (%zu bytes)" with 5 the first
// pass returns 10, so the buffer takes 11 bytes and the string 10.
std::string FormatText(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
  // writing pass.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out;
  // A negative count means a formatting error; like a zero length, it leaves the string empty.
  if (n > 0) {
    // The extra byte is for the terminating null that vsnprintf writes; it is not copied into the
    // string.
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    out.assign(buf.data(), static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

}  // namespace tarn::link
