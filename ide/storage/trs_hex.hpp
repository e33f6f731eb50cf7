#pragma once
// Hexadecimal text forms of binary key values.

#include <QByteArray>
#include <QString>

namespace trs {

// How the encoder lays the digit pairs out.
struct HexLayout {
  bool unbroken = false;                     // pairs without separators, no line breaks
  int startColumn = 0;                       // column before the first digit (separated form)
  QString lineEnd = QStringLiteral("\r\n");  // inserted where a separated line grows too long
};

// Two upper-case digits per byte; separated by "," and wrapped as the file format asks.
QString HexEncode(const QByteArray& bytes, const HexLayout& layout = {});

// Only hex digits, commas, CR and LF, with few enough commas to be the separated form.
bool PassesHexTest(QStringView text);

// Skips CR, LF, space, comma and backslash; each digit must be followed by a second one.
// Any other character or an unpaired digit gives an empty result.
QByteArray HexDecode(QStringView text);

}  // namespace trs
