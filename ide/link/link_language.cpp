/*
 * Asks the dispatcher anew on each call, so a caller that keeps the result misses later language
 * changes.
 */
#include "link_language.hpp"

#include "active_language.hpp"

namespace tarn::link {

Language ActiveLinkLanguage() {
  return LangDispatcher::instance().activeLanguage() == kLangGerman ? Language::German
                                                                    : Language::English;
}

}  // namespace tarn::link
