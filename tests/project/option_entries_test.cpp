// The compile option entries of the project-options dialog and the options word.

#include "option_entries.hpp"

#include <gtest/gtest.h>

namespace tarn::project {
namespace {

// Entries are matched by position, so row i must mean the same bit in both languages, or a change
// of language would change the options.
TEST(OptionEntries, BothLanguagesNameTheSameBits) {
  const auto german = ParseOptionEntries(OptionEntryLines(1));
  const auto english = ParseOptionEntries(OptionEntryLines(2));
  ASSERT_EQ(german.size(), 10u);
  ASSERT_EQ(english.size(), 10u);
  for (size_t i = 0; i < german.size(); ++i) EXPECT_EQ(german[i].bit, english[i].bit);
  EXPECT_EQ(german[0].name, QStringLiteral("Debug Code erzeugen"));
  EXPECT_EQ(english[9].name,
            QStringLiteral("Warning Floating Point type changed in Initialization"));
  EXPECT_EQ(english[9].bit, 10);
  // The mask is 1 shifted left by the bit: 1 << 10 is 1024.
  EXPECT_EQ(english[9].mask(), 1024u);
}

TEST(OptionEntries, BitOneIsNeverSet) {
  const auto entries = ParseOptionEntries(OptionEntryLines(2));
  for (const OptionEntry& e : entries) EXPECT_NE(e.bit, 1);
  const std::vector<bool> all(entries.size(), true);
  // With every entry checked, bits 0 and 2 to 10 are set: 0x7ff without 0x2 is 0x7fd.
  EXPECT_EQ(OptionsWord(entries, all), 0x7fd);
  // A word with bit 1 set checks nothing for it and loses it on the way back.
  const int word = 0x2 | 0x1 | 0x400;
  EXPECT_EQ(OptionsWord(entries, CheckedEntries(entries, word)), 0x401);
}

TEST(OptionEntries, ParseSkipsLinesWithoutABit) {
  const auto entries =
      ParseOptionEntries({QStringLiteral("a=b=3"), QStringLiteral("no bit"), QStringLiteral("x="),
                          QStringLiteral("big=40"), QStringLiteral("neg=-1")});
  // The last "=" separates name from bit, so "a=b=3" gives "a=b" and 3. A missing, negative or too
  // large bit drops the line.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, QStringLiteral("a=b"));
  EXPECT_EQ(entries[0].bit, 3);
}

TEST(OptionEntries, CpuList) {
  EXPECT_EQ(CpuNames().size(), 4);
  EXPECT_EQ(CpuNames().at(3), QStringLiteral("Tarnis ORSKABit"));
  // CPU numbers count from 1 and list rows from 0; a number outside 1 to 4 falls back to row 0.
  EXPECT_EQ(CpuIndex(1), 0);
  EXPECT_EQ(CpuIndex(4), 3);
  EXPECT_EQ(CpuIndex(0), 0);
  EXPECT_EQ(CpuIndex(9), 0);
}

}  // namespace
}  // namespace tarn::project
