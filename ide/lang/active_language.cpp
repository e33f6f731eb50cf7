/*
 * Keeps the process-wide language, stored before the signal so that connected slots read the new
 * value.
 */
#include "active_language.hpp"

LangDispatcher& LangDispatcher::instance() {
  static LangDispatcher dispatcher;
  return dispatcher;
}

void LangDispatcher::setActiveLanguage(int language) {
  const int lang = normalized(language);
  if (lang == language_) return;
  language_ = lang;
  emit languageChanged(lang);
}
