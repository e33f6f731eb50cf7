// A source's text as the preprocessor reads it, after its comments are blanked (see
// comment_blanker.hpp). The preprocessor reads the project's files as one stream, so what a file
// leaves open (a conditional, a comment, a literal) would swallow the files after it: here each
// file ends what it opened, and the fault is reported where it was opened. Blanking keeps what
// the text means where a comment spans lines: a #define or a TarnBasic statement goes on over
// the comment's lines as it did before.
#pragma once

#include "comment_blanker.hpp"
#include "text_marks.hpp"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tarn::build {

enum class TextFault {
  OpenComment,      // "/*" without "*/" before the file's end
  OpenConditional,  // #if, #ifdef, #ifndef without #endif before the file's end
  OpenString,       // a string that its line leaves open
  OpenChar,         // a character literal that its line leaves open
  DirectiveTail,    // text after a comment that spans lines on a directive's line
  StrayDirective,   // #else, #elif or #endif without an #if of its file before it
};

struct TextFaultAt {
  TextFault fault = TextFault::OpenComment;
  int line = 0;       // from 1
  int column = 0;     // the compiler's column, from 1
  QString directive;  // OpenConditional, DirectiveTail, StrayDirective: the directive's word
};

struct WarnedFault {
  int line = 0;  // of the "#warning", from 1
  TextFaultAt fault;
};

// The lines keep their numbers. Open literals, the kMark and 0x1A bytes are marked (see
// text_marks.hpp).
struct PreparedText {
  QStringList lines;
  // Each literal left open, by its line: a fault when the preprocessor keeps that line.
  QList<TextFaultAt> open_literals;
  // What the file's end left open (a comment before a conditional). The conditionals are closed
  // at the end and a "#warning" line follows, on open_end_line (from 1): the preprocessor
  // reports it when it reads the file to its end, not for a file it only skips.
  std::optional<TextFaultAt> open_end;
  int open_end_line = 0;
  // Lines that became a "#warning" line standing for a fault, which the preprocessor reports
  // where it reads the line, not where it skips it: a conditional's #else, #elif or #endif that
  // has no #if in its file (it would end or switch one of the file that includes it), a
  // #define that leaves a literal open (it would open it wherever it is used), and the line of
  // a directive tail (below) that is no directive itself.
  QList<WarnedFault> warnings;
  // Text after a comment that spans lines on the line of a directive other than #define: it
  // belonged to the directive, blanked it would stand on a line of its own.
  QList<TextFaultAt> directive_tails;
};

PreparedText PrepareText(QStringView text, CommentRules rules);

}  // namespace tarn::build
