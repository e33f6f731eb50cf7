/*
 * Checks the caption and result of each message button in both languages against one table. The
 * row number doubles as the button index, linking MessageButtonAt, the caption lists and the
 * lookups by button.
 */
#include "active_language.hpp"
#include "message_buttons.hpp"

#include <gtest/gtest.h>

namespace {

struct ButtonCase {
  MsgDlgButton button;
  const char* german;
  const char* english;
  int result;
};

TEST(MessageButtons, CaptionsAndResultsOfEveryButton) {
  // In English Cancel reads "Abort" and Abort reads "Cancel".
  const ButtonCase cases[] = {
      {mbYes, "Ja", "Yes", mrYes},
      {mbNo, "Nein", "No", mrNo},
      {mbOK, "OK", "OK", mrOk},
      {mbCancel, "Abbruch", "Abort", mrCancel},
      {mbAbort, "Abbruch", "Cancel", mrAbort},
      {mbRetry, "Wiederholen", "Retry", mrRetry},
      {mbIgnore, "Ignorieren", "Ignore", mrIgnore},
      {mbAll, "Alle", "All", mrAll},
      {mbNoToAll, "Nein für Alle", "No for All", mrNoToAll},
      {mbYesToAll, "Ja für Alle", "Yes for All", mrYesToAll},
      {mbHelp, "Hilfe", "Help", mrNone},
  };
  const QStringList german = MessageButtonCaptions(kLangGerman);
  const QStringList english = MessageButtonCaptions(kLangEnglish);
  // ASSERT stops the test here because the loop indexes both lists up to kMsgButtonCount.
  ASSERT_EQ(german.size(), kMsgButtonCount);
  ASSERT_EQ(english.size(), kMsgButtonCount);
  for (int i = 0; i < kMsgButtonCount; ++i) {
    // Rows must follow the button order, with one row for each index: i = 3 has to be mbCancel and
    // i = 4 mbAbort.
    const ButtonCase& c = cases[i];
    SCOPED_TRACE(c.english);
    EXPECT_EQ(MessageButtonAt(i), c.button);
    EXPECT_EQ(german[i], QString::fromUtf8(c.german));
    EXPECT_EQ(english[i], QString::fromUtf8(c.english));
    EXPECT_EQ(MessageButtonCaption(c.button, kLangGerman), QString::fromUtf8(c.german));
    EXPECT_EQ(MessageButtonResult(c.button), c.result);
  }
}

}  // namespace
