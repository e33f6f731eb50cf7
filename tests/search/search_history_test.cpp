/*
 * Checks the rules of AddToHistory(): the newest text comes first, a repeated one moves up, an
 * empty one is ignored, and 21 are kept.
 */
#include "search_history.hpp"

#include <gtest/gtest.h>

namespace tarn::search {
namespace {

TEST(HistoryTest, NewestFirstWithoutDuplicates) {
  QStringList h;
  AddToHistory(h, "a");
  AddToHistory(h, "b");
  AddToHistory(h, "a");
  EXPECT_EQ(h, QStringList({"a", "b"}));
  AddToHistory(h, "");
  EXPECT_EQ(h.size(), 2);
  AddToHistory(h, "A");  // another text: case counts
  EXPECT_EQ(h, QStringList({"A", "a", "b"}));
}

TEST(HistoryTest, TheTwentySecondTextDropsTheOldest) {
  QStringList h;
  // The list now runs from 20 down to 0, so "0" is the first to go.
  for (int i = 0; i < 21; ++i) AddToHistory(h, QString::number(i));
  ASSERT_EQ(h.size(), 21);
  AddToHistory(h, "5");  // already there: moved, nothing dropped
  EXPECT_EQ(h.size(), 21);
  EXPECT_EQ(h.first(), "5");
  EXPECT_EQ(h.last(), "0");
  AddToHistory(h, "new");
  EXPECT_EQ(h.size(), 21);
  EXPECT_EQ(h.first(), "new");
  EXPECT_FALSE(h.contains("0"));
  EXPECT_EQ(h.last(), "1");
}

TEST(HistoryTest, AnOverlongStoredListIsCut) {
  QStringList h;
  for (int i = 0; i < 30; ++i) h.append(QString::number(i));
  // One call cuts all the excess, from 31 texts to 21.
  AddToHistory(h, "x");
  EXPECT_EQ(h.size(), 21);
}

}  // namespace
}  // namespace tarn::search
