/*
 * Holds the German and English wording of the project messages and builds the file-dialog filters
 * in the active language. Messages are looked up by key through one shared table, whereas the
 * filters are picked directly from a pair of strings. Both are resolved at the time of the call,
 * so a caller that keeps a text has to fetch it again after a language change.
 */
#include "project_texts.hpp"

namespace tarn::project {

namespace {

// Each row is key, German text, English text. Placeholders are left for the caller to fill and
// come in two styles, %s in IDS_148 and %1 or %2 in the PRJ_ rows, so both languages of a row must
// keep the same ones. The doubled backslash before n puts a backslash and the letter n into the
// string, not a line break.
const LangEntry kProjectTexts[] = {
    {"IDS_36", "Datei öffnen", "open File"},
    {"IDS_102", "Projekt speichern", "save Project"},
    {"IDS_110", "Projekt öffnen", "open Project"},
    {"IDS_142", "Neue Datei öffnen", "open new file"},
    {"IDS_146", "Datei ist schon im Projekt", "file is already in project"},
    {"IDS_148", "Datei %s existiert nicht", "file %s does not exist"},
    {"IDS_204", "Projekt wirklich umbenennen?", "Really rename project?"},
    {"IDS_206", "Konnte Datei nicht umbenennen", "Could not rename file"},
    {"IDS_214",
     "Das Multithreading ist nun Zeitscheibenbasiert und benötigt #thread Anweisungen im "
     "Programmtext.\\nBitte die Dokumentation konsultieren.",
     "Multithreading is now time slice based and #thread instructions are now required in the "
     "program text.\\nPlease consult the documentation."},
    {"IDS_264", "Datei Existiert schon! Die Datei überschreiben?",
     "File already exists! Overwrite file?"},
    // Texts of this environment's own checks.
    {"PRJ_LOAD_FAILED", "Die Projektdatei %1 kann nicht gelesen werden:\\n%2",
     "The project file %1 cannot be read:\\n%2"},
    {"PRJ_SAVE_FAILED", "Das Projekt konnte nicht in %1 gespeichert werden:\\n%2",
     "The project could not be saved to %1:\\n%2"},
    {"PRJ_CLOSE_UNSAVED",
     "Das Projekt konnte nicht gespeichert werden. Trotzdem schließen und die Änderungen am "
     "Projekt verwerfen?",
     "The project could not be saved. Close anyway and discard the changes to the project?"},
    {"PRJ_TODO_DAMAGED",
     "Die To-do-Liste in %1 ist beschädigt und kann nicht ganz gelesen werden. Sie bleibt "
     "unverändert in der Datei, bis die Liste geändert wird.",
     "The to-do list in %1 is damaged and cannot be read whole. It stays unchanged in the file "
     "until the list is changed."},
    {"PRJ_NAME_NOT_PLAIN",
     "Der Projektname \"%1\" kann nicht als Dateiname dienen (leer, \".\", \"..\", oder mit "
     "/, \\, Anführungszeichen oder Steuerzeichen).",
     "The project name \"%1\" cannot serve as a file name (empty, \".\", \"..\", or with /, "
     "\\, quotes or control characters)."},
};

}  // namespace

const LangTable& ProjectTexts() {
  // Built at the first call and kept until the program ends, so the table does not depend on the
  // order in which static objects of other files are set up, and the returned reference stays
  // valid.
  static const LangTable table{kProjectTexts};
  return table;
}

QString ProjectText(const char* key) {
  return ProjectTexts().GetLangText(key);
}

// Labels and patterns alternate, separated by "|", with ";" between the patterns of one label.
// Qt's own file dialogs separate filters with ";;", so this form has to be converted before it
// reaches them.
QString ProjectFileFilter() {
  return LangPick("Projekt Dateien (*.tprj)|*.tprj|Alle Dateien (*.*)|*.*",
                  "Project Files (*.tprj)|*.tprj|All Files (*.*)|*.*");
}

QString AddFilesFilter() {
  return LangPick("Tarnis Dateien (*.tc;*.tbas;*.asm)|*.tc;*.tbas;*.asm|Alle Dateien (*.*)|*.*",
                  "Tarnis Files (*.tc;*.tbas;*.asm)|*.tc;*.tbas;*.asm|All Files (*.*)|*.*");
}

// Unlike AddFilesFilter, which joins the three source types under one label, this gives each type
// its own entry.
QString NewFileFilter() {
  return LangPick(
      "TarnC Dateien (*.tc)|*.tc|Basic Dateien (*.tbas)|*.tbas|Assembler Dateien "
      "(*.asm)|*.asm|Alle Dateien (*.*)|*.*",
      "TarnC Files (*.tc)|*.tc|Basic Files (*.tbas)|*.tbas|Assembler Files (*.asm)|*.asm|All "
      "Files (*.*)|*.*");
}

}  // namespace tarn::project
