/*
 * Keeps Qt's German translation installed exactly while German is active, once at construction and
 * again on each language change signal.
 */
#include "qt_translations.hpp"

#include "active_language.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

QtTranslations::QtTranslations(QObject* parent) : QObject(parent) {
  apply(LangDispatcher::instance().activeLanguage());
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          [this](int language) { apply(language); });
}

QtTranslations::~QtTranslations() {
  if (installed_) QCoreApplication::removeTranslator(&translator_);
}

void QtTranslations::apply(int language) {
  // The old translator goes first, so a repeated German never installs it twice and English simply
  // returns with none. If loading fails, installed_ stays false and Qt's texts remain English.
  if (installed_) QCoreApplication::removeTranslator(&translator_);
  installed_ = false;
  if (language != kLangGerman) return;
  // Installing sends every window a language change: Qt's widgets retranslate themselves.
  if (translator_.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    installed_ = QCoreApplication::installTranslator(&translator_);
}
