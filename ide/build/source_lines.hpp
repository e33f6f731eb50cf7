// Source files as the build writes them into its joined files: read as text (a byte-order mark
// selects the encoding, else UTF-8 when the bytes are UTF-8, else the 8-bit code page).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tarn::build {

// Text in the 8-bit code page; a character it lacks becomes "?".
QByteArray ToCodePage(QStringView text);

// The lines of a text file (LF, CR LF and a lone CR end a line; a final line end adds no empty
// line). None when the path is no file or cannot be read.
std::optional<QStringList> ReadSourceLines(const QString& path);

// A TarnC or TarnBasic source as the build passes it on: its lines, and whether its text goes
// back to the tools as UTF-8. A file that is UTF-8 without a byte-order mark keeps its UTF-8, so
// that its string literals reach the byte code with the bytes the file holds; every other file
// goes in the code page (which gives a code-page file its own bytes back).
struct SourceText {
  QStringList lines;
  bool keeps_utf8 = false;
  QByteArray encode(QStringView text) const;
};
std::optional<SourceText> ReadSourceText(const QString& path);

// The extension in lower case with its dot (".tc"); empty without one.
QString LowerExtension(const QString& path);

// Appends the line in the code page and a CR LF.
void AppendLine(QByteArray& out, QStringView line);

}  // namespace tarn::build
