// Number and date texts of the two locale families.

#include "trs_format_settings.hpp"

#include <gtest/gtest.h>

namespace {

// Checks the trs functions that turn floats, dates, currency and integers into text and back, with
// the German and English settings passed in as arguments. The parsers return whether the text was
// accepted and put the value into their last argument, so the tests reuse one variable across
// several calls. Accepted texts are followed through to the value or to the text written from it,
// while refused ones are checked for the refusal alone.
const TrsFormatSettings kGerman = TrsFormatSettings::German();
const TrsFormatSettings kEnglish = TrsFormatSettings::English();

TEST(StorageFormatSettings, FloatTexts) {
  // The rows sit on both sides of the limits: 0.00001 is written plainly but 0.000001 as 1E-6, and
  // 15 digits stay plain while a 16-digit number is rounded to 15 and gets an exponent.
  const struct {
    double value;
    const char* german;
    const char* english;
  } cases[] = {{1.5, "1,5", "1.5"},
               {-2.25, "-2,25", "-2.25"},
               {100, "100", "100"},
               {0.1, "0,1", "0.1"},
               {0.00001, "0,00001", "0.00001"},
               {0.000001, "1E-6", "1E-6"},
               {1e20, "1E20", "1E20"},
               {123456789012345.0, "123456789012345", "123456789012345"},
               {1234567890123456.0, "1,23456789012346E15", "1.23456789012346E15"},
               {1.0 / 3.0, "0,333333333333333", "0.333333333333333"},
               {0, "0", "0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(trs::FormatFloat(c.value, kGerman), QLatin1String(c.german));
    EXPECT_EQ(trs::FormatFloat(c.value, kEnglish), QLatin1String(c.english));
    double back = 0;
    EXPECT_TRUE(trs::ParseFloat(QLatin1String(c.german), kGerman, back)) << c.german;
    // Compared with the English text rather than with c.value, because the text has lost digits:
    // 0.333333333333333 is not close enough to 1.0 / 3.0 for EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ(back, std::stod(std::string(c.english)));
  }
  double v = 0;
  // The other family's decimal separator, trailing letters and an empty text are refused; blanks
  // around the number and an exponent are accepted.
  EXPECT_FALSE(trs::ParseFloat(QStringLiteral("1.5"), kGerman, v));
  EXPECT_FALSE(trs::ParseFloat(QStringLiteral("1,5x"), kGerman, v));
  EXPECT_FALSE(trs::ParseFloat(QStringLiteral(""), kGerman, v));
  EXPECT_TRUE(trs::ParseFloat(QStringLiteral(" 2,5E3 "), kGerman, v));
  EXPECT_DOUBLE_EQ(v, 2500);
}

TEST(StorageFormatSettings, DateTexts) {
  TrsDateTime t = 0;
  ASSERT_TRUE(trs::ParseDateTime(QStringLiteral("15.12.2026 22:18:51"), kGerman, t));
  EXPECT_EQ(trs::FormatDateTime(t, kGerman), QStringLiteral("15.12.2026 22:18:51"));
  EXPECT_EQ(trs::FormatDateTime(t, kEnglish), QStringLiteral("12/15/2026 10:18:51 PM"));
  TrsDateTime e = 0;
  ASSERT_TRUE(trs::ParseDateTime(QStringLiteral("12/15/2026 10:18:51 PM"), kEnglish, e));
  EXPECT_DOUBLE_EQ(e, t);

  // Day zero is 30.12.1899; midnight shows the date alone.
  ASSERT_TRUE(trs::ParseDateTime(QStringLiteral("31.12.1899"), kGerman, t));
  EXPECT_DOUBLE_EQ(t, 1.0);
  EXPECT_EQ(trs::FormatDateTime(1.0, kGerman), QStringLiteral("31.12.1899"));
  // The fraction is the part of the day: 1.5 is noon of day one, and 0.25 is six hours into day
  // zero.
  EXPECT_EQ(trs::FormatDateTime(1.5, kEnglish), QStringLiteral("12/31/1899 12:00:00 PM"));
  EXPECT_EQ(trs::FormatDateTime(0.25, kGerman), QStringLiteral("30.12.1899 06:00:00"));
  // A time without a date belongs to day zero, and 12 AM is its first minute, hence 0.0.
  ASSERT_TRUE(trs::ParseDateTime(QStringLiteral("12:00 AM"), kEnglish, t));
  EXPECT_DOUBLE_EQ(t, 0.0);
  // Single digits and a two-digit year are read, but written back in full: 5.3.26 becomes
  // 05.03.2026.
  ASSERT_TRUE(trs::ParseDateTime(QStringLiteral("5.3.26"), kGerman, t));
  EXPECT_EQ(trs::FormatDateTime(t, kGerman), QStringLiteral("05.03.2026"));

  // In turn: day and hour out of range, no date at all, hour 13 with a PM marker, an unknown
  // marker, and an empty text.
  for (const char* bad : {"32.12.2026", "15.12.2026 25:00:00", "someday", "15.12.2026 13:00:00 PM",
                          "15.12.2026 10:00 XM", ""})
    EXPECT_FALSE(trs::ParseDateTime(QLatin1String(bad), kGerman, t)) << bad;

  // Lenient: the other family, then ISO 8601.
  ASSERT_TRUE(trs::ParseDateTimeLenient(QStringLiteral("15.12.2026 22:18:51"), kEnglish, t));
  // From here on e is the reference for the ISO texts as well; the one without a time must equal
  // its whole-day part.
  ASSERT_TRUE(trs::ParseDateTime(QStringLiteral("15.12.2026 22:18:51"), kGerman, e));
  EXPECT_DOUBLE_EQ(t, e);
  ASSERT_TRUE(trs::ParseDateTimeLenient(QStringLiteral("2026-12-15 22:18:51"), kGerman, t));
  EXPECT_DOUBLE_EQ(t, e);
  ASSERT_TRUE(trs::ParseDateTimeLenient(QStringLiteral("2026-12-15"), kGerman, t));
  EXPECT_DOUBLE_EQ(t, std::floor(e));
}

TEST(StorageFormatSettings, CurrencyAndIntegers) {
  // Currency is an integer counting ten-thousandths: 25000 is 2.5 and -1 is -0.0001. Trailing
  // zeros and a bare separator are dropped, so 30000 gives "3".
  EXPECT_EQ(trs::FormatCurrency(25000, kGerman), QStringLiteral("2,5"));
  EXPECT_EQ(trs::FormatCurrency(-1, kEnglish), QStringLiteral("-0.0001"));
  EXPECT_EQ(trs::FormatCurrency(30000, kEnglish), QStringLiteral("3"));
  int32_t i = 0;
  // Both ends of the range matter: the lowest value has no positive counterpart in the same type,
  // so reading the digits first and negating afterwards would overflow. One above the highest
  // value must be refused.
  EXPECT_TRUE(trs::ParseInt32(u"-2147483648", i));
  EXPECT_FALSE(trs::ParseInt32(u"2147483648", i));
  EXPECT_FALSE(trs::ParseInt32(u"1x", i));
  EXPECT_FALSE(trs::ParseInt32(u"-", i));
  int64_t l = 0;
  EXPECT_TRUE(trs::ParseInt64(u"-9223372036854775808", l));
  EXPECT_EQ(l, INT64_MIN);
  EXPECT_FALSE(trs::ParseInt64(u"9223372036854775808", l));
}

}  // namespace
