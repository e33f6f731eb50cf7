#include "ide_application.hpp"

#include "message_box.hpp"
#include "qt_translations.hpp"
#include "trs_exception.hpp"

#include <exception>

IdeApplication::IdeApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // No display name: Qt would append it to every window's title ("Info  Tarnis Pro — Tarnis
  // Pro IDE"); the message boxes take the application's title from ApplicationTitle().
  setApplicationName(QStringLiteral("tarnide"));
  setOrganizationName(QStringLiteral("Tarnis-Pro"));
  setApplicationVersion(QStringLiteral(TARN_IDE_VERSION));
  new QtTranslations(this);  // Qt's own dialogs and buttons follow the language
}

bool IdeApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const TrsException& e) {
    ShowMessageBox(e.Message(), mtError, mbOK);
  } catch (const std::exception& e) {
    ShowMessageBox(QString::fromUtf8(e.what()), mtError, mbOK);
  } catch (...) {
    ShowMessageBox(QString(), mtError, mbOK);
  }
  return false;
}
