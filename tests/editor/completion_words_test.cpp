/*
 * Checks how six word lists become the completion list and the auto-replace items. The language
 * picks list 0 (TarnC) or list 1 (TarnBasic) for the keywords, and the model picks lists 2 and 3
 * or lists 4 and 5 for the rest. The completion list is sorted without regard to case, while the
 * auto-replace items keep the order of their lists.
 */
#include "completion_words.hpp"

#include <gtest/gtest.h>

namespace tarn::editor {
namespace {

WordLists sampleLists() {
  return {QStringList{"while", "int"}, QStringList{"While", "Dim"}, QStringList{"Sleep", "abs"},
          QStringList{"PORT_ON"},      QStringList{"Thread_Start"}, QStringList{"PI", "PI"}};
}

// Joins word and kind so that one comparison checks both. Keywords have kind 1, lists 3 and 5 kind
// 2, lists 2 and 4 kind 3 with "( )" added to the word.
QStringList words(const QList<CompletionWord>& list) {
  QStringList out;
  for (const auto& w : list) out << w.word + "/" + QString::number(w.kind);
  return out;
}

TEST(WordLists, ModelsOneToThreeTakeListsTwoAndThree) {
  EXPECT_EQ(words(buildWordList(sampleLists(), 1, syntax::Language::TarnC)),
            (QStringList{"abs( )/3", "int/1", "PORT_ON/2", "Sleep( )/3", "while/1"}));
}

TEST(WordLists, TheThirtyTwoBitModelTakesListsFourAndFive) {
  // "PI" stands twice in the sample list and must come out twice: duplicates are kept.
  EXPECT_EQ(words(buildWordList(sampleLists(), 4, syntax::Language::TarnBasic)),
            (QStringList{"Dim/1", "PI/2", "PI/2", "Thread_Start( )/3", "While/1"}));
}

TEST(WordLists, PlainTextHasNoKeywordsAndKeepsItsCorrectionItems) {
  EXPECT_EQ(words(buildWordList(sampleLists(), 1, std::nullopt)),
            (QStringList{"abs( )/3", "PORT_ON/2", "Sleep( )/3"}));
  EXPECT_FALSE(autoReplaceItems(sampleLists(), std::nullopt));
}

TEST(WordLists, CorrectionItemsAreTheKeywordsThenListTwo) {
  EXPECT_EQ(autoReplaceItems(sampleLists(), syntax::Language::TarnC),
            (QStringList{"while", "int", "Sleep", "abs"}));
  EXPECT_EQ(autoReplaceItems(sampleLists(), syntax::Language::TarnBasic),
            (QStringList{"While", "Dim", "Sleep", "abs"}));
}

TEST(WordLists, OrderedAsTheControlSearches) {
  // Letters folded to upper case: "_" comes after every letter, a word before its continuations.
  const QStringList sorted{"Port",  "PORTA",   "Port_A",  "port_b", "Tim",
                           "TIMER", "Timer1_", "Timer_1", "x",      "_x"};
  // Comparing neighbours in both directions proves a strict order. "PORTA" comes before "Port_A"
  // because "A" is below "_" in character code; folding to lower case would turn the two round.
  for (qsizetype i = 0; i + 1 < sorted.size(); ++i) {
    EXPECT_TRUE(completionOrder(sorted[i], sorted[i + 1])) << sorted[i].toStdString();
    EXPECT_FALSE(completionOrder(sorted[i + 1], sorted[i])) << sorted[i].toStdString();
  }
  // Words that differ only in case are equivalent: neither comes before the other, as a sort
  // needs.
  EXPECT_FALSE(completionOrder("false", "FALSE"));
  EXPECT_FALSE(completionOrder("FALSE", "false"));
}

TEST(WordLists, TheStoredListsAreTheLanguageDefinitions) {
  const WordLists lists = storedWordLists();
  EXPECT_TRUE(lists[0].contains("while"));
  EXPECT_TRUE(lists[1].contains("While"));
  // Model 4 has its own functions: the Ethernet calls are not in the list of models 1 to 3.
  EXPECT_FALSE(lists[2].contains("ETH_SendTCP"));
  EXPECT_TRUE(lists[4].contains("ETH_SendTCP"));
}

}  // namespace
}  // namespace tarn::editor
