// Characters the build hides from the preprocessor, and bytes it must not pass to the compiler
// as they are. Each stands in the preprocessor's input as kMark and a code byte; the
// preprocessor takes both for plain characters, and RestoreMarks puts back what they stand for
// in what it writes (its output and its messages).
//
// - The opening quote of a literal that its line leaves open, and every quote and "/" after it
//   on that line: to the preprocessor they would open a string, a character or a comment that
//   runs on over the lines after it, also over lines it skips ("We don't say "hello").
// - kMark itself, which must come back as it was.
// - 0x1A, where the compiler's reading of a text ends: everything after it would be lost, the
//   files after it too. It comes back as a blank, and the build reports it where it stands.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace tarn::build {

inline constexpr char kMark = '\x1c';
inline constexpr char kEndOfText = '\x1a';

enum class MarkCode : char {
  OpenString = '\x01',  // '"' that opens a literal left open
  OpenChar = '\x02',    // "'" that opens a literal left open
  Quote = '\x03',       // '"' inside such a literal
  Apostrophe = '\x04',  // "'" inside such a literal
  Slash = '\x05',       // "/" inside such a literal
  MarkByte = '\x06',    // kMark in the text
  EndOfText = '\x07',   // kEndOfText in the text
};

// The two characters that stand for code.
QString MarkText(MarkCode code);

// The text with every mark put back; a mark for 0x1A becomes a blank.
QString RestoreMarks(QString text);
void RestoreMarks(QByteArray& bytes);

// Whether a line as the preprocessor wrote it holds the opening quote of a literal left open.
bool HoldsOpenQuote(QByteArrayView bytes);
// The indices (from 0) of the 0x1A bytes of such a line, once its marks are put back.
QList<qsizetype> EndOfTextIndices(QByteArrayView bytes);

}  // namespace tarn::build
