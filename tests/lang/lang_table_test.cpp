/*
 * Tests text lookup by key in a German and English table, and the process-wide language that
 * lookups without a language argument use. That language is shared state: the fixture sets it to
 * English before and after each test, and tests switch it through the dispatcher. Missing English
 * text falls back to German, while an unknown key gives an empty string.
 */
#include "active_language.hpp"
#include "lang_table.hpp"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// IDS_4 holds a backslash and the letter n, IDS_6 a real line break; both must come out as a line
// break. IDS_1 stands twice, and its first row must win.
const LangEntry kTexts[] = {
    {"IDS_1", "Datei", "File"},
    {"IDS_2", "Nur Deutsch", ""},
    {"IDS_3", "Nur Deutsch (null)", nullptr},
    {"IDS_4", "Zeile 1\\nZeile 2", "Line 1\\nLine 2"},
    {"IDS_5", "Größe", "Size"},
    {"IDS_6", "Echt\nZeilenende", "Real\nline end"},
    {"IDS_1", "Doppelt", "Duplicate"},
};

class LangTableTest : public ::testing::Test {
 protected:
  void SetUp() override { LangDispatcher::instance().setActiveLanguage(kLangEnglish); }
  void TearDown() override { LangDispatcher::instance().setActiveLanguage(kLangEnglish); }
  LangTable table_{kTexts};
};

struct LookupCase {
  const char* key;
  int language;
  const char* expected;
};

TEST_F(LangTableTest, LooksUpEachKeyInEachLanguage) {
  const LookupCase cases[] = {
      {"IDS_1", kLangGerman, "Datei"},
      {"IDS_1", kLangEnglish, "File"},
      {"IDS_2", kLangEnglish, "Nur Deutsch"},  // empty English falls back to German
      {"IDS_3", kLangEnglish, "Nur Deutsch (null)"},
      {"IDS_4", kLangGerman, "Zeile 1\nZeile 2"},  // stored escape becomes a line break
      {"IDS_4", kLangEnglish, "Line 1\nLine 2"},
      {"IDS_5", kLangGerman, "Größe"},
      {"IDS_6", kLangEnglish, "Real\nline end"},
      {"IDS_99", kLangGerman, ""},  // unknown key
      {"IDS_99", kLangEnglish, ""},
      {"", kLangEnglish, ""},
      {"ids_1", kLangEnglish, ""},  // keys are exact
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " in " + std::to_string(c.language));
    EXPECT_EQ(table_.GetLangText(c.key, c.language), QString::fromUtf8(c.expected));
    // The call without a language must agree with the explicit one once the same language is
    // active.
    LangDispatcher::instance().setActiveLanguage(c.language);
    EXPECT_EQ(table_.GetLangText(c.key), QString::fromUtf8(c.expected));
  }
}

TEST_F(LangTableTest, FirstEntryOfARepeatedKeyWins) {
  EXPECT_EQ(table_.GetLangText("IDS_1", kLangGerman), "Datei");
}

TEST_F(LangTableTest, AnsiTextIsUtf8) {
  LangDispatcher::instance().setActiveLanguage(kLangGerman);
  // The final e is written as \x65 because a hex escape takes in every hex digit that follows, so
  // a plain e would join \x9f.
  EXPECT_EQ(table_.GetLangTextAnsi("IDS_5"), QByteArray("Gr\xc3\xb6\xc3\x9f\x65"));
  EXPECT_TRUE(table_.GetLangTextAnsi("IDS_99").isEmpty());
}

TEST_F(LangTableTest, EachWindowHasItsOwnTable) {
  const LangEntry other[] = {{"IDS_1", "Projekt", "Project"}};
  LangTable other_table{other};
  EXPECT_EQ(other_table.GetLangText("IDS_1", kLangEnglish), "Project");
  EXPECT_EQ(table_.GetLangText("IDS_1", kLangEnglish), "File");
  EXPECT_TRUE(LangTable().GetLangText("IDS_1").isEmpty());
}

TEST_F(LangTableTest, LanguageOutsideOneAndTwoBecomesEnglish) {
  auto& d = LangDispatcher::instance();
  for (int stored : {0, 3, 6, -1, 1000}) {
    // Starting from German each time proves that the stored value itself led to English, not a
    // leftover setting.
    d.setActiveLanguage(kLangGerman);
    d.setActiveLanguage(stored);
    EXPECT_EQ(d.activeLanguage(), kLangEnglish) << stored;
  }
}

TEST_F(LangTableTest, ChangeSignalsOnlyOnARealChange) {
  auto& d = LangDispatcher::instance();
  QSignalSpy spy(&d, &LangDispatcher::languageChanged);
  d.setActiveLanguage(kLangEnglish);
  EXPECT_EQ(spy.count(), 0);
  d.setActiveLanguage(kLangGerman);
  d.setActiveLanguage(kLangGerman);
  // 7 becomes English, a change from German, so the count goes from 1 to 2; the first call and the
  // repeated German add nothing.
  d.setActiveLanguage(7);  // stored garbage: English
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy.at(0).at(0).toInt(), kLangGerman);
  EXPECT_EQ(spy.at(1).at(0).toInt(), kLangEnglish);
}

TEST_F(LangTableTest, PickFollowsTheActiveLanguage) {
  EXPECT_EQ(LangPick("&Neu", "New"), "New");
  EXPECT_EQ(LangPick("Nur\\nDeutsch", ""), "Nur\nDeutsch");
  LangDispatcher::instance().setActiveLanguage(kLangGerman);
  EXPECT_EQ(LangPick("&Neu", "New"), "&Neu");
}

}  // namespace
