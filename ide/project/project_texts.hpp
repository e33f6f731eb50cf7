#pragma once
// The main window's texts of the project menu, the project tree and the project file.

#include "lang_table.hpp"

namespace tarn::project {

const LangTable& ProjectTexts();
// The text of a key in the active language.
QString ProjectText(const char* key);

// File-dialog filters (German in both languages).
QString ProjectFileFilter();  // project files
QString AddFilesFilter();     // "Datei Hinzufügen"
QString NewFileFilter();      // "Datei Neu hinzufügen"

}  // namespace tarn::project
