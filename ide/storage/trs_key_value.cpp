/*
 * Holds a typed value and converts it to the kind a caller asks for. InferValue picks a kind from
 * a file's text and keeps that text in Source; ToText returns it unchanged, and several converters
 * fall back on it when the guessed kind does not fit. The setters drop Source, so a changed value
 * is formatted afresh. An empty value converts to the zero of the wanted kind; a failed conversion
 * raises a TrsException, except in ToBytes and CopyBytes, which report it by their result.
 */
#include "trs_key_value.hpp"

#include <algorithm>

#include "trs_exception.hpp"

#include <QtEndian>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

// Replaces the whole object by a default one, so that no field of the former kind remains; Options
// belong to the key rather than the value and survive.
void TrsKeyValue::SetEmpty() {
  const uint16_t options = Options;
  *this = TrsKeyValue{};
  Options = options;
}

// The setters clear the object before they store, so v must not refer to this object's own Str.
void TrsKeyValue::SetString(const QString& v) {
  SetEmpty();
  kvType = kvString;
  Str = v;
}
void TrsKeyValue::SetBinary(const QByteArray& v) {
  SetEmpty();
  kvType = kvBinary;
  Bytes = v;
}
void TrsKeyValue::SetInteger(int32_t v) {
  SetEmpty();
  kvType = kvInteger;
  Int = v;
}
void TrsKeyValue::SetFloat(double v) {
  SetEmpty();
  kvType = kvFloat;
  Double = v;
}
void TrsKeyValue::SetCurrency(int64_t v) {
  SetEmpty();
  kvType = kvCurrency;
  Int64 = v;
}
void TrsKeyValue::SetDateTime(TrsDateTime v) {
  SetEmpty();
  kvType = kvDateTime;
  Double = v;
}
void TrsKeyValue::SetBoolean(bool v) {
  SetEmpty();
  kvType = kvBoolean;
  Int = v ? 1 : 0;
}
void TrsKeyValue::SetPoint(TrsPoint v) {
  SetEmpty();
  kvType = kvPoint;
  Point = v;
}
void TrsKeyValue::SetInt64(int64_t v) {
  SetEmpty();
  kvType = kvInt64;
  Int64 = v;
}
// Keeps the 32 bits in the signed Int field; readers cast back, so 4294967295 is stored as -1 and
// still prints as 4294967295.
void TrsKeyValue::SetPointer(uint32_t v) {
  SetEmpty();
  kvType = kvPointer;
  Int = int32_t(v);
}

// Copies Source along with the value, so the copy writes the same text as the original.
void TrsKeyValue::AssignValue(const TrsKeyValue& other) {
  const uint16_t options = Options;
  *this = other;
  Options = options;
}

// Kinds must match first: integer 1 and float 1 differ. Source and Options take no part, so two
// spellings of one number are equal.
bool TrsKeyValue::EqualValue(const TrsKeyValue& o) const {
  if (kvType != o.kvType) return false;
  switch (kvType) {
    case kvEmpty: return true;
    case kvString: return Str == o.Str;
    case kvBinary: return Bytes == o.Bytes;
    case kvInteger:
    case kvBoolean:
    case kvPointer: return Int == o.Int;
    case kvFloat: return Double == o.Double;
    // Times less than a millisecond apart count as equal, which absorbs rounding in the day
    // fraction.
    case kvDateTime: return std::fabs(Double - o.Double) < 1.0 / 86400000.0;
    case kvCurrency:
    case kvInt64: return Int64 == o.Int64;
    case kvPoint: return Point == o.Point;
    default: return false;
  }
}

namespace trs {

namespace {

[[noreturn]] void cannotRead(const QString& keyPath, uint16_t wanted) {
  throw TrsException(
      TrsException::GetValue,
      QStringLiteral("Can't read value of key \"%1\" as %2 type.").arg(keyPath, KindWord(wanted)));
}

[[noreturn]] void notNumber(const QString& text, const char* what) {
  throw TrsConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

// Nearest whole number, halves to even; false when it does not fit.
bool roundToInt64(double v, int64_t& out) {
  const double r = std::nearbyint(v);
  // Written as a negated range test so that NaN fails as well. The upper bound is excluded because
  // 2^63 itself does not fit in int64_t.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return false;
  out = int64_t(r);
  return true;
}

int32_t roundToInt32(double v, const QString& keyPath) {
  int64_t r = 0;
  if (!roundToInt64(v, r) || r < std::numeric_limits<int32_t>::min() ||
      r > std::numeric_limits<int32_t>::max())
    cannotRead(keyPath, kvInteger);
  return int32_t(r);
}

// Banker's rounding of ten-thousandths to a whole number.
int64_t currencyWhole(int64_t c) {
  // Division cuts towards zero, so the remainder has the sign of c and each side is corrected on
  // its own: 25000 stays 2, 35000 becomes 4, and -35000 becomes -4.
  int64_t q = c / 10000;
  const int64_t r = c % 10000;
  if (r > 5000 || (r == 5000 && (q & 1)))
    ++q;
  else if (r < -5000 || (r == -5000 && (q & 1)))
    --q;
  return q;
}

// A value inferred from a file's text whose kind cannot give the wanted one: that text,
// converted as the string it was written as ("1E20" of a float reads back as two hex bytes,
// "05" of a string as one). Nothing when the text does not convert either.
template <typename T>
std::optional<T> fromSourceText(const TrsKeyValue& v, const TrsFormatSettings& fs,
                                const QString& keyPath,
                                T (*conv)(const TrsKeyValue&, const TrsFormatSettings&,
                                          const QString&)) {
  // The string test also ends the recursion: conv may come back here with the temporary string,
  // and then gets nothing.
  if (!v.Source || v.kvType == kvString) return std::nullopt;
  TrsKeyValue text;
  text.SetString(*v.Source);
  try {
    return conv(text, fs, keyPath);
  } catch (const TrsException&) {
    return std::nullopt;
  }
}

// Needs at least eight bytes; the callers test for exactly eight. The bits are copied, not
// converted.
double doubleFromBytes(const QByteArray& b) {
  double d = 0;
  const quint64 bits = qFromLittleEndian<quint64>(b.constData());
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

}  // namespace

QString KindWord(uint16_t kvType) {
  switch (kvType) {
    case kvFloat: return QStringLiteral("float");
    case kvInt64: return QStringLiteral("Int64");
    case kvInteger: return QStringLiteral("integer");
    case kvString: return QStringLiteral("string");
    case kvDateTime: return QStringLiteral("DateTime");
    case kvBoolean: return QStringLiteral("boolean");
    case kvCurrency: return QStringLiteral("currency");
    case kvPoint: return QStringLiteral("point");
    case kvPointer: return QStringLiteral("pointer");
    case kvBinary: return QStringLiteral("binary");
    default: return QStringLiteral("empty");
  }
}

QString ToText(const TrsKeyValue& v, const TrsFormatSettings& fs, const QString& keyPath,
               const HexLayout& layout) {
  // Text from a file goes back exactly as it came: with a decimal comma, "1,50" stays "1,50",
  // where FormatFloat would give "1,5".
  if (v.Source) return *v.Source;
  switch (v.kvType) {
    case kvEmpty: return {};
    case kvString: return v.Str;
    case kvBinary: return HexEncode(v.Bytes, layout);
    case kvInteger: return QString::number(v.Int);
    case kvFloat: return FormatFloat(v.Double, fs);
    case kvCurrency: return FormatCurrency(v.Int64, fs);
    case kvDateTime: return FormatDateTime(v.Double, fs);
    case kvBoolean: return v.Int ? QStringLiteral("True") : QStringLiteral("False");
    case kvPoint: return QStringLiteral("(%1,%2)").arg(v.Point.x).arg(v.Point.y);
    case kvInt64: return QString::number(v.Int64);
    case kvPointer: return QString::number(uint32_t(v.Int));
    default: cannotRead(keyPath, kvString);
  }
}

// Fractions round halves to even, and results outside 32 bits raise an error for floats, dates and
// currency. A string must be a plain integer; otherwise it raises TrsConvertError, not the error
// that names the key.
int32_t ToInteger(const TrsKeyValue& v, const TrsFormatSettings& fs, const QString& keyPath) {
  switch (v.kvType) {
    case kvEmpty: return 0;
    case kvInteger: return v.Int;
    case kvString: {
      int32_t r = 0;
      if (!ParseInt32(v.Str, r)) notNumber(v.Str, "integer value");
      return r;
    }
    case kvFloat:
    case kvDateTime: return roundToInt32(v.Double, keyPath);
    case kvCurrency: {
      const int64_t r = currencyWhole(v.Int64);
      if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        cannotRead(keyPath, kvInteger);
      return int32_t(r);
    }
    case kvBoolean: return v.Int ? 1 : 0;
    // Keeps the low 32 bits without a range check: 4294967295 reads as -1.
    case kvInt64: return int32_t(uint32_t(uint64_t(v.Int64)));
    case kvBinary:
      // Four bytes are taken as a little-endian integer, so 01 00 00 00 reads as 1; other lengths
      // go on to the source text.
      if (v.Bytes.size() == 4) return qFromLittleEndian<qint32>(v.Bytes.constData());
      break;
    default: break;
  }
  // A file text "05" is held as one binary byte and ends up here; read again as a string it gives
  // 5.
  if (const auto r = fromSourceText(v, fs, keyPath, ToInteger)) return *r;
  cannotRead(keyPath, kvInteger);
}

// Numbers are true when they are not zero. A string other than the four words raises an error,
// even "1", and the source text is not consulted.
bool ToBoolean(const TrsKeyValue& v, const TrsFormatSettings&, const QString& keyPath) {
  switch (v.kvType) {
    case kvEmpty: return false;
    case kvBoolean: return v.Int != 0;
    case kvString: {
      // "True"/"False", and the other locale family's words, so that a file of the other
      // language does not stop the start.
      const QString s = v.Str.trimmed();
      if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
          s.compare(QLatin1String("Wahr"), Qt::CaseInsensitive) == 0)
        return true;
      if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
          s.compare(QLatin1String("Falsch"), Qt::CaseInsensitive) == 0)
        return false;
      break;
    }
    case kvInteger: return v.Int != 0;
    case kvFloat: return v.Double != 0;
    case kvCurrency:
    case kvInt64: return v.Int64 != 0;
    default: break;
  }
  cannotRead(keyPath, kvBoolean);
}

// InferValue never yields a date kind, so a date read from a file usually arrives here as a string
// and is parsed on access. Plain numbers count as days.
TrsDateTime ToDateTime(const TrsKeyValue& v, const TrsFormatSettings& fs, const QString& keyPath) {
  switch (v.kvType) {
    case kvEmpty: return 0;
    case kvDateTime:
    case kvFloat: return v.Double;
    case kvString: {
      TrsDateTime r = 0;
      if (!ParseDateTimeLenient(v.Str, fs, r)) notNumber(v.Str, "date and time");
      return r;
    }
    case kvInteger: return v.Int;
    case kvInt64: return double(v.Int64);
    case kvBinary:
      if (v.Bytes.size() == 8) return doubleFromBytes(v.Bytes);
      break;
    default: break;
  }
  cannotRead(keyPath, kvDateTime);
}

// Strings use the decimal separator of fs. Int64 values beyond 2^53 may lose their lowest digits
// in a double.
double ToFloat(const TrsKeyValue& v, const TrsFormatSettings& fs, const QString& keyPath) {
  switch (v.kvType) {
    case kvEmpty: return 0;
    case kvFloat: return v.Double;
    case kvString: {
      double r = 0;
      if (!ParseFloat(v.Str, fs, r)) notNumber(v.Str, "floating point value");
      return r;
    }
    case kvInteger: return v.Int;
    case kvInt64: return double(v.Int64);
    case kvCurrency: return double(v.Int64) / 10000.0;
    case kvBinary:
      if (v.Bytes.size() == 8) return doubleFromBytes(v.Bytes);
      break;
    default: break;
  }
  if (const auto r = fromSourceText(v, fs, keyPath, ToFloat)) return *r;
  cannotRead(keyPath, kvFloat);
}

int64_t ToInt64(const TrsKeyValue& v, const TrsFormatSettings& fs, const QString& keyPath) {
  switch (v.kvType) {
    case kvEmpty: return 0;
    case kvInt64: return v.Int64;
    case kvString: {
      int64_t r = 0;
      if (!ParseInt64(v.Str, r)) notNumber(v.Str, "integer value");
      return r;
    }
    case kvInteger: return v.Int;
    case kvFloat: {
      int64_t r = 0;
      if (!roundToInt64(v.Double, r)) cannotRead(keyPath, kvInt64);
      return r;
    }
    case kvCurrency: return currencyWhole(v.Int64);
    case kvBinary:
      if (v.Bytes.size() == 8) return qFromLittleEndian<qint64>(v.Bytes.constData());
      break;
    default: break;
  }
  if (const auto r = fromSourceText(v, fs, keyPath, ToInt64)) return *r;
  cannotRead(keyPath, kvInt64);
}

int64_t ToCurrency(const TrsKeyValue& v, const TrsFormatSettings& fs, const QString& keyPath) {
  // The largest whole amount that can still be multiplied by 10000 without overflow.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / 10000;
  switch (v.kvType) {
    case kvEmpty: return 0;
    case kvCurrency: return v.Int64;
    // Widened before the multiplication, which would overflow in 32 bits.
    case kvInteger: return int64_t(v.Int) * 10000;
    case kvInt64:
      if (v.Int64 >= -kMax && v.Int64 <= kMax) return v.Int64 * 10000;
      break;
    case kvFloat:
    case kvString: {
      // A string goes through ToFloat, which raises its own error for a text that is no number:
      // with a decimal comma, "12,5" gives 12.5 and then 125000.
      const double d = v.kvType == kvFloat ? v.Double : ToFloat(v, fs, keyPath);
      int64_t r = 0;
      if (roundToInt64(d * 10000.0, r)) return r;
      break;
    }
    default: break;
  }
  if (const auto r = fromSourceText(v, fs, keyPath, ToCurrency)) return *r;
  cannotRead(keyPath, kvCurrency);
}

TrsPoint ToPoint(const TrsKeyValue& v, const TrsFormatSettings&, const QString& keyPath) {
  if (v.kvType == kvEmpty) return {};
  if (v.kvType == kvPoint) return v.Point;
  cannotRead(keyPath, kvPoint);
}

uint32_t ToPointer(const TrsKeyValue& v, const TrsFormatSettings&, const QString& keyPath) {
  if (v.kvType == kvEmpty) return 0;
  if (v.kvType == kvPointer || v.kvType == kvInteger) return uint32_t(v.Int);
  if (v.kvType == kvInt64)  // a word above 2^31 reads back from a file as a 64-bit number
    return uint32_t(uint64_t(v.Int64));
  cannotRead(keyPath, kvPointer);
}

// Strings give their UTF-16 units in little-endian order, so "A" becomes 41 00. Other kinds have
// bytes only if their source text reads as hex.
std::optional<QByteArray> ToBytes(const TrsKeyValue& v) {
  if (v.kvType == kvBinary) return v.Bytes;
  if (v.kvType == kvString) {
    QByteArray out(v.Str.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < v.Str.size(); ++i)
      qToLittleEndian<quint16>(v.Str.at(i).unicode(), out.data() + 2 * i);
    return out;
  }
  if (v.Source) {
    // A binary value whose digits happen to look like a number ("12345678").
    const QByteArray bytes = HexDecode(*v.Source);
    // HexDecode skips blanks and backslashes, which the test refuses, so both must agree before
    // the text counts as binary.
    if (!bytes.isEmpty() && PassesHexTest(*v.Source)) return bytes;
  }
  return std::nullopt;
}

// A count of zero or less asks for the size and leaves buffer untouched. Otherwise at most count
// bytes are copied; 0 also stands for a value without bytes.
int CopyBytes(const TrsKeyValue& v, char* buffer, int count) {
  const auto bytes = ToBytes(v);
  if (!bytes) return 0;
  if (count <= 0) return int(bytes->size());
  const int n = std::min(count, int(bytes->size()));
  std::copy_n(bytes->constData(), n, buffer);
  return n;
}

// Tries the kinds in a fixed order: number, boolean, point, hex, and string as the last resort.
// The order decides ambiguous texts, since "12345678" is both a number and valid hex. Source keeps
// the text, so a wrong guess can still be undone by the converters that use it.
void InferValue(TrsKeyValue& v, const QString& text, const TrsFormatSettings& fs,
                bool prefixInHex) {
  // A value that already has a kind is left alone by an empty text.
  if (text.isEmpty()) {
    // A new key stays empty; it remembers that it was read, so that it is written back
    // in the form it came in.
    if (v.kvType == kvEmpty && !v.Source) v.Source = text;
    return;
  }

  // Numeric classification: digits, one leading sign, at most one decimal separator.
  enum { None, Integer, Int64, Float } candidate = None;
  {
    qsizetype i = 0;
    bool negative = false;
    if (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-')) {
      negative = text.at(0) == QLatin1Char('-');
      i = 1;
    }
    qsizetype digits = 0;
    int separators = 0;
    bool ok = true;
    for (; i < text.size(); ++i) {
      const QChar c = text.at(i);
      if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        ++digits;
      else if (c == fs.decimalSeparator && separators == 0)
        ++separators;
      else {
        ok = false;
        break;
      }
    }
    if (ok && digits > 0) {
      // Ten-digit numbers are compared as text, which matches numeric order because both sides
      // have ten digits: "2147483648" is Int64, but with a minus sign it is still Integer.
      const QString magnitude = text.mid(text.at(0) == QLatin1Char('+') || negative ? 1 : 0);
      if (separators)
        candidate = Float;
      else if (digits <= 9)
        candidate = Integer;
      else if (digits == 10)
        candidate =
            magnitude <= QLatin1String(negative ? "2147483648" : "2147483647") ? Integer : Int64;
      else if (digits <= 19) {
        int64_t probe = 0;
        // Too large a number has no numeric kind here and goes on to the tests below, where an
        // even run of digits may become binary.
        candidate = ParseInt64(text, probe) ? Int64 : None;
      }
    }
  }

  if (candidate == Integer) {
    int32_t n = 0;
    ParseInt32(text, n);
    // Equal length means the text is the number's normal form. "42" becomes an integer, "05" one
    // byte, and "007" and "+5" stay strings, so leading zeros and plus signs are not taken for
    // decoration.
    if (QString::number(n).size() == text.size()) {
      v.SetInteger(n);
    } else if (text.size() == 2 && PassesHexTest(text)) {
      v.SetBinary(HexDecode(text));
      v.Source = text;
    } else {
      v.SetString(text);
    }
    // Has to follow the setter, which clears Source; the same holds in the branches below.
    v.Source = text;
    return;
  }
  if (candidate == Float) {
    double d = 0;
    if (ParseFloat(text, fs, d)) {
      v.SetFloat(d);
      v.Source = text;
      return;
    }
  }
  if (candidate == Int64) {
    int64_t n = 0;
    ParseInt64(text, n);
    v.SetInt64(n);
    v.Source = text;
    return;
  }
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
      text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
    v.SetBoolean(text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
    v.Source = text;
    return;
  }
  if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))) {
    const QStringView inner = QStringView(text).mid(1, text.size() - 2);
    const qsizetype comma = inner.indexOf(QLatin1Char(','));
    TrsPoint p;
    // "(3,-4)" becomes a point. A blank or a second comma makes ParseInt32 fail, and the text
    // falls through to a string.
    if (comma > 0 && ParseInt32(inner.left(comma), p.x) && ParseInt32(inner.mid(comma + 1), p.y)) {
      v.SetPoint(p);
      v.Source = text;
      return;
    }
  }
  QStringView hex = text;
  bool hexAllowed = false;
  if (!prefixInHex) {
    const QChar c = text.at(0);
    // The first character must be a hex digit, since PassesHexTest alone would let a text begin
    // with a comma or a line break.
    hexAllowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                 (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
                 (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
  } else if (text.size() > 2 && text.startsWith(QLatin1String("0x"))) {
    hex = hex.mid(2);
    hexAllowed = true;
  }
  if (hexAllowed && PassesHexTest(hex)) {
    const QByteArray bytes = HexDecode(hex);
    // "Add" passes the hex test but has an unpaired digit, so it stays a string. "Face" does
    // become the bytes FA CE, and ToText still returns the word from Source.
    if (!bytes.isEmpty()) {
      v.SetBinary(bytes);
      v.Source = text;
      return;
    }
  }
  v.SetString(text);
  v.Source = text;
}

}  // namespace trs
