/*
 * Turns floats, currency amounts and dates into text and back by the settings passed in, and reads
 * plain decimal integers. Parsers walk the text with a shared position that the small readers
 * advance, and a parse succeeds only when the whole text is used up. The result parameter is
 * written on success alone, so a caller can try one reading after another on the same variable.
 * Dates pass through a day count from one fixed day zero, which formatting and parsing share.
 */
#include "trs_format_settings.hpp"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <limits>

TrsFormatSettings TrsFormatSettings::German() {
  TrsFormatSettings fs;
  fs.decimalSeparator = QLatin1Char(',');
  fs.dateOrder = DateOrder::DayMonthYear;
  fs.dateSeparator = QLatin1Char('.');
  fs.dateLeadingZeros = true;
  fs.hourLeadingZero = true;
  fs.twelveHour = false;
  return fs;
}

TrsFormatSettings TrsFormatSettings::English() {
  return TrsFormatSettings{};
}

// Starts from the English family and overrides what the locale supplies. A date pattern that
// cannot be used leaves the English date and time settings in place, though the decimal separator
// is still the locale's.
TrsFormatSettings TrsFormatSettings::System() {
  const QLocale loc = QLocale::system();
  TrsFormatSettings fs = English();
  const QString point = loc.decimalPoint();
  if (point.size() == 1) fs.decimalSeparator = point.at(0);

  // Order, separator and zero padding from the short date pattern ("dd.MM.yy", "M/d/yy").
  const QString date = loc.dateFormat(QLocale::ShortFormat);
  const qsizetype d = date.indexOf(QLatin1Char('d'));
  const qsizetype m = date.indexOf(QLatin1Char('M'));
  const qsizetype y = date.indexOf(QLatin1Char('y'));
  QChar sep;
  // The first character that is no letter counts as the separator: "dd.MM.yy" gives a dot.
  for (QChar c : date) {
    if (!c.isLetter()) {
      sep = c;
      break;
    }
  }
  // Patterns with month names or other separators are turned down, because parseDate reads numbers
  // joined by one separator character.
  const bool usable =
      d >= 0 && m >= 0 && y >= 0 && !date.contains(QLatin1String("MMM")) &&
      (sep == QLatin1Char('.') || sep == QLatin1Char('/') || sep == QLatin1Char('-'));
  if (usable) {
    fs.dateSeparator = sep;
    fs.dateLeadingZeros = date.contains(QLatin1String("dd"));
    // The positions of the letters give the order: "dd.MM.yy" has d at 0, m at 3 and y at 6, so
    // the day comes first.
    if (y < m && m < d)
      fs.dateOrder = DateOrder::YearMonthDay;
    else if (d < m)
      fs.dateOrder = DateOrder::DayMonthYear;
    else
      fs.dateOrder = DateOrder::MonthDayYear;
    const QString time = loc.timeFormat(QLocale::LongFormat);
    fs.twelveHour = time.contains(QLatin1String("AP"), Qt::CaseInsensitive);
    fs.hourLeadingZero = time.contains(QLatin1String("HH")) || time.contains(QLatin1String("hh"));
    // A 24-hour locale gets empty marker texts; parseTime then still takes the plain "AM" and
    // "PM".
    if (!fs.twelveHour) {
      fs.amText.clear();
      fs.pmText.clear();
    } else {
      fs.amText = loc.amText().isEmpty() ? QStringLiteral("AM") : loc.amText();
      fs.pmText = loc.pmText().isEmpty() ? QStringLiteral("PM") : loc.pmText();
    }
  }
  return fs;
}

namespace trs {

namespace {

const qint64 kDayZero = QDate(1899, 12, 30).toJulianDay();

QString withSeparator(const QString& ascii, QChar sep) {
  QString s = ascii;
  s.replace(QLatin1Char('.'), sep);
  return s;
}

bool isDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads an unsigned number of at most maxDigits digits at pos.
bool readNumber(const QString& s, qsizetype& pos, int maxDigits, int& value,
                int* digits = nullptr) {
  // Fails when there is no digit, and also when another digit follows the last one allowed:
  // "12345" with maxDigits 4 is refused rather than split. pos may have moved even on failure.
  int n = 0;
  value = 0;
  while (pos < s.size() && isDigit(s.at(pos)) && n < maxDigits) {
    value = value * 10 + (s.at(pos).unicode() - '0');
    ++pos;
    ++n;
  }
  if (digits) *digits = n;
  return n > 0 && !(pos < s.size() && isDigit(s.at(pos)));
}

void skipBlanks(const QString& s, qsizetype& pos) {
  while (pos < s.size() && s.at(pos) == QLatin1Char(' ')) ++pos;
}

// Turns checked parts into a day number. Only upper limits are tested for the time because
// readNumber yields no negative numbers; QDate turns down days such as 30 February. For 1899-12-29
// 06:00, days is -1 and time is 0.25, which gives -1.25, the form FormatDateTime takes apart
// again.
bool encode(int y, int mo, int d, int h, int mi, int sec, int ms, TrsDateTime& value) {
  const QDate date(y, mo, d);
  if (!date.isValid() || h > 23 || mi > 59 || sec > 59 || ms > 999) return false;
  const double days = double(date.toJulianDay() - kDayZero);
  const double time = (h * 3600000.0 + mi * 60000.0 + sec * 1000.0 + ms) / 86400000.0;
  // Before the day zero the fraction still counts forwards in the day.
  value = days >= 0 ? days + time : days - time;
  return true;
}

// Reads two or three numbers joined by the date separator and assigns them by the date order.
// Whether the day exists is left to encode.
bool parseDate(const QString& s, qsizetype& pos, const TrsFormatSettings& fs, int& y, int& mo,
               int& d) {
  int parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int count = 0;
  while (count < 3) {
    if (!readNumber(s, pos, 4, parts[count], &digits[count])) return false;
    ++count;
    if (pos < s.size() && s.at(pos) == fs.dateSeparator) {
      ++pos;
      continue;
    }
    break;
  }
  if (count < 2) return false;
  int yearDigits = 4;
  // Two numbers are day and month of the current year, so the result depends on the day of the
  // call. The year-first order reads them as month, then day.
  if (count == 2) {
    const int year = QDate::currentDate().year();
    if (fs.dateOrder == TrsFormatSettings::DateOrder::MonthDayYear) {
      mo = parts[0];
      d = parts[1];
    } else if (fs.dateOrder == TrsFormatSettings::DateOrder::DayMonthYear) {
      d = parts[0];
      mo = parts[1];
    } else {
      mo = parts[0];
      d = parts[1];
    }
    y = year;
  } else {
    switch (fs.dateOrder) {
      case TrsFormatSettings::DateOrder::DayMonthYear:
        d = parts[0];
        mo = parts[1];
        y = parts[2];
        yearDigits = digits[2];
        break;
      case TrsFormatSettings::DateOrder::MonthDayYear:
        mo = parts[0];
        d = parts[1];
        y = parts[2];
        yearDigits = digits[2];
        break;
      case TrsFormatSettings::DateOrder::YearMonthDay:
        y = parts[0];
        mo = parts[1];
        d = parts[2];
        yearDigits = digits[0];
        break;
    }
    // The number of digits written decides, not the value: "49" becomes 2049 and "50" becomes
    // 1950, while "0049" stays year 49.
    if (yearDigits <= 2) y += y < 50 ? 2000 : 1900;
  }
  return true;
}

// Needs at least hour and minute; seconds, a fraction and an AM or PM word may follow. The limits
// of minutes and seconds are checked later in encode.
bool parseTime(const QString& s, qsizetype& pos, const TrsFormatSettings& fs, int& h, int& mi,
               int& sec, int& ms) {
  mi = sec = ms = 0;
  if (!readNumber(s, pos, 2, h)) return false;
  if (pos < s.size() && s.at(pos) == fs.timeSeparator) {
    ++pos;
    if (!readNumber(s, pos, 2, mi)) return false;
    if (pos < s.size() && s.at(pos) == fs.timeSeparator) {
      ++pos;
      if (!readNumber(s, pos, 2, sec)) return false;
      if (pos < s.size() && s.at(pos) == fs.decimalSeparator) {
        ++pos;
        int digits = 0;
        if (!readNumber(s, pos, 3, ms, &digits)) return false;
        // Scales a short fraction to milliseconds: "5" becomes 500 and "05" becomes 50.
        for (; digits < 3; ++digits) ms *= 10;
      }
    }
  } else {
    // A lone number is no time.
    return false;
  }
  skipBlanks(s, pos);
  // Whatever is left must be the marker word as a whole, so trailing text makes the parse fail
  // here.
  const QString rest = s.mid(pos);
  auto matches = [&](const QString& word, const char* fallback) {
    return (!word.isEmpty() && rest.compare(word, Qt::CaseInsensitive) == 0) ||
           rest.compare(QLatin1String(fallback), Qt::CaseInsensitive) == 0;
  };
  if (!rest.isEmpty()) {
    const bool am = matches(fs.amText, "AM");
    const bool pm = !am && matches(fs.pmText, "PM");
    if (!am && !pm) return false;
    // With a marker the hour must lie on the twelve-hour clock. The remainder maps 12 AM to 0, 12
    // PM to 12 and 3 PM to 15.
    if (h < 1 || h > 12) return false;
    h = (h % 12) + (pm ? 12 : 0);
    // Marks the marker as consumed, since ParseDateTime refuses a text that is not read to its
    // end.
    pos = s.size();
  }
  return true;
}

}  // namespace

// Lets snprintf do the rounding, then rearranges its digits. The exponent is taken from the
// printed text, so a carry is already in it: 9.999999999999999 prints as 1.00000000000000e+01 and
// comes out as "10".
QString FormatFloat(double value, const TrsFormatSettings& fs) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  if (value == 0) return QStringLiteral("0");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", value);  // 15 significant digits
  QString s = QString::fromLatin1(buf);
  const qsizetype e = s.indexOf(QLatin1Char('e'));
  const int exponent = s.mid(e + 1).toInt();
  QString mantissa = s.left(e);
  const bool negative = mantissa.startsWith(QLatin1Char('-'));
  if (negative) mantissa.remove(0, 1);
  QString digits = mantissa.remove(QLatin1Char('.'));
  while (digits.size() > 1 && digits.endsWith(QLatin1Char('0'))) digits.chop(1);

  QString out;
  // Very large and very small numbers use the exponent form; 1E20 has the single digit "1" and so
  // gets no separator.
  if (exponent >= 15 || std::fabs(value) < 0.00001) {
    out = digits.left(1);
    if (digits.size() > 1) out += QLatin1Char('.') + digits.mid(1);
    out += QLatin1Char('E') + QString::number(exponent);
  } else if (exponent < 0) {
    // The exponent gives the zeros after the point: 0.00015 has digits "15" and exponent -4, so
    // three zeros go in between.
    out = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
  } else if (digits.size() <= exponent + 1) {
    // Puts back the zeros that were stripped: 1500 has digits "15" and exponent 3, so two zeros
    // follow.
    out = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
  } else {
    out = digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
  }
  if (negative) out.prepend(QLatin1Char('-'));
  return withSeparator(out, fs.decimalSeparator);
}

// Copies the text into a form with a point as separator and converts that in the C locale, so the
// outcome depends on fs alone. Grouping characters are not accepted.
bool ParseFloat(const QString& text, const TrsFormatSettings& fs, double& value) {
  const QString s = text.trimmed();
  QString ascii;
  qsizetype i = 0;
  if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
    ascii += s.at(i++);
  int digits = 0;
  bool separator = false;
  for (; i < s.size(); ++i) {
    const QChar c = s.at(i);
    if (isDigit(c)) {
      ascii += c;
      ++digits;
    } else if (c == fs.decimalSeparator && !separator) {
      ascii += QLatin1Char('.');
      separator = true;
    } else {
      break;
    }
  }
  // One digit on either side of the separator is enough, so ",5" and "5," both pass with a decimal
  // comma.
  if (digits == 0) return false;
  if (i < s.size() && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
    ascii += QLatin1Char('e');
    ++i;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
      ascii += s.at(i++);
    int expDigits = 0;
    for (; i < s.size() && isDigit(s.at(i)); ++i, ++expDigits) ascii += s.at(i);
    if (expDigits == 0) return false;
  }
  if (i != s.size()) return false;
  if (ascii.endsWith(QLatin1Char('.'))) ascii += QLatin1Char('0');
  bool ok = false;
  const double v = QLocale::c().toDouble(ascii, &ok);
  // A number beyond the range of double, such as "1E999", is refused instead of becoming infinite.
  if (!ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

QString FormatCurrency(int64_t tenThousandths, const TrsFormatSettings& fs) {
  const bool negative = tenThousandths < 0;
  // Negating in unsigned arithmetic also covers the smallest int64_t, whose magnitude has no
  // signed form.
  const uint64_t magnitude = negative ? 0 - uint64_t(tenThousandths) : uint64_t(tenThousandths);
  QString out = QString::number(magnitude / 10000);
  // The padding to four digits keeps inner zeros: 10500 splits into 1 and "0500", which is trimmed
  // to "05" and gives "1,05" with a decimal comma.
  QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
  while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
  if (!fraction.isEmpty()) out += fs.decimalSeparator + fraction;
  if (negative) out.prepend(QLatin1Char('-'));
  return out;
}

QString FormatDateTime(TrsDateTime value, const TrsFormatSettings& fs) {
  // Values that are not finite or lie too far out are shown as day zero, which keeps the
  // conversions to integers below in range.
  if (!std::isfinite(value) || std::fabs(value) > 3.0e6) value = 0;
  double days = std::trunc(value);
  double fraction = std::fabs(value - days);
  qint64 ms = qint64(std::llround(fraction * 86400000.0));
  // Rounding to milliseconds can reach a full day: 1.9999999999 rounds to 86400000 ms, which
  // becomes day 2 at midnight instead of hour 24.
  if (ms >= 86400000) {
    ms -= 86400000;
    days += value >= 0 ? 1 : -1;
  }
  const QDate date = QDate::fromJulianDay(kDayZero + qint64(days));
  auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  const QString day = fs.dateLeadingZeros ? two(date.day()) : QString::number(date.day());
  const QString month = fs.dateLeadingZeros ? two(date.month()) : QString::number(date.month());
  const QString year = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
  const QChar sep = fs.dateSeparator;
  QString out;
  switch (fs.dateOrder) {
    case TrsFormatSettings::DateOrder::DayMonthYear: out = day + sep + month + sep + year; break;
    case TrsFormatSettings::DateOrder::MonthDayYear: out = month + sep + day + sep + year; break;
    case TrsFormatSettings::DateOrder::YearMonthDay: out = year + sep + month + sep + day; break;
  }
  // Tested before the seconds are cut, so a value 400 ms after midnight still shows its time, as
  // zero seconds.
  if (ms == 0) return out;
  const int secs = int(ms / 1000);
  int h = secs / 3600;
  const int mi = secs / 60 % 60;
  const int s = secs % 60;
  QString suffix;
  if (fs.twelveHour) {
    // The marker must be picked before h is rewritten to the twelve-hour clock, where 0 and 12
    // both show as 12.
    suffix = QLatin1Char(' ') + (h < 12 ? fs.amText : fs.pmText);
    h = h % 12 == 0 ? 12 : h % 12;
  }
  const QChar ts = fs.timeSeparator;
  out += QLatin1Char(' ') + (fs.hourLeadingZero ? two(h) : QString::number(h)) + ts + two(mi) + ts +
         two(s) + suffix;
  return out;
}

bool ParseDateTime(const QString& text, const TrsFormatSettings& fs, TrsDateTime& value) {
  const QString s = text.trimmed();
  if (s.isEmpty()) return false;
  qsizetype pos = 0;
  // The defaults are day zero at midnight, so a time alone yields just the fraction: "06:00" gives
  // 0.25.
  int y = 1899, mo = 12, d = 30, h = 0, mi = 0, sec = 0, ms = 0;
  // A time alone: the first number is followed by the time separator.
  qsizetype probe = 0;
  while (probe < s.size() && isDigit(s.at(probe))) ++probe;
  // If both separators were the same character, the first number could not tell a time from a
  // date, and the text is read as a date.
  const bool timeOnly =
      probe < s.size() && s.at(probe) == fs.timeSeparator && fs.timeSeparator != fs.dateSeparator;
  if (!timeOnly) {
    if (!parseDate(s, pos, fs, y, mo, d)) return false;
    skipBlanks(s, pos);
  }
  if (pos < s.size() && !parseTime(s, pos, fs, h, mi, sec, ms)) return false;
  if (pos != s.size()) return false;
  return encode(y, mo, d, h, mi, sec, ms, value);
}

// The order of the attempts matters: a text that fits the given locale is never reinterpreted by
// the other family or as ISO 8601.
bool ParseDateTimeLenient(const QString& text, const TrsFormatSettings& fs, TrsDateTime& value) {
  if (ParseDateTime(text, fs, value) || ParseDateTime(text, fs.OtherFamily(), value)) return true;
  const QString s = text.trimmed();
  QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
  if (!dt.isValid()) {
    QString t = s;
    if (t.size() > 10 && t.at(10) == QLatin1Char(' ')) t[10] = QLatin1Char('T');
    dt = QDateTime::fromString(t, Qt::ISODateWithMs);
  }
  if (dt.isValid()) {
    // Takes date and time as written; an offset in the text does not shift them.
    const QDate date = dt.date();
    const QTime time = dt.time();
    return encode(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                  time.msec(), value);
  }
  const QDate date = QDate::fromString(s, Qt::ISODate);
  if (date.isValid()) return encode(date.year(), date.month(), date.day(), 0, 0, 0, 0, value);
  return false;
}

bool ParseInt64(QStringView text, int64_t& value) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
    negative = text.at(i++) == QLatin1Char('-');
  if (i == text.size()) return false;
  // The negative side reaches one further than the positive side.
  const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                  : uint64_t(std::numeric_limits<int64_t>::max());
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    if (!isDigit(text.at(i))) return false;
    const unsigned digit = text.at(i).unicode() - '0';
    // Checks before multiplying, so v cannot wrap. With v at 922337203685477580 and the positive
    // limit, digit 7 still passes, while digit 8 lowers the bound to 922337203685477579 and is
    // refused.
    if (v > (limit - digit) / 10) return false;
    v = v * 10 + digit;
  }
  value = negative ? int64_t(0 - v) : int64_t(v);
  return true;
}

bool ParseInt32(QStringView text, int32_t& value) {
  int64_t v = 0;
  if (!ParseInt64(text, v) || v < std::numeric_limits<int32_t>::min() ||
      v > std::numeric_limits<int32_t>::max())
    return false;
  value = int32_t(v);
  return true;
}

}  // namespace trs
