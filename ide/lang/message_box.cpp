/*
 * Puts up modal message boxes and task dialogs with QMessageBox and reduces each to an integer
 * result. Both entry points first look for an installed answer function; if one is set, it gets a
 * request describing the box, and its return value is passed back without creating a window.
 * Otherwise the buttons are added together with a map from button to result, and the clicked
 * button is looked up in that map once the modal loop ends. The two answer functions are separate
 * process-wide state, so setting one leaves the other alone.
 */
#include "message_box.hpp"

#include "active_language.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The static is built on first use, so an answer can be installed at any point of program start.
// An empty function means that real boxes are shown.
MessageBoxAnswer& messageAnswer() {
  static MessageBoxAnswer answer;
  return answer;
}

TaskDialogAnswer& taskAnswer() {
  static TaskDialogAnswer answer;
  return answer;
}

QMessageBox::Icon iconOfKind(int kind) {
  switch (kind) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
  }
}

QMessageBox::Icon iconOfTask(int icon) {
  switch (icon) {
    case tdiWarning: return QMessageBox::Warning;
    case tdiError: return QMessageBox::Critical;
    case tdiInformation: return QMessageBox::Information;
    // QMessageBox has no shield icon, so the shield is shown as a warning.
    case tdiShield: return QMessageBox::Warning;
    default: return QMessageBox::NoIcon;
  }
}

// The role steers where the platform's layout places the button and which one Qt picks as default
// when none is set. Ignore falls through to ActionRole.
QMessageBox::ButtonRole roleOf(int result) {
  switch (result) {
    case mrYes:
    case mrOk:
    case mrYesToAll:
    case mrAll:
    case mrRetry: return QMessageBox::AcceptRole;
    case mrNo:
    case mrNoToAll: return QMessageBox::NoRole;
    case mrCancel:
    case mrAbort: return QMessageBox::RejectRole;
    default: return QMessageBox::ActionRole;
  }
}

// Adds the chosen buttons with the captions of the language; returns the result each one gives.
QHash<QAbstractButton*, int> addButtons(QMessageBox& box, MsgDlgButtons buttons, int language,
                                        MsgDlgButtons default_button = 0) {
  QHash<QAbstractButton*, int> results;
  QAbstractButton* escape = nullptr;
  for (int i = 0; i < kMsgButtonCount; ++i) {
    const MsgDlgButton b = MessageButtonAt(i);
    // Help is dropped even when asked for: a click on it would end the box with mrNone.
    if ((buttons & b) == 0 || b == mbHelp) continue;
    const int result = MessageButtonResult(b);
    QPushButton* button = box.addButton(MessageButtonCaption(b, language), roleOf(result));
    results.insert(button, result);
    if (b == default_button) box.setDefaultButton(button);
    // Cancel takes the Escape key whenever it is present; Abort or No get it only while nothing
    // else has it. With No and Cancel, No is taken first and Cancel then replaces it; with No and
    // Abort, No keeps it.
    if (result == mrCancel || (escape == nullptr && (result == mrAbort || result == mrNo)))
      escape = button;
  }
  // A mask of 0, or of mbHelp alone, adds nothing above, so OK stands in. A task dialog without
  // common buttons therefore shows OK beside its custom button.
  if (results.isEmpty()) {
    results.insert(box.addButton(MessageButtonCaption(mbOK, language), QMessageBox::AcceptRole),
                   mrOk);
  }
  if (escape != nullptr) box.setEscapeButton(escape);
  return results;
}

// The map is keyed by buttons that belong to the box, so look up the result while the box still
// exists. The fallback is returned when the clicked button is not in the map or there is none.
int execBox(QMessageBox& box, const QHash<QAbstractButton*, int>& results, int fallback) {
  box.exec();
  return results.value(box.clickedButton(), fallback);
}

}  // namespace

QString ApplicationTitle() {
  return QStringLiteral("Tarnis Pro IDE");
}

int ShowMessageBox(const QString& text, int kind, MsgDlgButtons buttons, int help_context,
                   MsgDlgButtons default_button) {
  const int language = LangDispatcher::instance().activeLanguage();
  if (messageAnswer()) {
    MessageBoxRequest request{text,
                              kind,
                              buttons,
                              help_context,
                              ApplicationTitle(),
                              MessageButtonCaptions(language),
                              default_button};
    return messageAnswer()(request);
  }
  QMessageBox box(iconOfKind(kind), ApplicationTitle(), text, QMessageBox::NoButton,
                  QApplication::activeWindow());
  const auto results = addButtons(box, buttons, language, default_button);
  return execBox(box, results, (buttons & mbCancel) ? mrCancel : mrNone);
}

int ShowTaskDialog(const QString& title, const QString& instruction, const QString& content,
                   const QString& custom_button, MsgDlgButtons common_buttons, int icon) {
  if (taskAnswer()) {
    return taskAnswer()(
        TaskDialogRequest{title, instruction, content, custom_button, common_buttons, icon});
  }
  // Without an instruction the content is the box's text: as informative text below an empty
  // one, the box would size itself to the empty text and wrap the content into a narrow column.
  QMessageBox box(iconOfTask(icon), title, instruction.isEmpty() ? content : instruction,
                  QMessageBox::NoButton, QApplication::activeWindow());
  if (!instruction.isEmpty()) box.setInformativeText(content);
  QHash<QAbstractButton*, int> results;
  // The custom result 100 lies outside the ModalResult values 0 to 10, so it cannot be confused
  // with a common button.
  if (!custom_button.isEmpty())
    results.insert(box.addButton(custom_button, QMessageBox::ActionRole), kTaskCustomResult);
  const auto common = addButtons(box, common_buttons, LangDispatcher::instance().activeLanguage());
  for (auto it = common.begin(); it != common.end(); ++it) results.insert(it.key(), it.value());
  return execBox(box, results, mrCancel);
}

void SetMessageBoxAnswer(MessageBoxAnswer answer) {
  messageAnswer() = std::move(answer);
}
void SetTaskDialogAnswer(TaskDialogAnswer answer) {
  taskAnswer() = std::move(answer);
}

ScopedMessageBoxAnswer::ScopedMessageBoxAnswer(
    std::function<int(const MessageBoxRequest&)> answer) {
  // The function holds a pointer to this object, which is why the class cannot be copied. The
  // request is recorded before the answer runs, so it is kept even if the answer throws.
  SetMessageBoxAnswer([this, answer = std::move(answer)](const MessageBoxRequest& request) {
    requests_.append(request);
    return answer(request);
  });
}

ScopedMessageBoxAnswer::ScopedMessageBoxAnswer(int result)
    : ScopedMessageBoxAnswer([result](const MessageBoxRequest&) { return result; }) {}

ScopedMessageBoxAnswer::~ScopedMessageBoxAnswer() {
  // The empty answer goes in whatever was installed before this object, and it does so while
  // requests_ still exists, since members are destroyed after this body.
  SetMessageBoxAnswer({});
}
