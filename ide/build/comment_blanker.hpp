// Comments blanked out of a source before the preprocessor reads it. The preprocessor drops
// comments: one that spans lines on a directive line takes its line ends with it, and every
// comment moves the columns of what follows it on its line. Blanked, every other character
// keeps its line and column, and the preprocessor finds no comment left to drop.
#pragma once

#include <QString>
#include <QStringView>

namespace tarn::build {

// The comment and string rules of the preprocessor's mode for a language, as the compile
// input's language lines set them.
enum class CommentRules {
  C,      // "/* */" and "//" comments; strings in '"' and "'", "\" quotes the next character
  Basic,  // the same, but "'" starts a comment to the end of the line and no string
};

// The rules for a source of the given lower-case extension: Basic for ".tbas", else C.
CommentRules CommentRulesFor(const QString& extension);

// text with every comment's characters turned into blanks (tabs and line ends stay), and each
// line that held a comment cut after its last character that is not blank. Comment marks
// inside strings are text.
QString BlankComments(QStringView text, CommentRules rules);

}  // namespace tarn::build
