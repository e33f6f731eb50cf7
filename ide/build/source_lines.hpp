// Source files as the build writes them into its joined files: read as text (a byte-order mark
// selects the encoding, else the 8-bit code page) and written back in the 8-bit code page.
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

// The extension in lower case with its dot (".tc"); empty without one.
QString LowerExtension(const QString& path);

// Appends the line in the code page and a CR LF.
void AppendLine(QByteArray& out, QStringView line);

}  // namespace tarn::build
