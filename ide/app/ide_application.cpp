#include "ide_application.hpp"

#include "message_box.hpp"
#include "trs_exception.hpp"

#include <exception>

IdeApplication::IdeApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("tarnide"));
  setApplicationDisplayName(QStringLiteral("Tarnis Pro IDE"));
  setOrganizationName(QStringLiteral("Tarnis-Pro"));
  setApplicationVersion(QStringLiteral(TARN_IDE_VERSION));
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
