/*
 * Holds the shell commands' German and English texts in one table, built on the first ShellTexts()
 * call and shared by later callers.
 */
#include "shell_texts.hpp"

namespace {

// Each row is key, German, English. failureText looks up the IDS_SHELL_ keys and puts the target
// in for %1.
const LangEntry kShellTexts[] = {
    {"IDS_392", "*keine Parameter*", "*no Parameter*"},
    // A path or address the desktop could not open; %1 is the target.
    {"IDS_SHELL_MISSING", "\"%1\" kann nicht geöffnet werden: die Datei oder der Ordner fehlt.",
     "\"%1\" cannot be opened: the file or folder does not exist."},
    {"IDS_SHELL_NOT_ALLOWED",
     "\"%1\" kann nicht geöffnet werden: nur Dateien, Ordner und Web-Adressen werden dem "
     "Desktop übergeben.",
     "\"%1\" cannot be opened: only files, folders and web addresses are handed to the "
     "desktop."},
    {"IDS_SHELL_NO_PROGRAM",
     "\"%1\" kann nicht geöffnet werden: der Desktop hat kein Programm, das es öffnet.",
     "\"%1\" cannot be opened: the desktop has no program that opens it."},
};

}  // namespace

const LangTable& ShellTexts() {
  static const LangTable table{kShellTexts};
  return table;
}
