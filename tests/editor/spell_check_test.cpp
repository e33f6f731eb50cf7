/*
 * Checks spell checking of source comments, from splitting them into words to the settings that
 * configure the checker. Text passes through the file's tokenizer, then through
 * misspelledCommentWords, which asks a SpellChecker about the words. Tests on real prose use the
 * installed hunspell dictionaries and are skipped without them; tests of exact rules write a tiny
 * dictionary of their own, so their results don't depend on the machine.
 */
#include "spell_check.hpp"
#include "spell_settings.hpp"
#include "trs_storage.hpp"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarn::editor {
namespace {

// The marked words of `text` in a file named `file_name`.
std::vector<std::string> marked(const QString& text, const char* file_name,
                                const SpellChecker& checker) {
  std::vector<std::string> words;
  const TokenList tokens = tokenizerForFile(QString::fromLatin1(file_name))->tokenize(text);
  for (const WordSpan& w : misspelledCommentWords(text, tokens, checker))
    words.push_back(text.mid(w.start, w.length).toStdString());
  return words;
}

class SpellCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    checker_.addDictionary(kDictionaryFolder, "de_DE");
    checker_.addDictionary(kDictionaryFolder, "en_US");
    // A skip in SetUp also keeps the test body from running.
    if (!checker_.hasDictionary()) GTEST_SKIP() << "no hunspell dictionaries installed";
  }
  SpellChecker checker_;
};

// German and English words share one comment, so a word passes if either dictionary accepts it.
// "Tset" also stands in the code as a name and in a string, yet is reported only once, from the
// comment.
TEST_F(SpellCheckTest, OnlyWordsInCommentsAreMarked) {
  const QString c =
      "// Dies ist ein Tset fuer the parsr\nint Tset = 1; char* s = \"Tset\";\n/* Grüße, "
      "Wrold */\n";
  EXPECT_EQ(marked(c, "a.tc", checker_),
            (std::vector<std::string>{"Tset", "fuer", "parsr", "Wrold"}));
  const QString basic = "' ein Tset\nDim Tset As Integer\n";
  EXPECT_EQ(marked(basic, "a.tbas", checker_), (std::vector<std::string>{"Tset"}));
}

// Pieces of a name such as "port_x" or "x1" must not be checked on their own, and the apostrophe
// belongs to "don't".
TEST_F(SpellCheckTest, NamesAndNumbersInCommentsAreNoWords) {
  const QString c = "// set port_x to 5, x1 too, don't worry\n";
  EXPECT_TRUE(marked(c, "a.tc", checker_).empty());
}

// A dictionary that can't be loaded leaves the checker without one, and it then accepts everything
// instead of marking every word.
TEST(SpellChecker, WithoutDictionariesEveryWordIsValid) {
  SpellChecker checker;
  checker.addDictionary("/nonexistent", "xx_XX");
  EXPECT_FALSE(checker.hasDictionary());
  EXPECT_TRUE(checker.isValid("Qwrtzp"));
}

// A dictionary of a few words, written into a folder of its own as "de_DE".
class TinyDictionary : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    write("de_DE.aff", "SET UTF-8\n");
    // The first line of a .dic file is the number of entries, so keep it in step with the words
    // below it.
    write("de_DE.dic", "3\nport\nwert\nder\n");
  }
  void write(const char* name, const QByteArray& bytes) {
    // The file is closed when f goes out of scope, so its bytes are on disk before a checker reads
    // them.
    QFile f(dir_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QString folder() const { return dir_.path(); }
  QTemporaryDir dir_;
};

TEST_F(TinyDictionary, OwnWordsCountAsCorrect) {
  SpellChecker checker;
  checker.setDictionaries(folder(), {"de_DE"});
  ASSERT_TRUE(checker.hasDictionary());
  // A lower-case own word also counts with a leading capital or all in capitals, while one with
  // capitals, such as "McTarn", must match exactly. The blank entry must do no harm.
  checker.setPersonalWords({"zorble", "McTarn", "  "});
  struct Case {
    const char* word;
    bool valid;
  };
  const Case cases[] = {
      {"port", true},   {"Port", true},    {"blip", false},  // the dictionary's own rules
      {"zorble", true}, {"Zorble", true},  {"ZORBLE", true},  {"zOrble", false},
      {"McTarn", true}, {"mctarn", false}, {"MCTARN", false},
  };
  for (const Case& c : cases) EXPECT_EQ(checker.isValid(c.word), c.valid) << c.word;
  // Setting the list replaces the old one, so "zorble" is unknown again.
  checker.setPersonalWords({});
  EXPECT_FALSE(checker.isValid("zorble"));
}

TEST_F(TinyDictionary, StoredSettingsReachTheChecker) {
  TrsStorage storage;
  // Nothing stored: German and English, no own words.
  SpellSettings s = SpellSettings::Read(storage);
  EXPECT_EQ(s.dictionaries, SpellSettings::DefaultDictionaries());
  EXPECT_TRUE(s.words.isEmpty());

  SpellChecker checker;
  s.words = {"zorble"};
  s.Write(storage);
  SpellSettings::Read(storage).ApplyTo(checker, folder());
  EXPECT_TRUE(checker.isValid("zorble"));
  EXPECT_FALSE(checker.isValid("blip"));

  // Choosing no dictionary is kept as such (not read back as the default) and checks nothing.
  s.dictionaries.clear();
  s.Write(storage);
  const SpellSettings none = SpellSettings::Read(storage);
  EXPECT_TRUE(none.dictionaries.isEmpty());
  EXPECT_EQ(none.words, QStringList{"zorble"});
  // The checker still holds de_DE from the first ApplyTo, so this also shows that applying an
  // empty choice unloads it.
  none.ApplyTo(checker, folder());
  EXPECT_FALSE(checker.hasDictionary());
  EXPECT_TRUE(checker.isValid("blip"));
}

TEST(CommentWords, SplitsTheCommentsIntoLetterRuns) {
  // "b_c" is dropped whole rather than split into "b" and "c", and the "x" outside the comments is
  // not listed.
  const QString c = "x = 1; /* it's a b_c */ // zwei Wörter";
  std::vector<std::string> words;
  for (const WordSpan& w : commentWords(c, tokenizerForFile("a.tc")->tokenize(c)))
    words.push_back(c.mid(w.start, w.length).toStdString());
  EXPECT_EQ(words, (std::vector<std::string>{"it's", "a", "zwei", "Wörter"}));
}

}  // namespace
}  // namespace tarn::editor
