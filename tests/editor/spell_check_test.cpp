#include "spell_check.hpp"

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
    if (!checker_.hasDictionary()) GTEST_SKIP() << "no hunspell dictionaries installed";
  }
  SpellChecker checker_;
};

TEST_F(SpellCheckTest, OnlyWordsInCommentsAreMarked) {
  const QString c =
      "// Dies ist ein Tset fuer the parsr\nint Tset = 1; char* s = \"Tset\";\n/* Grüße, "
      "Wrold */\n";
  EXPECT_EQ(marked(c, "a.tc", checker_),
            (std::vector<std::string>{"Tset", "fuer", "parsr", "Wrold"}));
  const QString basic = "' ein Tset\nDim Tset As Integer\n";
  EXPECT_EQ(marked(basic, "a.tbas", checker_), (std::vector<std::string>{"Tset"}));
}

TEST_F(SpellCheckTest, NamesAndNumbersInCommentsAreNoWords) {
  const QString c = "// set port_x to 5, x1 too, don't worry\n";
  EXPECT_TRUE(marked(c, "a.tc", checker_).empty());
}

TEST(SpellChecker, WithoutDictionariesEveryWordIsValid) {
  SpellChecker checker;
  checker.addDictionary("/nonexistent", "xx_XX");
  EXPECT_FALSE(checker.hasDictionary());
  EXPECT_TRUE(checker.isValid("Qwrtzp"));
}

TEST(CommentWords, SplitsTheCommentsIntoLetterRuns) {
  const QString c = "x = 1; /* it's a b_c */ // zwei Wörter";
  std::vector<std::string> words;
  for (const WordSpan& w : commentWords(c, tokenizerForFile("a.tc")->tokenize(c)))
    words.push_back(c.mid(w.start, w.length).toStdString());
  EXPECT_EQ(words, (std::vector<std::string>{"it's", "a", "zwei", "Wörter"}));
}

}  // namespace
}  // namespace tarn::editor
