// Captions of the debugger's windows and actions in German and English.
#pragma once

#include <QString>

#include "debug_texts.hpp"

namespace tarn::debug {

// The caption by its German and English form in the given language.
inline QString UiText(Language lang, const char* german, const char* english) {
  return QString::fromUtf8(lang == Language::English ? english : german);
}

}  // namespace tarn::debug
