#pragma once
// Shows a main window for a screenshot: sized, shown, switched to a language, and waited for
// until the documents it was started with have their editor windows.

#include "active_language.hpp"
#include "main_form.hpp"

#include <QSize>
#include <QtTest>

// False when the editor windows did not all open within five seconds.
inline bool ShowMainWindow(TMainForm& form, int language, int editors,
                           QSize size = QSize(1200, 760)) {
  form.resize(size);
  form.show();
  LangDispatcher::instance().setActiveLanguage(language);
  return QTest::qWaitFor([&] { return form.editors().size() == editors; }, kWaitMs);
}
