/*
 * Holds the wording of the update messages, German and English, and hands it out as one shared
 * table that UpdateCheck and UpdateProgressWindow look up by key.
 */
#include "update_texts.hpp"

namespace {

// Each entry is the key, the German text and the English text. Placeholders are filled in order,
// so a translation must keep their sequence: in IDS_201 the file name comes before the folder.
// IDS_190 needs the word "Mbytes" in both languages, because ProgressText cuts there.
const LangEntry kUpdateTexts[] = {
    {"IDS_186", "Keine Verbindung zum Internet!", "No connection to the Internet!"},
    {"IDS_187", "Kann Konfiguration nicht vom Update Server lesen",
     "Cannot read configuration from Update server"},
    {"IDS_188", "Keine neue Version auf dem Internet verfügbar",
     "No new version available on the Internet"},
    {"IDS_189",
     "Eine neue Version ist auf dem Internet verfügbar. Soll der Download gestartet werden?",
     "A new Update is available on the Internet. Start Download?"},
    {"IDS_190", "Download %.2f  Mbytes von %.2f", "Download %.2f Mbytes of %.2f"},
    {"IDS_201",
     "Neue Version \"%s\" wurde in Verzeichnis \"%s kopiert.\\nBitte Applikation schließen und "
     "Installer starten. ",
     "New version \"%s\" has been copied to directory \"%s\".\\nPlease close Application und "
     "start the Installer."},
    {"UPDATE_STALLED", "Der Update Server sendet nicht mehr: die Übertragung wurde abgebrochen.",
     "The update server stopped sending: the transfer was stopped."},
    {"UPDATE_TRUNCATED",
     "Die Datei %s kam nur zum Teil an: der Server hat die Verbindung vorzeitig beendet.",
     "Only part of the file %s arrived: the server ended the connection early."},
    {"UPDATE_WRITE_FAILED", "Die Datei %s kann nicht gespeichert werden:\\n%s",
     "Cannot save the file %s:\\n%s"},
};

}  // namespace

const LangTable& UpdateTexts() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // between calls.
  static const LangTable table{kUpdateTexts};
  return table;
}
