// tarnide: the Tarnis Pro development environment.
#include "end_signals.hpp"
#include "ide_application.hpp"
#include "main_form.hpp"
#include "small_dialogs.hpp"
#include "update_signature.hpp"

#include <QTimer>

#include <csignal>

int main(int argc, char** argv) {
  // A write past the file-size limit then fails with its reason, which every save reports and
  // survives, instead of ending the environment with the user's unsaved work.
  std::signal(SIGXFSZ, SIG_IGN);
  IdeApplication app(argc, argv);
  // The splash window first, drawn once before the main window is built.
  auto* splash = new TSplashForm(QCoreApplication::applicationVersion());
  splash->show();
  QCoreApplication::processEvents();

  TMainForm::StartInfo start;
  start.arguments = QCoreApplication::arguments().mid(1);
  start.splash = splash;
  start.update_url = tarn::update::BuiltInUpdateUrl();
  TMainForm main_form(std::move(start));
  if (main_form.startAborted()) {
    // Abort at the second-instance question: end before anything is opened or written.
    splash->close();
    return 0;
  }
  EndSessionOnSignals(main_form);
  main_form.show();
  return RunMainLoop();
}
