/*
 * Pins down the rules for replacing a typed word by its listed spelling. One character tells
 * whether a word has ended, the word before the position is cut out of the line, the item list
 * gives the spelling, and a token list can veto the change. Only the lookup needs an object,
 * filled through setItems; the other steps are static calls.
 */
#include "auto_replace.hpp"

#include <gtest/gtest.h>

namespace tarn::editor {
namespace {

TEST(AutoReplacer, FindsTheEntryWithoutRegardToCaseTheFirstOneWinning) {
  AutoReplacer replacer;
  // "While" and "WHILE" differ only in case, so the order of this list decides which one "while"
  // finds.
  replacer.setItems({"While", "Msg_WriteText", "WHILE", "#define"});
  EXPECT_EQ(replacer.lookup("while"), "While");
  EXPECT_EQ(replacer.lookup("msg_writetext"), "Msg_WriteText");
  EXPECT_EQ(replacer.lookup("#DEFINE"), "#define");
  EXPECT_FALSE(replacer.lookup("wend"));
}

TEST(AutoReplacer, WordsEndAtTheActivationCharacters) {
  for (QChar ch : {u' ', u'(', u',', u';', u'\n', u'\r', u'\t'})
    EXPECT_TRUE(AutoReplacer::endsWord(ch));
  for (QChar ch : {u'.', u'a', u'#', u')'}) EXPECT_FALSE(AutoReplacer::endsWord(ch));
}

TEST(AutoReplacer, TheWordBeforeThePositionTakesADirectiveWhole) {
  int start = -1;
  EXPECT_EQ(AutoReplacer::wordBefore("  #ifdef", 8, &start), "#ifdef");
  EXPECT_EQ(start, 2);
  EXPECT_EQ(AutoReplacer::wordBefore("x=msg_write", 11), "msg_write");
  EXPECT_EQ(AutoReplacer::wordBefore("a ", 2), "");
}

TEST(AutoReplacer, NeverReplacesInCommentsOrWithTheSameText) {
  const QString c = "while // while\n";
  const TokenList tokens = tokenizerForFile("a.tc")->tokenize(c);
  EXPECT_TRUE(AutoReplacer::accept(&tokens, 0, "WHILE", "while"));
  EXPECT_FALSE(AutoReplacer::accept(&tokens, 0, "while", "while"));
  // Offset 9 is the second "while", inside the comment that starts at offset 6.
  EXPECT_FALSE(AutoReplacer::accept(&tokens, 9, "While", "while"));
  // Without a token list only the text decides; a place with no token as well.
  EXPECT_TRUE(AutoReplacer::accept(nullptr, 9, "While", "while"));
  EXPECT_TRUE(AutoReplacer::accept(&tokens, 5, "While", "while"));
}

}  // namespace
}  // namespace tarn::editor
