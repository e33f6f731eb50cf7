#pragma once
// Buttons, kinds and results of the environment's message box, and the button captions of each
// language. No windows here: the box itself is in message_box.hpp (tarn_lang_ui).

#include <QString>
#include <QStringList>

// Dialog kinds.
enum MsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3 };

// Buttons, in the standard order of message-dialog buttons (the order of the caption lists).
enum MsgDlgButton : unsigned {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
  mbAll = 1u << 7,
  mbNoToAll = 1u << 8,
  mbYesToAll = 1u << 9,
  mbHelp = 1u << 10,
};
using MsgDlgButtons = unsigned;
inline constexpr int kMsgButtonCount = 11;

// Results of the message box and of the task dialog's common buttons.
enum ModalResult {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
};
// The task dialog's one custom button.
inline constexpr int kTaskCustomResult = 100;

// The eleven button captions of a language (1 German, anything else English), in button order.
QStringList MessageButtonCaptions(int language);
// Caption of one button (a single MsgDlgButton bit) in a language.
QString MessageButtonCaption(MsgDlgButton button, int language);
// The result a button answers with (mbHelp answers mrNone: it does not close the box).
int MessageButtonResult(MsgDlgButton button);
// Bit of the button at position 0..10 of the caption list.
inline MsgDlgButton MessageButtonAt(int position) {
  return MsgDlgButton(1u << position);
}
