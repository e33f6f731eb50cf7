#pragma once
// The environment's active language (1 German, 2 English) and the signal that tells every window
// to retranslate. One dispatcher exists per process; windows connect to languageChanged.

#include <QObject>

inline constexpr int kLangGerman = 1;
inline constexpr int kLangEnglish = 2;

class LangDispatcher : public QObject {
  Q_OBJECT
 public:
  static LangDispatcher& instance();

  int activeLanguage() const { return language_; }
  // Makes the language active; a value other than 1 or 2 becomes 2. Emits languageChanged when
  // the language changes.
  void setActiveLanguage(int language);
  // A stored language value as it is applied: 1 stays 1, everything else is 2.
  static int normalized(int language) {
    return language == kLangGerman ? kLangGerman : kLangEnglish;
  }

 signals:
  void languageChanged(int language);

 private:
  LangDispatcher() = default;
  int language_ = kLangEnglish;
};
