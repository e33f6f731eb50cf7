#pragma once
// Indenting and unindenting a block of whole lines by one step, done on the block's text at
// once: the editor puts the result back as one replacement, so that the time of the change and
// of its undo and redo grows with the block, not with its lines times the text.

#include <QByteArray>
#include <QByteArrayView>

namespace tarn::editor {

struct IndentStyle {
  int step = 4;          // columns one step adds or takes away
  int tab_width = 4;     // columns from one tab stop to the next
  bool use_tabs = true;  // new leading white space: tabs as far as they reach, then blanks
};

// `lines` are whole lines of UTF-8 text, each but the last ended by its line end (LF, CR LF or
// CR); a text that ends with a line end has an empty last line. Each line's indentation (its leading blanks and tabs, counted in columns) grows by
// one step (`forward`) or shrinks by one, not below none; a line whose indentation changes gets
// it written anew in the style's white space, the others stay as they are.
QByteArray shiftedLines(QByteArrayView lines, const IndentStyle& style, bool forward);

}  // namespace tarn::editor
