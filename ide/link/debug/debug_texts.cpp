/*
 * Holds the debugger's messages in two constant tables, each row a key with its German and English
 * text, and answers lookups through the shared table functions of the link layer. Placeholders
 * such as %s and %d stay in the text for the caller to fill, so both languages of a row need the
 * same placeholders in the same order. The limit of 16 in IDS_138 and IDS_245 is plain text: a
 * change to kSlots in BreakpointTable or ArrayWindows must be repeated there.
 */
#include "debug_texts.hpp"

namespace tarn::debug {
namespace {

using link::TextEntry;
using Entry = TextEntry;

// UTF-8 texts; the window layer and the terminal show them as they are.
const Entry kTexts[] = {
    {"IDS_127", "Wert zu klein f\u00fcr Datentyp", "value too small for datatype"},
    {"IDS_128", "Wert zu gro\u00df f\u00fcr Datentyp", "value too large for datatype"},
    {"IDS_138", "Maximal 16 Breakpoints erlaubt", "only 16 breakpoints allowed"},
    {"IDS_148", "Datei %s existiert nicht", "file %s does not exist"},
    {"IDS_151", "\r\nInterpreter gestartet - %dkb RAM\r\n",
     "\r\nInterpreter started - %dkb RAM\r\n"},
    {"IDS_153", "\r\nInterpreter gestoppt\r\nZeit %lldms\r\n",
     "\r\nInterpreter stopped\r\nTime %lldms\r\n"},
    {"IDS_158", "\r\nglobale Variablen RAM Schutzverletzung bei Adresse %d\r\n",
     "\r\nglobal variables RAM access failure at address %d\r\n"},
    {"IDS_159", "\r\nStack RAM Schutzverletzung  bei Adresse %d in Thread %d\r\n",
     "\r\nstack RAM access failure at address %d in Thread %d\r\n"},
    {"IDS_160", "\r\nHauptthread hat weniger als 30 byte  bei Adresse %d\r\n",
     "\r\nmain thread has less than 30 byte left at address %d\r\n"},
    {"IDS_161", "\r\nZuwenig Speicher f\u00fcr Thread Speicheraufteilung\r\n",
     "\r\nnot enough memory for  other threads\r\n"},
    {"IDS_163", "\r\nTarnis Pro - Tarnis Modul neu gestartet\r\n",
     "\r\nTarnis Pro - Tarnis Modul neu gestartet\r\n"},
    {"IDS_202", "Kein Debug Code beim Projekt", "No debug code in project files"},
    {"IDS_211", "Kein Variablenname an Cursor Position", "No Variable name at cursor position"},
    {"IDS_212", "Keine Array Anzeige im Variablenfenster", "Cannot show Array in Variable window"},
    {"IDS_213", "Variable schon eingetragen", "Variable already entered"},
    {"IDS_221", "falsche Syntax", "wrong Syntax"},
    {"IDS_226", "Variable unbekannt", "Variable unknown"},
    {"IDS_228", "Funktion unbekannt", "Function unknown"},
    {"IDS_236", "nicht im Debug mode", "not in Debug Mode"},
    {"IDS_238", "kein Kontext", "no Context"},
    {"IDS_240", "nicht aktuell", "outdated"},
    {"IDS_244", "Ung\u00fcltige Eingabe", "invalid Entry"},
    {"IDS_245", "Maximal 16 Array Fenster k\u00f6nnen ge\u00f6ffnet werden",
     "Only 16 Array windows can be opened"},
    {"IDS_247", "Variable ist Zeiger aber kein Array", "Variable is Pointer but no Array"},
    {"IDS_248", "Variable ist kein Array", "Variable is no Array"},
    {"IDS_270", "\r\nArray Index zu gross bei Adresse %d in Thread %d\r\n",
     "\r\nArray Index too big at Address %d in Thread %d\r\n"},
    {"IDS_358", "Flash Arrays k\u00f6nnen nicht angezeigt werden", "Flash Arrays cannot be shown"},
    // Debug mode left because the module went away under it.
    {"DEBUG_PORT_LOST",
     "\r\nDebug Modus beendet: die Verbindung zum Modul wurde geschlossen oder unterbrochen\r\n",
     "\r\nDebug mode left: the connection to the module was closed or lost\r\n"},
    {"DEBUG_RESET", "\r\nDebug Modus beendet: das Modul wurde zur\u00fcckgesetzt\r\n",
     "\r\nDebug mode left: the module was reset\r\n"},
    // Symbol files that cannot be used: the file and the reader's description of the fault.
    {"SYM_REFUSED", "Symboldatei %s unbrauchbar: %s", "symbol file %s unusable: %s"},
};

// The array window's own table: the same keys mean other texts there.
const Entry kArrayTexts[] = {
    {"IDS_1", "kein Debug Mode", "no Debug Mode"},
    {"IDS_2", "kein Kontext", "no Context"},
};

}  // namespace

// Returns the row's text unformatted: IDS_148 in English comes back as "file %s does not exist",
// with the %s still to be replaced. The result is a string of its own, so a later change of
// language affects only new lookups, not texts already fetched.
std::string DebugText(const std::string& key, Language lang) {
  return link::TableText(kTexts, key, lang);
}

// Tells a missing key from a row whose text is empty, which DebugText would answer alike. Only the
// main table is searched, so IDS_1 gives false here.
bool HasDebugText(const std::string& key) {
  return link::FindText(kTexts, key) != nullptr;
}

// Kept apart from DebugText because the two tables share no keys: IDS_2 gives "no Context" here,
// while the main table has those words under IDS_238 and no row for IDS_2.
std::string ArrayWindowText(const std::string& key, Language lang) {
  return link::TableText(kArrayTexts, key, lang);
}

}  // namespace tarn::debug
