// The kinds the reader gives to the texts of a file, with the locale injected.

#include "storage_test_util.hpp"

#include <gtest/gtest.h>

namespace {

QString describe(const TrsKeyValue& v) {
  switch (v.kvType) {
    case kvEmpty: return QStringLiteral("empty");
    case kvString: return QStringLiteral("string:") + v.Str;
    case kvBinary:
      return QStringLiteral("binary:") + QString::fromLatin1(v.Bytes.toHex().toUpper());
    case kvInteger: return QStringLiteral("integer:%1").arg(v.Int);
    case kvFloat: return QStringLiteral("float:%1").arg(v.Double);
    case kvBoolean: return QStringLiteral("boolean:%1").arg(v.Int);
    case kvPoint: return QStringLiteral("point:%1,%2").arg(v.Point.x).arg(v.Point.y);
    case kvInt64: return QStringLiteral("Int64:%1").arg(v.Int64);
    default: return QStringLiteral("kind %1").arg(v.kvType);
  }
}

enum Locale { German, English, Both };

struct Case {
  const char* text;
  Locale locale;
  const char* expected;
};

const Case kCases[] = {
    // The Part's own examples.
    {"5", Both, "integer:5"},
    {"007", Both, "string:007"},
    {"05", Both, "binary:05"},
    {"0A", Both, "binary:0A"},
    {"True", Both, "boolean:1"},
    {"x", Both, "string:x"},
    {"1,5", German, "float:1.5"},
    // The decimal separator is the locale's.
    {"1,5", English, "string:1,5"},
    {"1.5", English, "float:1.5"},
    {"1.5", German, "string:1.5"},
    {"0,1", German, "float:0.1"},
    {"-,5", German, "float:-0.5"},
    {"1,2,3", German, "string:1,2,3"},
    // Signs and lengths.
    {"-5", Both, "integer:-5"},
    {"+5", Both, "string:+5"},
    {"-", Both, "string:-"},
    {"0", Both, "integer:0"},
    {"10", Both, "integer:10"},
    {"0815", Both, "string:0815"},
    {"123456789", Both, "integer:123456789"},
    {"2147483647", Both, "integer:2147483647"},
    {"2147483648", Both, "Int64:2147483648"},
    {"-2147483648", Both, "integer:-2147483648"},
    {"-2147483649", Both, "Int64:-2147483649"},
    {"0000000001", Both, "string:0000000001"},
    {"00000000001", Both, "Int64:1"},
    {"9223372036854775807", Both, "Int64:9223372036854775807"},
    {"-9223372036854775808", Both, "Int64:-9223372036854775808"},
    {"9223372036854775808", Both, "string:9223372036854775808"},  // odd digit count: no hex either
    {"12345678901234567890", Both, "binary:12345678901234567890"},
    // Booleans and points.
    {"false", Both, "boolean:0"},
    {"TRUE", Both, "boolean:1"},
    {"yes", Both, "string:yes"},
    {"(3,-4)", Both, "point:3,-4"},
    {"(3, 4)", Both, "string:(3, 4)"},
    {"(3)", Both, "string:(3)"},
    // Hexadecimal texts.
    {"dead", Both, "binary:DEAD"},
    {"00,01,02", Both, "binary:000102"},
    {"00,01,\r\n02", Both, "binary:000102"},      // a wrapped separated form
    {"00,01\r\n02", Both, "string:00,01\r\n02"},  // six digits, one comma: too few commas
    {"ABCDEF,01", Both, "string:ABCDEF,01"},      // too few commas for the separated form
    {"A,B", Both, "string:A,B"},                  // unpaired digits
    {"abc", Both, "string:abc"},
    {"12 34", Both, "string:12 34"},
    {"1e5", Both, "string:1e5"},
    {"1e50", Both, "binary:1E50"},
    {"face", Both, "binary:FACE"},
    {"fade out", Both, "string:fade out"},
};

TEST(StorageValueInference, TableOfTexts) {
  for (const Case& c : kCases) {
    for (Locale locale : {German, English}) {
      if (c.locale != Both && c.locale != locale) continue;
      SCOPED_TRACE(std::string(c.text) + (locale == German ? " (German)" : " (English)"));
      const TrsFormatSettings fs =
          locale == German ? TrsFormatSettings::German() : TrsFormatSettings::English();
      TrsKeyValue v;
      trs::InferValue(v, QString::fromLatin1(c.text), fs);
      EXPECT_EQ(describe(v), QString::fromLatin1(c.expected));
      // Whatever the kind, the text comes back as it was read.
      EXPECT_EQ(trs::ToText(v, fs, QStringLiteral("\\K")), QString::fromLatin1(c.text));
    }
  }
}

TEST(StorageValueInference, EmptyTextKeepsTheValue) {
  TrsKeyValue v;
  trs::InferValue(v, QString(), TrsFormatSettings::German());
  EXPECT_EQ(v.kvType, kvEmpty);
  v.SetInteger(4);
  trs::InferValue(v, QString(), TrsFormatSettings::German());
  EXPECT_EQ(describe(v), QStringLiteral("integer:4"));

  // Merged: an empty text leaves the key's value as it was.
  MemoryStore m;
  m.storage.WriteInteger(QStringLiteral("\\S\\K"), 4);
  m.Merge(Document("  <S>\r\n    <K value=\"\"/>\r\n  </S>\r\n"));
  EXPECT_EQ(m.storage.ReadInteger(QStringLiteral("\\S\\K"), 0), 4);
}

TEST(StorageValueInference, PrefixedHexOnlyWithTheOption) {
  TrsKeyValue v;
  trs::InferValue(v, QStringLiteral("0xDEAD"), TrsFormatSettings::English(), true);
  EXPECT_EQ(describe(v), QStringLiteral("binary:DEAD"));
  trs::InferValue(v, QStringLiteral("DEAD"), TrsFormatSettings::English(), true);
  EXPECT_EQ(describe(v), QStringLiteral("string:DEAD"));
}

// Texts the program wrote come back as written, and untouched keys save byte for byte.
TEST(StorageValueInference, StringsTheProgramWroteComeBackAsWritten) {
  const QStringList texts = {"0815", "dead", "1,50", "true", "05", "00000000001", "(1,2)", "1E50"};
  MemoryStore first;
  for (int i = 0; i < texts.size(); ++i)
    first.storage.WriteString(QStringLiteral("\\S\\K%1").arg(i), texts[i]);
  const QByteArray file = first.Save();

  MemoryStore second;
  second.Load(file);
  for (int i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i].toStdString());
    EXPECT_EQ(second.storage.ReadString(QStringLiteral("\\S\\K%1").arg(i), QString()), texts[i]);
  }
  EXPECT_EQ(second.Save(), file);

  // A write replaces the remembered text.
  second.storage.WriteInteger(QStringLiteral("\\S\\K1"), 7);
  EXPECT_EQ(second.storage.ReadString(QStringLiteral("\\S\\K1"), QString()), QStringLiteral("7"));
  second.storage.WriteString(QStringLiteral("\\S\\K2"), QStringLiteral("x"));
  EXPECT_EQ(second.storage.ReadString(QStringLiteral("\\S\\K2"), QString()), QStringLiteral("x"));
  // The inferred value is still there for the other reads.
  EXPECT_DOUBLE_EQ(second.storage.ReadFloat(QStringLiteral("\\S\\K5"), 0), 1.0);
}

// A value whose text infers as another kind still reads as the kind it was written as: "1E20" of
// a float and "05" of a string look like hex bytes, which no number conversion takes.
TEST(StorageValueInference, ValuesReadAsTheirTextWhenTheInferredKindRefuses) {
  for (const TrsFormatSettings& fs : {TrsFormatSettings::German(), TrsFormatSettings::English()}) {
    SCOPED_TRACE(fs.dayFirst() ? "German" : "English");
    MemoryStore first(MemoryStore::Project, fs);
    first.storage.WriteFloat(QStringLiteral("\\Big"), 1e20);
    first.storage.WriteFloat(QStringLiteral("\\Huge"), 5e16);
    first.storage.WriteString(QStringLiteral("\\Count"), QStringLiteral("05"));
    first.storage.WriteString(QStringLiteral("\\Hex"), QStringLiteral("dead"));
    MemoryStore second(MemoryStore::Project, fs);
    second.Load(first.Save());
    EXPECT_DOUBLE_EQ(second.storage.ReadFloat(QStringLiteral("\\Big"), 0), 1e20);
    EXPECT_DOUBLE_EQ(second.storage.ReadFloat(QStringLiteral("\\Huge"), 0), 5e16);
    EXPECT_EQ(second.storage.ReadInteger(QStringLiteral("\\Count"), 0), 5);
    EXPECT_EQ(second.storage.ReadInt64(QStringLiteral("\\Count"), 0), 5);
    // A text that is no number either keeps the conversion error of the inferred kind.
    try {
      second.storage.ReadInteger(QStringLiteral("\\Hex"), 0);
      ADD_FAILURE() << "no exception";
    } catch (const TrsException& e) {
      EXPECT_EQ(e.Code(), TrsException::GetValue);
      EXPECT_EQ(e.Message(), QStringLiteral("TrsStorage get key value error: Can't read value of "
                                            "key \"\\Hex\" as integer type."));
    }
  }
}

// A short binary value whose digits look like a number still reads as bytes.
TEST(StorageValueInference, NumberLookingBinaryReadsAsBytes) {
  MemoryStore m;
  m.Load(Document("  <B>12345678</B>\r\n"));
  char bytes[4] = {};
  EXPECT_EQ(m.storage.ReadBuffer(QStringLiteral("\\B"), bytes, 4), 4);
  EXPECT_EQ(QByteArray(bytes, 4), QByteArray("\x12\x34\x56\x78"));
  EXPECT_EQ(m.storage.ReadInteger(QStringLiteral("\\B"), 0), 12345678);
}

}  // namespace
