#pragma once
// The syntax tree of a source text: the ranges of TarnBasic Subs and TarnC functions, found on
// the text's tokens, with the title the tree shows for each.

#include "token_span.hpp"

#include <QString>

#include <vector>

namespace tarn::editor {

enum class SourceLanguage { PlainText, TarnC, TarnBasic };

// The language of a file by its extension, compared without regard to case.
SourceLanguage languageForFile(const QString& file_name);

struct OutlineRange {
  QString title;
  int start = 0;  // offset of the range's first token
  int end = 0;    // offset behind its last token (the text's end when it is never closed)
};

std::vector<OutlineRange> buildOutline(const QString& text, const TokenList& tokens,
                                       SourceLanguage language);

}  // namespace tarn::editor
