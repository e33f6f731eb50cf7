#pragma once
// The environment's one message box and its task dialog (tarn_lang_ui, ide/lang/).
//
// ShowMessageBox shows a modal box whose button captions follow the active language and whose
// caption is the application's title; it returns the pressed button's ModalResult (OK 1, Cancel 2,
// Abort 3, Retry 4, Ignore 5, Yes 6, No 7). ShowTaskDialog returns 100 for its custom button and
// the ModalResult of a common button.
//
// Tests answer both without showing anything: install an answer with SetMessageBoxAnswer /
// SetTaskDialogAnswer (the request tells what would have been shown); pass {} to show real boxes
// again. A ScopedMessageBoxAnswer does both for one scope.

#include "message_buttons.hpp"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct MessageBoxRequest {
  QString text;
  int kind = mtInformation;  // MsgDlgType
  MsgDlgButtons buttons = mbOK;
  int help_context = 0;
  QString caption;                   // window title
  QStringList captions;              // the eleven button captions in the active language
  MsgDlgButtons default_button = 0;  // the button Enter presses; 0: the first accepting one
};

enum TaskDialogIcon {
  tdiNone = 0,
  tdiWarning = 1,
  tdiError = 2,
  tdiInformation = 3,
  tdiShield = 4
};

struct TaskDialogRequest {
  QString title;
  QString instruction;
  QString content;
  QString custom_button;  // empty: no custom button
  MsgDlgButtons common_buttons = mbOK;
  int icon = tdiNone;  // TaskDialogIcon
};

using MessageBoxAnswer = std::function<int(const MessageBoxRequest&)>;
using TaskDialogAnswer = std::function<int(const TaskDialogRequest&)>;

// The caption of the message boxes: the application's title.
QString ApplicationTitle();
// `default_button` (one of `buttons`) is the one Enter presses; 0 leaves the first accepting
// button (Yes, OK) the default.
int ShowMessageBox(const QString& text, int kind, MsgDlgButtons buttons, int help_context = 0,
                   MsgDlgButtons default_button = 0);
int ShowTaskDialog(const QString& title, const QString& instruction, const QString& content,
                   const QString& custom_button, MsgDlgButtons common_buttons, int icon);

void SetMessageBoxAnswer(MessageBoxAnswer answer);
void SetTaskDialogAnswer(TaskDialogAnswer answer);

// Installs an answer for message boxes for its lifetime and records every request.
class ScopedMessageBoxAnswer {
 public:
  explicit ScopedMessageBoxAnswer(std::function<int(const MessageBoxRequest&)> answer);
  // Answers every box with the same result.
  explicit ScopedMessageBoxAnswer(int result);
  ~ScopedMessageBoxAnswer();
  ScopedMessageBoxAnswer(const ScopedMessageBoxAnswer&) = delete;
  ScopedMessageBoxAnswer& operator=(const ScopedMessageBoxAnswer&) = delete;

  const QList<MessageBoxRequest>& requests() const { return requests_; }

 private:
  QList<MessageBoxRequest> requests_;
};
