#pragma once
// Hand scans for the tokens that can run over any length: a pattern that repeats a group once
// per character or line needs the engine's memory in proportion and fails on a long enough
// token (a TarnC string of some 17,000 characters), which would end the highlighting there. Each
// scan ends the token exactly where its rule's pattern would.

#include <QStringView>

namespace tarn::syntax {

// TarnC string, `" (\\. | [^"\\\n])* \\? ("|$)`: from the opening quote at `start` to behind
// the closing one; a backslash takes the next character with it; an unclosed string ends at its
// line's end (a backslash right before it included).
qsizetype tarnCStringEnd(QStringView text, qsizetype start);

// TarnBasic directive, `\#(.*\\\s*\n)*.*`: from the "#" at `start` over every line that ends in
// a backslash (blanks behind it allowed), with the blank lines after it, to the end of the first
// line that does not.
qsizetype continuedDirectiveEnd(QStringView text, qsizetype start);

}  // namespace tarn::syntax
