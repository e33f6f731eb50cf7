/*
 * Holds the message texts as key, German text and English text, and hands them out as one shared
 * table.
 */
#include "main_texts.hpp"

namespace {

const LangEntry kMainTexts[] = {
    {"IDS_33",
     "Es läuft schon eine Instanz der Tarnis Pro Software. Bei mehreren gleichzeitig\\nlaufenden "
     "Oberflächen kann es zu Konflikten mit der Verbindung zum Tarnis-Pro\\nModul kommen. Soll die "
     "IDE trotzdem weiterlaufen?",
     "One instance of Tarnis Pro is already running. If there is more than one\\nIDE active,there "
     "can be communication conflicts with the Tarnis-Pro Module.\\nShould the new IDE  continue?"},
    {"IDS_34", "Unbenannt%d", "Unnamed%d"},
    {"IDS_36", "Datei öffnen", "open File"},
    {"IDS_37", "Datei speichern", "save File"},
    {"IDS_110", "Projekt öffnen", "open Project"},
    {"IDS_184", "Datei %s hat sich im Hintergrund geändert. Neu laden?",
     "File %s has been changed in the background. Reload?"},
    {"IDS_185", "Die Datei %s existiert schon. Soll sie überschrieben werden?",
     "The file %s already exists. Overwrite it?"},
    {"IDS_186",
     "Datei %s hat sich im Hintergrund geändert.\\nDer Editor enthält ungespeicherte Änderungen, "
     "die beim Neuladen verloren gehen. Neu laden?",
     "File %s has been changed in the background.\\nThe editor holds unsaved changes that "
     "reloading would lose. Reload?"},
    {"IDS_187",
     "Die Datei %1 kann nicht mehr gelesen werden: %2\\nDer Editor behält seinen Text, den es "
     "nur noch hier gibt.",
     "The file %1 can no longer be read: %2\\nThe editor keeps its text, which now exists only "
     "here."},
};

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const LangTable& MainFormTexts() {
  static const LangTable table{kMainTexts};
  return table;
}
