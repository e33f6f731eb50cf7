// Comments blanked out of a source before the preprocessor reads it. The preprocessor drops
// comments: one that spans lines on a directive line takes its line ends with it, and every
// comment moves the columns of what follows it on its line. Blanked, every other character
// keeps its line and column, and the preprocessor finds no comment left to drop.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tarn::build {

// The comment and string rules of the preprocessor's mode for a language, as the compile
// input's language lines set them.
enum class CommentRules {
  C,      // "/* */" and "//" comments; strings in '"' and "'", "\" quotes the next character
  Basic,  // the same, but "'" starts a comment to the end of the line and no string
};

// The rules for a source of the given lower-case extension: Basic for ".tbas", else C.
CommentRules CommentRulesFor(const QString& extension);

// A place in a text: its line and the index of a character in that line, both from 0.
struct TextPlace {
  int line = 0;
  qsizetype index = 0;
};

struct BlankedText {
  QString text;  // see BlankComments
  // The "/* */" comments that end on a later line than they start: where "/*" stands, and the
  // index just after "*/" in its line.
  QList<std::pair<TextPlace, TextPlace>> spanning;
  // Where a "/*" stands that the text's end left open.
  std::optional<TextPlace> open_comment;
  // The opening quotes of strings and characters that a line end not quoted by "\", or the
  // text's end, left open.
  QList<TextPlace> open_literals;
};

// text with every comment's characters turned into blanks (tabs and line ends stay), and each
// line that held a comment cut after its last character that is not blank. Comment marks
// inside strings are text.
BlankedText BlankSource(QStringView text, CommentRules rules);
QString BlankComments(QStringView text, CommentRules rules);

}  // namespace tarn::build
