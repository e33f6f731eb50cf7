#pragma once
// Number and date texts of the user's locale, as the key store writes and reads them.
// The store never reads the process locale by itself: the settings are handed to it (System()
// at start-up, fixed families in tests), so files and tests do not depend on the environment.

#include <QChar>
#include <QString>

#include <cstdint>

struct TrsFormatSettings {
  enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

  QChar decimalSeparator = QLatin1Char('.');
  DateOrder dateOrder = DateOrder::MonthDayYear;
  QChar dateSeparator = QLatin1Char('/');
  bool dateLeadingZeros = false;  // "05.03.2026" rather than "3/5/2026"
  QChar timeSeparator = QLatin1Char(':');
  bool hourLeadingZero = false;  // "08:05:00" rather than "8:05:00"
  bool twelveHour = true;        // "10:18:51 PM"
  QString amText = QStringLiteral("AM");
  QString pmText = QStringLiteral("PM");

  static TrsFormatSettings German();   // 15.12.2026 22:18:51, decimal comma
  static TrsFormatSettings English();  // 12/15/2026 10:18:51 PM, decimal point
  static TrsFormatSettings System();   // taken from the user's locale (LC_* variables)

  bool dayFirst() const { return dateOrder == DateOrder::DayMonthYear; }
  // The family a file written under the other usual locale comes from.
  TrsFormatSettings OtherFamily() const { return dayFirst() ? English() : German(); }
};

// Date and time values are days since 1899-12-30; the fraction is the time of day.
using TrsDateTime = double;

namespace trs {

// General format with up to 15 significant digits ("1,5", "1E20", "1E-6").
QString FormatFloat(double value, const TrsFormatSettings& fs);
// Sign, digits, at most one decimal separator of the locale, optional exponent; blanks around.
bool ParseFloat(const QString& text, const TrsFormatSettings& fs, double& value);

// Ten-thousandths as a number text without symbol ("12,5").
QString FormatCurrency(int64_t tenThousandths, const TrsFormatSettings& fs);

// Date, a space and the time; the date alone at midnight.
QString FormatDateTime(TrsDateTime value, const TrsFormatSettings& fs);
// Strict parse in the given locale: date, time, or date and time.
bool ParseDateTime(const QString& text, const TrsFormatSettings& fs, TrsDateTime& value);
// The given locale, then the other family, then ISO 8601 ("2026-12-15T22:18:51").
bool ParseDateTimeLenient(const QString& text, const TrsFormatSettings& fs, TrsDateTime& value);

// Signed decimal integers (no blanks, no hex), with range checks.
bool ParseInt32(QStringView text, int32_t& value);
bool ParseInt64(QStringView text, int64_t& value);

}  // namespace trs
