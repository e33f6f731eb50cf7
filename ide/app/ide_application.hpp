#pragma once
// The environment's application object: an exception that leaves an event handler is shown in
// the one message box (as an error) instead of ending the program.

#include <QApplication>

class IdeApplication : public QApplication {
 public:
  IdeApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
