#pragma once
// One typed key value of the store, its text form and the conversions between kinds.

#include "trs_format_settings.hpp"
#include "trs_hex.hpp"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

enum TrsKeyType : uint16_t {
  kvEmpty = 0,
  kvString = 1,
  kvBinary = 2,
  kvInteger = 3,
  kvFloat = 4,
  kvCurrency = 5,
  kvDateTime = 6,
  kvBoolean = 7,
  kvPoint = 8,
  kvInt64 = 9,
  kvPointer = 10,
};

// Key option bits.
enum : uint16_t {
  koAttribute = 0x01,       // the key is an attribute of its section's element
  koValueAttribute = 0x02,  // written as <name value="..."/>
  koNoValueAttribute = 0x04,
  koChangeMark = 0x80,  // used by SaveChanges
};

struct TrsPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const TrsPoint&) const = default;
};

struct TrsKeyValue {
  uint16_t Options = 0;
  uint16_t kvType = kvEmpty;
  int32_t Int = 0;    // integer, boolean (0/1), pointer (its 32-bit word)
  double Double = 0;  // float, DateTime
  int64_t Int64 = 0;  // Int64, currency (ten-thousandths)
  QString Str;        // string
  QByteArray Bytes;   // binary
  TrsPoint Point;
  // The text the file reader inferred this value from. A string read from this key returns it,
  // and the writer writes it back, so that inference never changes what was written. Every
  // write of a value clears it.
  std::optional<QString> Source;

  // Value setters: each replaces value and kind, keeps the options and drops the source text.
  void SetEmpty();
  void SetString(const QString& v);
  void SetBinary(const QByteArray& v);
  void SetInteger(int32_t v);
  void SetFloat(double v);
  void SetCurrency(int64_t tenThousandths);
  void SetDateTime(TrsDateTime v);
  void SetBoolean(bool v);
  void SetPoint(TrsPoint v);
  void SetInt64(int64_t v);
  void SetPointer(uint32_t v);
  // Copies kind, value and source text; keeps the options.
  void AssignValue(const TrsKeyValue& other);
  // Same kind and equal value; DateTimes within one millisecond count as equal.
  bool EqualValue(const TrsKeyValue& other) const;
};

namespace trs {

// The word of a kind in conversion messages ("integer", "string", ...).
QString KindWord(uint16_t kvType);

// Conversions. keyPath is the key's full path for the error message. A kind that has no
// conversion raises TrsException code 0; a text that is no number or date raises TrsConvertError.
QString ToText(const TrsKeyValue& v, const TrsFormatSettings& fs, const QString& keyPath,
               const HexLayout& layout = {});
int32_t ToInteger(const TrsKeyValue& v, const TrsFormatSettings& fs, const QString& keyPath);
bool ToBoolean(const TrsKeyValue& v, const TrsFormatSettings& fs, const QString& keyPath);
TrsDateTime ToDateTime(const TrsKeyValue& v, const TrsFormatSettings& fs, const QString& keyPath);
double ToFloat(const TrsKeyValue& v, const TrsFormatSettings& fs, const QString& keyPath);
int64_t ToInt64(const TrsKeyValue& v, const TrsFormatSettings& fs, const QString& keyPath);
int64_t ToCurrency(const TrsKeyValue& v, const TrsFormatSettings& fs, const QString& keyPath);
TrsPoint ToPoint(const TrsKeyValue& v, const TrsFormatSettings& fs, const QString& keyPath);
uint32_t ToPointer(const TrsKeyValue& v, const TrsFormatSettings& fs, const QString& keyPath);
// The bytes a binary read gives: a binary value's bytes, a string's UTF-16 bytes; for a value
// inferred from hex-looking text ("12345678"), the bytes of that text; else nothing.
std::optional<QByteArray> ToBytes(const TrsKeyValue& v);
// A buffer read: with count <= 0 the number of bytes there are, else copies at most count of
// them to buffer and returns how many; 0 when the value gives no bytes.
int CopyBytes(const TrsKeyValue& v, char* buffer, int count);

// Gives a value its kind from the text read from a file (empty text: value unchanged).
void InferValue(TrsKeyValue& v, const QString& text, const TrsFormatSettings& fs,
                bool prefixInHex = false);

}  // namespace trs
