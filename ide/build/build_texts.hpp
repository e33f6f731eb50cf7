// The main window's texts of the build (message boxes and message-list lines), and a small
// formatter for their "%s" and "%d" places.
#pragma once

#include "lang_table.hpp"

#include <QString>
#include <QStringList>

namespace tarn::build {

const LangTable& BuildTexts();

// The key's text in the given language (1 German, 2 English) with each "%s", "%d" or "%x"
// replaced by the next argument in order; "%%" is one "%".
QString BuildText(const char* key, int language, const QStringList& args = {});

}  // namespace tarn::build
