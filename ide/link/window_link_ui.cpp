/*
 * Puts the link's messages, questions and progress on the screen through ShowMessageBox, a
 * QInputDialog, the progress bar and a callback for the hardware information. Message keys are
 * ignored and only the text is shown. Input queries go to the installed answer hook first and open
 * a real dialog when there is none.
 */
#include "window_link_ui.hpp"

#include <QApplication>
#include <QInputDialog>

#include "link_progress_bar.hpp"
#include "message_box.hpp"

using tarn::link::BoxKind;

namespace {

// A function-local static, so one hook serves every WindowLinkUi object and is constructed on
// first use.
WindowLinkUi::InputAnswer& InputHook() {
  static WindowLinkUi::InputAnswer hook;
  return hook;
}

}  // namespace

int MessageKindOf(BoxKind kind) {
  switch (kind) {
    case BoxKind::Warning: return mtWarning;
    case BoxKind::Error: return mtError;
    case BoxKind::Information: break;
  }
  return mtInformation;
}

void WindowLinkUi::SetInputAnswer(InputAnswer answer) {
  InputHook() = std::move(answer);
}

void WindowLinkUi::ShowMessage(BoxKind kind, const std::string&, const std::string& text) {
  ShowMessageBox(QString::fromStdString(text), MessageKindOf(kind), mbOK);
}

bool WindowLinkUi::AskYesNo(BoxKind kind, const std::string&, const std::string& text) {
  return ShowMessageBox(QString::fromStdString(text), MessageKindOf(kind), mbYes | mbNo) == mrYes;
}

bool WindowLinkUi::InputText(const std::string& caption, const std::string& prompt,
                             std::string& value) {
  const QString c = QString::fromStdString(caption);
  const QString p = QString::fromStdString(prompt);
  std::optional<QString> answer;
  if (InputHook()) {
    answer = InputHook()(c, p);
  } else {
    bool ok = false;
    QString text = QInputDialog::getText(QApplication::activeWindow(), c, p, QLineEdit::Normal,
                                         QString::fromStdString(value), &ok);
    if (ok) answer = text;
  }
  // On Cancel, value keeps what the caller passed in; an accepted empty text still counts as an
  // answer and returns true.
  if (!answer) return false;
  value = answer->toStdString();
  return true;
}

void WindowLinkUi::ShowProgress(const tarn::link::ProgressState& state) {
  if (bar_) bar_->apply(state);
}

void WindowLinkUi::ShowHardwareInfo(const tarn::link::VersionInfo& info) {
  if (show_info_) show_info_(info);
}
