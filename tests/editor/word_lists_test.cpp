/*
 * Checks how word lists are merged into a sorted completion list and an auto-replace list. The
 * model number picks the function and constant lists, the source language picks the keywords, and
 * words() flattens each entry to a "word/kind" string so that a whole result compares at once.
 */
#include "word_lists.hpp"

#include <gtest/gtest.h>

namespace tarn::editor {
namespace {

// Lists count from zero, and PI stands twice in list 5 because duplicates stay in the result.
WordLists sampleLists() {
  return {QStringList{"while", "int"}, QStringList{"While", "Dim"}, QStringList{"Sleep", "abs"},
          QStringList{"PORT_ON"},      QStringList{"Thread_Start"}, QStringList{"PI", "PI"}};
}

QStringList words(const QList<CompletionWord>& list) {
  QStringList out;
  for (const auto& w : list) out << w.word + "/" + QString::number(w.kind);
  return out;
}

TEST(WordLists, ModelsOneToThreeTakeListsTwoAndThree) {
  // The order ignores case, so PORT_ON lies between int and Sleep; functions gain "( )" and kind
  // 3.
  EXPECT_EQ(words(buildWordList(sampleLists(), 1, SourceLanguage::TarnC)),
            (QStringList{"abs( )/3", "int/1", "PORT_ON/2", "Sleep( )/3", "while/1"}));
}

TEST(WordLists, TheThirtyTwoBitModelTakesListsFourAndFive) {
  EXPECT_EQ(words(buildWordList(sampleLists(), 4, SourceLanguage::TarnBasic)),
            (QStringList{"Dim/1", "PI/2", "PI/2", "Thread_Start( )/3", "While/1"}));
}

TEST(WordLists, PlainTextHasNoKeywordsAndKeepsItsCorrectionItems) {
  EXPECT_EQ(words(buildWordList(sampleLists(), 1, SourceLanguage::PlainText)),
            (QStringList{"abs( )/3", "PORT_ON/2", "Sleep( )/3"}));
  EXPECT_FALSE(autoReplaceItems(sampleLists(), SourceLanguage::PlainText));
}

TEST(WordLists, CorrectionItemsAreTheKeywordsThenListTwo) {
  EXPECT_EQ(autoReplaceItems(sampleLists(), SourceLanguage::TarnC),
            (QStringList{"while", "int", "Sleep", "abs"}));
  EXPECT_EQ(autoReplaceItems(sampleLists(), SourceLanguage::TarnBasic),
            (QStringList{"While", "Dim", "Sleep", "abs"}));
}

}  // namespace
}  // namespace tarn::editor
