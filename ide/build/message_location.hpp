// Finds the source location a tool message line names: "<file>(<line>,<column>)..." as the
// compiler writes it, "<file>(<line>) : ..." as the assembler does.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tarn::build {

// The compiler's banner line begins with this text; it is never a location.
inline constexpr char16_t kCompilerBanner[] = u"Tarnis Pro Compiler";

struct MessageLocation {
  QString path;                 // absolute when the line's path was relative to base_folder
  int line = 0;                 // as written, counting from 1
  int column = 0;               // 0 when only the line number was written
  std::optional<QString> text;  // what follows the first ")" after the location; none without ")"
};

// The location of a message line, or nothing when the line names none or its file does not
// exist. The path is the text before the last "(" followed by a number where that text names an
// existing file: parentheses in folder names ("x(a)y", "Projekt (2)") belong to the path. A
// relative path is taken from base_folder.
std::optional<MessageLocation> ParseMessageLocation(const QString& message,
                                                    const QString& base_folder = QString());

// The compiler counts columns from 1 and moves a tab to the next tab stop, one every
// kToolTabWidth columns (1, 9, 17, ...). ColumnIndex gives the index (from 0) of the character
// of line that such a column names: 0 for column 0 (none), the line's length past its end.
inline constexpr int kToolTabWidth = 8;
int ColumnIndex(const QString& line, int column);
// The column (from 1) the compiler gives the character of line at index.
int ToolColumn(QStringView line, qsizetype index);

}  // namespace tarn::build
