// The terminal window's linked fields: characters to codes and codes to characters.
#include <gtest/gtest.h>

#include "terminal_fields.hpp"

using namespace tarn::link;

TEST(TerminalFields, CharactersAndCodes) {
  EXPECT_EQ(CodesOf(u"AB"), "65 66 ");
  EXPECT_EQ(CodesOf(u"\u20ac"), "8364 ");
  EXPECT_EQ(CharsOf("72 105"), u"Hi");
  EXPECT_EQ(CharsOf("-5"), std::u16string(1, u'\x05'));  // the sign is skipped
  EXPECT_EQ(CharsOf("a1b2"), (std::u16string{1, 2}));
  EXPECT_EQ(CharsOf(""), u"");
}

TEST(TerminalFields, EachDigitRunIsTakenModulo65536) {
  EXPECT_EQ(CharsOf("65601"), std::u16string(1, u'A'));  // 65536 + 65
  // A run far longer than any number type: still one character, its value modulo 65536.
  EXPECT_EQ(CharsOf(std::string(40, '9')).size(), 1u);
  EXPECT_EQ(CharsOf("99999999999999999999")[0], static_cast<char16_t>(65535));
}

TEST(TerminalFields, AtMost126Characters) {
  std::string codes;
  for (int i = 0; i < 130; ++i) codes += "65 ";
  EXPECT_EQ(CharsOf(codes).size(), 126u);
}
