/*
 * Translates a button bit into its caption or result by using the bit's position as an index into
 * parallel tables. The tables share the order of the MsgDlgButton bits, so a new button needs an
 * entry at the same position in each of them and a matching kMsgButtonCount.
 */
#include "message_buttons.hpp"

#include "active_language.hpp"

#include <bit>

namespace {

// German and English captions in button order. In English the Cancel button reads "Abort" and the
// Abort button "Cancel", as the environment has always shown them.
const char* const kGermanCaptions[kMsgButtonCount] = {
    "Ja",   "Nein",          "OK",          "Abbruch", "Abbruch", "Wiederholen", "Ignorieren",
    "Alle", "Nein für Alle", "Ja für Alle", "Hilfe"};
const char* const kEnglishCaptions[kMsgButtonCount] = {
    "Yes",    "No",  "OK",         "Abort",       "Cancel", "Retry",
    "Ignore", "All", "No for All", "Yes for All", "Help"};
const int kResults[kMsgButtonCount] = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                       mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};

// mbCancel is 1 << 3 and gives 3. A value of 0 gives 32, which the callers' range checks turn into
// an empty caption or mrNone. With several bits set, the lowest one counts.
int positionOf(MsgDlgButton button) {
  return std::countr_zero(static_cast<unsigned>(button));
}

}  // namespace

QStringList MessageButtonCaptions(int language) {
  const char* const* captions = language == kLangGerman ? kGermanCaptions : kEnglishCaptions;
  QStringList out;
  for (int i = 0; i < kMsgButtonCount; ++i) out << QString::fromUtf8(captions[i]);
  return out;
}

QString MessageButtonCaption(MsgDlgButton button, int language) {
  const int pos = positionOf(button);
  if (pos >= kMsgButtonCount) return QString();
  return QString::fromUtf8(language == kLangGerman ? kGermanCaptions[pos] : kEnglishCaptions[pos]);
}

int MessageButtonResult(MsgDlgButton button) {
  const int pos = positionOf(button);
  return pos < kMsgButtonCount ? kResults[pos] : mrNone;
}
